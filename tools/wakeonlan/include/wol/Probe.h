// SPDX-License-Identifier: GPL-3.0-or-later
// --probe: one empty UDP datagram to every address of the IPv4 subnets of
// an interface, so that the kernel asks for each address's MAC (ARP) and
// the devices that answer land in the neighbour table.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "wol/Plan.h"

namespace wol {

// The largest subnet probed whole; one that is larger is probed only in the
// block of this size around the interface's own address.
inline constexpr unsigned kLargestProbedPrefix = 22;
// Between two datagrams: 500 a second, so that a /22 takes about 2 s and
// the neighbour table is never flooded.
inline constexpr unsigned kProbeSpacingUs = 2000;
// How long the answers are waited for after the last datagram.
inline constexpr unsigned kProbeSettleMs = 1000;
// Addresses probed in one run, all interfaces together: a /22's worth.
inline constexpr std::size_t kMaxProbedAddresses = 1024;
// The datagrams stop this long after the first, even with some still to go
// (a machine too busy to keep the pace): with the wait for the answers, a
// probe takes at most 4 s.
inline constexpr unsigned kProbeSendLimitMs = 3000;
// Datagrams sent through one socket before the next is opened (see
// SendProbes).
inline constexpr std::size_t kProbesPerSocket = 64;
// The discard port: no service there answers, and nothing acts on it.
inline constexpr std::uint16_t kProbePort = 9;

struct ProbeRange {
    std::string interface;
    unsigned ifindex = 0;
    in_addr source{};           // the interface's address in the subnet
    std::uint32_t first = 0;    // host byte order, inclusive
    std::uint32_t last = 0;     // host byte order, inclusive
    std::uint32_t network = 0;  // the subnet, for messages
    unsigned prefix = 0;        // of the subnet probed (the clamped one)

    // Addresses probed: the range without the source itself.
    std::size_t count() const;
    // "10.96.0.0/24 on v0"
    std::string describe() const;
};

struct ProbePlan {
    std::vector<ProbeRange> ranges;
    std::vector<std::string> notes;  // subnets narrowed or interfaces left out, one line each
    std::string error;               // -I names no interface that can be probed
};

// The subnets to probe on `interfaces`: those of `only` when it is not empty,
// else of every interface that is up, neither loopback nor point to point,
// and in `routed` (those a default route goes through: a bridge or a link
// the machine does not use to reach the network is probed only when named;
// a note tells each one left out). Each IPv4 address's own subnet, without
// its network and broadcast addresses (a /31 has neither; a /32 has no
// neighbour), narrowed to the kLargestProbedPrefix block around the address
// when larger; at most kMaxProbedAddresses in all, the ranges past them cut
// or left out with a note.
ProbePlan PlanProbe(std::span<const Interface> interfaces, const std::string& only,
                    std::span<const std::string> routed = {});

struct ProbeResult {
    std::size_t sent = 0;
    std::vector<std::string> problems;  // one line per reason
};

// Sends the datagrams, kProbeSpacingUs apart, for at most kProbeSendLimitMs.
ProbeResult SendProbes(const ProbePlan& plan);

}  // namespace wol
