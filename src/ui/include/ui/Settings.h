// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own choices in the settings window, by the key they are kept under.

// After a wake, watch whether the device comes up and tell in a desktop notification. Off
// unless the user turns it on.
inline constexpr const char* kWakeFeedbackSetting = "WakeFeedback";
