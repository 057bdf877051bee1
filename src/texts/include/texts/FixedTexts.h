// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/ProgramName.h"
#include "texts/Version.h"

// Texts fixed in the program, never looked up in a catalog.
namespace fixed_texts {
// Builds its texts from the name and version macros by joining adjacent literals, which works only
// while each macro expands to a string literal.
inline constexpr const char* kToolkitMenu = "MUI";
inline constexpr const char* kProgramName = DORVALE_PROGRAM_NAME;
inline constexpr const char* kScreenTitle =
    DORVALE_PROGRAM_NAME " " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")";
// "$VER: " is the marker that the AmigaOS Version command searches a program file for, so it must
// stay exactly so.
inline constexpr const char* kVersion =
    "$VER: " DORVALE_PROGRAM_NAME " " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")";
inline constexpr const char* kDescription = "Wake On Lan";
inline constexpr const char* kHelpFile = DORVALE_PROGRAM_NAME ".guide";
inline constexpr const char* kBase = "DORVALE";
inline constexpr const char* kAuthor = "the " DORVALE_PROGRAM_NAME " developers";
inline constexpr const char* kCopyright =
    "\u00a9 2022\u20132026 the " DORVALE_PROGRAM_NAME " developers";
inline constexpr const char* kCredits =
    "Thanks to everyone who tested " DORVALE_PROGRAM_NAME ", reported bugs and translated it.";
}  // namespace fixed_texts
