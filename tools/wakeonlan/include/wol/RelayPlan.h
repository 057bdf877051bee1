// SPDX-License-Identifier: GPL-3.0-or-later
// Which devices are woken through a relay, and the runs of the relay's
// command that wake them: the devices that share a relay and the options
// passed to it go together, as many in one run as one command line of the
// relay's shell takes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wol/Config.h"
#include "wol/Entries.h"
#include "wol/RelayKeys.h"

namespace wol {

struct Options;

// sshd hands the command to the user's shell as one argument, and Linux
// takes at most 128 KiB in one: a run's command stays well within it.
inline constexpr std::size_t kMaxRelayCommandBytes = 100000;
// How long ssh may take to reach a relay when --timeout does not say.
inline constexpr unsigned kDefaultRelayConnectTimeout = 10;

struct RelayRun {
    RelayTarget target;
    // The relay's command: its words, the options and the MAC addresses.
    std::vector<std::string> command;
    std::uint32_t password = 0;  // 0: none; else 1 + its index in RelayPlan::passwords
    std::size_t devices = 0;
};

struct RelayPlan {
    std::vector<RelayRun> runs;
    std::vector<PasswordSetting> passwords;  // sent over each run's standard input
    unsigned connectTimeout = kDefaultRelayConnectTimeout;
    bool waits = false;  // --wait goes to the relay, where the device can be reached
    std::string error;   // non-empty: a usage error, and nothing may be sent
};

// Takes the devices that a relay wakes out of `entries` (their MACs and
// destinations), leaving those woken from here. Each device's relay keys
// come from its layers as GroupDevices takes them: its list line's address
// and port, the command line (whose --ip and --interface become the relay's),
// its sections, the files' general keys.
RelayPlan TakeRelayed(EntryList& entries, const Options& options,
                      std::span<const ConfigFile> files);

// Options of the command line that mean nothing on a relay: the first one
// given, as the user knows it ("-6"), or "".
std::string OptionRefusedWithRelay(const Options& options);

}  // namespace wol
