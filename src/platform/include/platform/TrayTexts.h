// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CatalogText.h"

namespace platform {

// The texts of the tray icon's menu, looked up with LayerText.
namespace tray_texts {
inline constexpr CatalogText kShow{70, "Show"};
inline constexpr CatalogText kHide{71, "Hide"};
inline constexpr CatalogText kQuit{72, "Quit"};

inline constexpr CatalogText kAll[] = {kShow, kHide, kQuit};
}  // namespace tray_texts

}  // namespace platform
