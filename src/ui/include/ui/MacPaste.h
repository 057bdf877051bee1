// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include "devices/DeviceEntry.h"

// The six parts, as typed, that a MAC address pasted into a device window's MAC field spreads
// over; nullopt for a text the paste would not take for an address.
std::optional<MacParts> PastedMacParts(std::string_view pasted);
