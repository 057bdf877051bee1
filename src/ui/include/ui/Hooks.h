// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Hook.h"
#include "platform/ListView.h"

// The hook records, bound to their procedures before any object is made.
struct Hooks {
    platform::DisplayProcedure DisplayHook;
    platform::Hook WakeHook;
    platform::Hook AddEditHook;
    platform::Hook EditWindowHook;
};
