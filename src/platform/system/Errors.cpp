// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"

#include <iostream>
#include <system_error>

namespace platform {

// Turns errno values into text and writes titled messages to standard error, each built as one
// string first.
std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

void SayOnStandardError(std::string_view title, std::string_view text) {
    std::string line;
    // The 3 covers the colon, the space and the newline.
    line.reserve(title.size() + text.size() + 3);
    line.append(title).append(": ").append(text).append(1, '\n');
    std::cerr << line;
}

}  // namespace platform
