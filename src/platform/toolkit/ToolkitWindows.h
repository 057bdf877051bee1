// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace platform {

class Catalog;

// The toolkit's About window: what the windows of this program are built
// with.
QWidget* CreateAboutToolkitWindow(const Catalog* catalog);

// The toolkit's settings for one application: widget style and font, applied
// at once and kept under the application's base name, and a button that
// forgets the remembered window positions through `forgetPositions`, and then
// says that they are forgotten.
QWidget* CreateSettingsWindow(const std::string& base, const Catalog* catalog,
                              std::function<void()> forgetPositions);

// Removes the window positions kept under the base name.
void ForgetWindowPositions(const std::string& base);

// Applies the style and font kept under the base name, if any.
void ApplySavedLook(const std::string& base);

}  // namespace platform
