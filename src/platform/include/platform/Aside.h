// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace platform {

// Starts `work` on a thread of its own, so that it goes on while the caller does something
// else. Without a thread to spare, the work is done on the caller's thread when its result is
// asked for, and not at all if it never is. The future waits for the thread when destroyed.
template <typename Work>
std::future<std::invoke_result_t<Work>> StartAside(Work work) {
    try {
        return std::async(std::launch::async, work);  // a copy: `work` stays whole should it fail
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

}  // namespace platform
