// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace platform {

// Writes a message in one write: to standard output when the program has
// one, else to standard error. False when it could be shown nowhere.
bool PrintMessage(std::string_view message);

}  // namespace platform
