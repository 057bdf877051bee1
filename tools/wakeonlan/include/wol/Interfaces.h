// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's interfaces, from getifaddrs, as a table for MakePlan.
#pragma once

#include <string>
#include <vector>

#include "wol/Plan.h"

namespace wol {

// On failure returns false and sets `error` (strerror).
bool ReadInterfaces(std::vector<Interface>& out, std::string& error);

}  // namespace wol
