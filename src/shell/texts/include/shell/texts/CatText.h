// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CatalogText.h"
#include "shell/texts/Version.h"

namespace platform {
// Holds the texts of the program and the way to look them up. Those in `texts` pair a catalog id
// with an English default and go through CatText, which turns to the open catalog and falls back
// on the default. Those in `fixed_texts` are plain strings used directly, the same in each
// language. The ids are the link to the translated catalogs, so changing the number of an existing
// text would fetch another text's translation.
class Catalog;
}

// A text the user reads: its catalog id and its built-in English default.
using TextId = platform::CatalogText;

// The catalog's text for the id, or the default itself when there is no
// catalog or it lacks the id. Read-only, valid until the catalog is closed;
// looked up anew on every call.
const char* CatText(const platform::Catalog* catalog, int id, const char* defaultText);
// Takes id and default from one TextId, so a caller cannot pair an id with the wrong default.
inline const char* CatText(const platform::Catalog* catalog, TextId text) {
    return CatText(catalog, text.id, text.defaultText);
}

// The texts of the menus and windows, by id.
namespace texts {
inline constexpr TextId kProject{0, "Project"};
inline constexpr TextId kAbout{1, "About..."};
inline constexpr TextId kAboutToolkit{2, "About MUI..."};
inline constexpr TextId kWakeUp{3, "Wake up"};
inline constexpr TextId kHide{4, "Hide"};
inline constexpr TextId kQuit{5, "Quit"};
inline constexpr TextId kToolkitSettings{6, "MUI Settings..."};
inline constexpr TextId kAddressListHelp{7, "Address list."};
// The underscore is part of the text, and CatText does not take it out.
inline constexpr TextId kAdd{8, "_Add"};
inline constexpr TextId kAddHelp{9, "Add new device."};
inline constexpr TextId kEdit{10, "_Edit"};
inline constexpr TextId kEditHelp{11, "Edit device."};
inline constexpr TextId kRemove{12, "_Remove"};
inline constexpr TextId kRemoveHelp{13, "Remove device."};
inline constexpr TextId kWakeUpHelp{14, "Wake up selected device."};
inline constexpr TextId kAddDeviceTitle{15, "Add device"};
inline constexpr TextId kDeviceNameHelp{16, "Device name."};
// Starts with the escape character and a "b", MUI's code for bold. An octal escape ends after
// three digits; written as \x1b, it would take in the following "b" as a hex digit too.
inline constexpr TextId kName{17, "\033bName"};
inline constexpr TextId kMacAddressHelp{18, "MAC address."};
inline constexpr TextId kAddress{19, "\033bAddress"};
// The same word as kAdd, but with an id of its own and no underscore, so the two can be translated
// separately.
inline constexpr TextId kAddOk{20, "Add"};
inline constexpr TextId kAddOkHelp{21, "Add device name and MAC address."};
inline constexpr TextId kCancel{22, "Cancel"};
inline constexpr TextId kCancelHelp{23, "Cancel, go back."};
inline constexpr TextId kEditDeviceTitle{24, "Edit device"};
inline constexpr TextId kEditOk{25, "Edit"};
inline constexpr TextId kEditOkHelp{26, "Edit device name and MAC address."};
inline constexpr TextId kMacAddress{27, "\033bMAC address"};

// Listed by hand in id order, from 0 to 27, so that kAll[8] is kAdd with id 8. A new text has to
// be added here as well; the compiler does not notice one left out.
inline constexpr TextId kAll[] = {kProject,
                                  kAbout,
                                  kAboutToolkit,
                                  kWakeUp,
                                  kHide,
                                  kQuit,
                                  kToolkitSettings,
                                  kAddressListHelp,
                                  kAdd,
                                  kAddHelp,
                                  kEdit,
                                  kEditHelp,
                                  kRemove,
                                  kRemoveHelp,
                                  kWakeUpHelp,
                                  kAddDeviceTitle,
                                  kDeviceNameHelp,
                                  kName,
                                  kMacAddressHelp,
                                  kAddress,
                                  kAddOk,
                                  kAddOkHelp,
                                  kCancel,
                                  kCancelHelp,
                                  kEditDeviceTitle,
                                  kEditOk,
                                  kEditOkHelp,
                                  kMacAddress};
}  // namespace texts

// Texts fixed in the program, never looked up.
namespace fixed_texts {
inline constexpr const char* kToolkitMenu = "MUI";
// QuitSave.cpp has the same word in its own kTitle, and several strings below spell it out, so a
// new name has to be set in each.
inline constexpr const char* kProgramName = "Dorvale";
// Neighbouring literals are joined when compiled, so both macros must be string literals: "1.2"
// and "3.4.2026" would give "Dorvale 1.2 (3.4.2026)".
inline constexpr const char* kScreenTitle = "Dorvale " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")";
// "$VER:" is the mark by which the AmigaOS Version command finds a version string in a file.
inline constexpr const char* kVersion =
    "$VER: Dorvale " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")";
inline constexpr const char* kDescription = "Wake On Lan";
inline constexpr const char* kHelpFile = "Dorvale.guide";
inline constexpr const char* kBase = "DORVALE";
inline constexpr const char* kAuthor = "the Dorvale developers";
inline constexpr const char* kCopyright = "\u00a9 2022\u20132026 the Dorvale developers";
inline constexpr const char* kCredits =
    "Thanks to everyone who tested Dorvale, reported bugs and translated it.";
}  // namespace fixed_texts
