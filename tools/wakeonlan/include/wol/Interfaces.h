// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's interfaces, from getifaddrs, as a table for MakePlan.
#pragma once

#include <string>
#include <vector>

#include "wol/Plan.h"

namespace wol {

// On failure returns false and sets `error` (strerror).
bool ReadInterfaces(std::vector<Interface>& out, std::string& error);

// The interfaces that an IPv4 default route of the main routing table goes
// through (/proc/net/route): the links the machine itself uses to reach the
// network. Empty when there is none, or the table cannot be read.
std::vector<std::string> DefaultRouteInterfaces(const char* path = "/proc/net/route");

}  // namespace wol
