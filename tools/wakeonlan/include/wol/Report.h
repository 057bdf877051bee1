// SPDX-License-Identifier: GPL-3.0-or-later
// What the command tells about what it sent: the summary lines of a run,
// and the line for packets that could not be sent.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "wol/Plan.h"
#include "wol/Send.h"

namespace wol {

// "Sent 6 packets for 2 devices to 192.168.1.255 port 9 on eth0." naming
// only the destinations that took all `expected` packets (taken[i] counts
// those of destinations[i]), at most four of them by name; "" when none did.
// `forWhom` is a MAC or "N devices".
std::string SentSummary(std::string_view forWhom, std::span<const Destination> destinations,
                        std::span<const std::size_t> taken, std::size_t expected,
                        bool withPassword);

// "cannot send to 10.0.0.255 port 9 on eth1: Permission denied (3 packets)".
std::string FailureText(const SendFailure& failure);

class Rounds;
class Writer;

// The summary of what `rounds` sent, to `out`: one SentSummary line for each
// route, port and whether a password went with it, with the counts of all
// the devices sent there, not a line per device; the lines in the order of
// their first device.
void ReportSent(const Rounds& rounds, Writer& out);

}  // namespace wol
