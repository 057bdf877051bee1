// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/Waking.h"
#include "platform/DeviceOrders.h"
#include "ui/Objects.h"

// The program's answers to the tray's Wake menu and the scripting port: the devices as the list
// shows them, a wake by position, name or MAC address with the same command as Wake up, and a
// device added at the end of the list with the Add window's checks. Valid while `objects` and
// `waking` are.
platform::DeviceOrders OutsideOrders(const Objects& objects, Waking& waking);
