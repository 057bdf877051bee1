// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CatalogText.h"

namespace platform {

class Catalog;

// The texts of the layer's own windows: the About window's own lines, the
// toolkit's About and settings windows, the help viewer, and the name of the
// Ctrl key shown with the menu shortcuts. They follow the program's texts in the
// catalog, from id 28 on.
namespace layer_texts {
inline constexpr CatalogText kAboutTitle{28, "About %1"};
inline constexpr CatalogText kAboutAuthor{29, "Written by %1"};
inline constexpr CatalogText kToolkitAboutTitle{30, "About the toolkit"};
inline constexpr CatalogText kToolkitAboutHeading{31, "Dorvale's toolkit layer"};
inline constexpr CatalogText kToolkitAboutVersions{
    32, "Windows, lists and gadgets on Qt %1 (built with Qt %2), platform \"%3\"."};
inline constexpr CatalogText kToolkitAboutLicence{
    33,
    "Qt is a C++ toolkit for cross-platform applications, available under the GNU LGPL "
    "version 3."};
inline constexpr CatalogText kSettingsTitle{34, "Toolkit settings"};
inline constexpr CatalogText kSettingsStyle{35, "Widget &style:"};
inline constexpr CatalogText kSettingsFont{36, "&Font:"};
inline constexpr CatalogText kSettingsFontName{37, "%1, %2 pt"};
inline constexpr CatalogText kSettingsForget{38, "Forget &window positions"};
inline constexpr CatalogText kHelpBack{39, "&Back"};
inline constexpr CatalogText kHelpContents{40, "&Contents"};
inline constexpr CatalogText kHelpCannotOpen{41, "The help file %1 could not be opened: %2."};
inline constexpr CatalogText kHelpDamaged{42,
                                          "The help file %1 is damaged: it has no pages to show."};
inline constexpr CatalogText kHelpNoPage{43, "The help file has no page named \"%1\"."};
inline constexpr CatalogText kHelpTitle{44, "Help"};
inline constexpr CatalogText kHelpPageTitle{45, "Help: %1"};
inline constexpr CatalogText kKeyCtrl{46, "Ctrl"};
inline constexpr CatalogText kSettingsForgotten{91, "Window positions forgotten"};

inline constexpr CatalogText kAll[] = {kAboutTitle,
                                       kAboutAuthor,
                                       kToolkitAboutTitle,
                                       kToolkitAboutHeading,
                                       kToolkitAboutVersions,
                                       kToolkitAboutLicence,
                                       kSettingsTitle,
                                       kSettingsStyle,
                                       kSettingsFont,
                                       kSettingsFontName,
                                       kSettingsForget,
                                       kHelpBack,
                                       kHelpContents,
                                       kHelpCannotOpen,
                                       kHelpDamaged,
                                       kHelpNoPage,
                                       kHelpTitle,
                                       kHelpPageTitle,
                                       kKeyCtrl,
                                       kSettingsForgotten};
}  // namespace layer_texts

// The catalog's text, or the default when there is no catalog or it lacks
// the id.
const char* LayerText(const Catalog* catalog, CatalogText text);

}  // namespace platform
