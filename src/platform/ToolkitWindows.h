#pragma once

#include <string>

class QWidget;

namespace platform {

class Catalog;

// The toolkit's About window: what the windows of this program are built
// with.
QWidget* CreateAboutToolkitWindow(const Catalog* catalog);

// The toolkit's settings for one application: widget style and font, applied
// at once and kept under the application's base name, and a way to forget
// the remembered window positions.
QWidget* CreateSettingsWindow(const std::string& base, const Catalog* catalog);

// Applies the style and font kept under the base name, if any.
void ApplySavedLook(const std::string& base);

}  // namespace platform
