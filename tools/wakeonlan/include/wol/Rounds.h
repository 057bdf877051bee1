// SPDX-License-Identifier: GPL-3.0-or-later
// Sending the wakes of a run, in rounds: one, and while --wait waits one
// every --resend seconds. In a round every copy of every wake goes at its
// time (copy k at k times its delay), and the copies due at one time go out
// together; a dry run prints them instead.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wol/FailureLog.h"
#include "wol/Password.h"
#include "wol/Wakes.h"

namespace wol {

class Reporter;

struct RoundSettings {
    bool dryRun = false;   // print each packet (PacketText) instead of sending it
    bool verbose = false;  // a line for each packet taken
};

class Rounds {
  public:
    // `passwords` go with table.passwords (ReadPasswords); each wake is given
    // its counters of packets taken. Output and problems go to `reporter`.
    Rounds(WakeTable& table, std::vector<std::optional<Password>> passwords, RoundSettings settings,
           Reporter& reporter);

    // One round: every copy of every wake that is ready. A send failure is
    // told unless it repeats, for the same reason, one told in the round
    // before (FailureLog); it raises the status either way.
    void send();

    // A wake can be sent when its route is planned and its password read.
    bool ready(const Wake& wake) const;
    const WakeTable& table() const { return table_; }
    // Packets the kernel took, per wake and destination of its route's plan
    // (from Wake::taken on), over all rounds.
    std::span<const std::uint32_t> taken() const { return taken_; }
    bool anyTaken() const;

  private:
    WakeTable& table_;
    std::vector<std::optional<Password>> passwords_;
    RoundSettings settings_;
    Reporter& reporter_;
    std::vector<std::uint32_t> taken_;
    FailureLog failureLog_;
};

}  // namespace wol
