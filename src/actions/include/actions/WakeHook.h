// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Execute.h"
#include "ui/Objects.h"

// Runs the wake command with the selected device's MAC address and waits
// for it to end. Nothing is shown, before, during or after; a missing or
// failing command changes nothing. Returns 0.
long WakeHook(const Objects& objects, const platform::CommandSearch& commands, long actionCode);
