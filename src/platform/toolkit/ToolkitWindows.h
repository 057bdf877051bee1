// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class Catalog;
struct SettingSwitch;

// The toolkit's About window: what the windows of this program are built
// with.
QWidget* CreateAboutToolkitWindow(const Catalog* catalog);

// The toolkit's settings for one application: widget style and font, applied
// at once and kept under the application's base name, and a button that
// forgets the remembered window positions through `forgetPositions`, and then
// says that they are forgotten; then a check box for each of the program's own choices, kept
// under the base name as it is ticked.
QWidget* CreateSettingsWindow(const std::string& base, const Catalog* catalog,
                              std::function<void()> forgetPositions,
                              const std::vector<SettingSwitch>& switches);

// Whether the program's choice is on: as kept, else its default.
bool SwitchOn(const std::string& base, const SettingSwitch& choice);

// Removes the window positions kept under the base name.
void ForgetWindowPositions(const std::string& base);

// Applies the style and font kept under the base name, if any.
void ApplySavedLook(const std::string& base);

}  // namespace platform
