// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/Waking.h"
#include "ui/Objects.h"

// Runs the wake command with the selected device's MAC address (Waking::wake) and returns at
// its end. Nothing is shown of the command; a missing or failing command changes nothing.
// Returns 0.
long WakeHook(const Objects& objects, Waking& waking, long actionCode);
