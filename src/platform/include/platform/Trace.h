// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Receives one line for every resource the layer acquires or releases
// ("open locale.library", "close catalog", ...). Tests record it to check the
// order of start-up and release; the program passes none.
using Trace = std::function<void(std::string_view event)>;

inline void Record(const Trace& trace, std::string_view event) {
    if (trace) {
        trace(event);
    }
}

}  // namespace platform
