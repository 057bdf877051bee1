// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {
class Catalog;
}

// How the watch after a wake ended.
enum class WakeOutcome { Up, NotUp, NoAddress, Failed, NotStarted };

// The desktop notification's text for it, in the catalog's language. `name` is the device's,
// `reason` the command's own first line (NoAddress, Failed; when empty, Failed names the exit
// status), `seconds` the time from the wake to the device's answer (Up).
std::string WakeNoticeText(const platform::Catalog* catalog, WakeOutcome outcome,
                           const std::string& name, const std::string& reason, int exitStatus,
                           long long seconds);
