// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Hooks.h"
#include "ui/Objects.h"

namespace platform {
class Catalog;
class MenuStrip;
class Window;
}  // namespace platform

// The menu strip: the Project menu and the toolkit's menu. Fills in the
// menu item handles.
platform::MenuStrip* BuildMenuStrip(Objects& objects, const platform::Catalog* catalog);

// The main window: the device list over the Add, Edit and Remove buttons and
// the Wake up button across the whole width. Fills in its handles.
platform::Window* BuildMainWindow(Objects& objects, const platform::Catalog* catalog,
                                  const Hooks& hooks);
