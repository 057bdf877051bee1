// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace platform {

// A hook record: one procedure, bound once before any object is made, that
// the toolkit calls with an action code.
struct Hook {
    std::function<long(long actionCode)> procedure;
};

}  // namespace platform
