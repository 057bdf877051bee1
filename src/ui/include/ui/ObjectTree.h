// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "ui/Hooks.h"
#include "ui/Objects.h"

namespace platform {
class Catalog;
class DiskObject;
class Requester;
class Toolkit;
}  // namespace platform

struct ObjectTreeInputs {
    platform::Toolkit& toolkit;
    const platform::Catalog* catalog;
    Hooks& hooks;
    const platform::DiskObject* icon;  // may be null
    std::filesystem::path programDir;
    std::filesystem::path listFile;  // told by the scripting port's Info
    platform::Requester* requester;  // null: the real dialogs answer
};

// Creates every object, children before parents, and App last with its
// windows in the order MainWindow, AboutWindow, AddWindow, EditWindow.
// Objects.App is null when any object could not be made.
Objects BuildObjectTree(const ObjectTreeInputs& inputs);

// Sets up every notification once, then the cycle chains of the three
// windows and the Return rings of the two device windows.
void WireNotifications(Objects& objects, Hooks& hooks);
