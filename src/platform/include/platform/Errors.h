// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The system's wording of an error number ("No such file or directory"): the one way the program
// turns an errno into text.
std::string ErrorText(int error);

// Writes "<title>: <text>" and a line break to standard error, in one write: where the program
// tells what no window can show, and what can still be read once the windows are gone.
void SayOnStandardError(std::string_view title, std::string_view text);

}  // namespace platform
