// SPDX-License-Identifier: GPL-3.0-or-later
// The runs of a relay plan, each through OpenSSH's `ssh` from PATH: never a
// question (Dorvale has no terminal), the host key checked, no terminal and
// no forwarding; the SecureOn password over the connection's standard input.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wol/Password.h"
#include "wol/RelayPlan.h"

namespace wol {

class Reporter;

// Relays woken at the same time.
inline constexpr std::size_t kMaxParallelRelays = 8;
// What is kept of a run's output and of its error output.
inline constexpr std::size_t kMaxRelayOutputBytes = std::size_t{4} << 20;

// ssh's arguments for `run` (the program name first). `strict`: ask for
// StrictHostKeyChecking=yes, because the user's ssh configuration leaves
// it unset.
std::vector<std::string> SshArguments(const RelayRun& run, unsigned connectTimeout, bool strict);

// True when `ssh -G` output leaves StrictHostKeyChecking at its default
// ("ask", which without a terminal is no choice of the user's).
bool LeavesHostKeyCheckingUnset(std::string_view sshConfig);

// The password as WakeOnLAN reads it from a file: "aa:bb:cc:dd:ee:ff" or
// "a.b.c.d", and a line feed.
std::string PasswordLine(const Password& password);

// How a finished run is told: its output, its messages, its status.
struct RelayResult {
    bool started = false;
    int startError = 0;  // errno of the spawn
    bool signalled = false;
    int status = 0;  // exit status, or the signal
    std::string out;
    std::string err;
};
void ReportRelayResult(const RelayRun& run, const RelayResult& result, Reporter& reporter);

// Runs every run of `plan`, at most kMaxParallelRelays at a time, and
// reports each in the plan's order. `passwords` holds plan.passwords read;
// a run whose password could not be read is not started. With `dryRun`
// each ssh command line is printed and nothing is run but `ssh -G`; with
// `verbose` it is printed before it runs.
void RunRelays(const RelayPlan& plan, std::span<const std::optional<Password>> passwords,
               bool dryRun, bool verbose, Reporter& reporter);

}  // namespace wol
