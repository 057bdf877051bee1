// SPDX-License-Identifier: GPL-3.0-or-later
// The command's exit statuses.
#pragma once

namespace wol {

inline constexpr int kExitOk = 0;
inline constexpr int kExitSendFailed = 1;  // a packet (or the output) could not be sent
inline constexpr int kExitUsage = 2;       // bad option, MAC, list line or configuration
inline constexpr int kExitNotUp = 3;       // --wait: the device did not answer in time
inline constexpr int kExitNoAddress = 4;   // --wait-up: no address of the device to watch

}  // namespace wol
