// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's neighbour tables (ARP for IPv4, neighbour discovery for
// IPv6), read with an rtnetlink dump: the devices this machine has talked
// to, or has been told of, with their MAC addresses.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mac/Mac.h"

namespace wol {

struct Neighbour {
    unsigned ifindex = 0;
    sockaddr_storage address{};  // AF_INET or AF_INET6 (scope set for link-local)
    mac::MacAddress mac;
    std::uint16_t state = 0;  // NUD_*
    // How long ago the kernel last heard from the device (an answer, or the
    // entry's last update), and last had it confirmed reachable; -1 unknown.
    long long seenAgoMs = -1;
    long long confirmedAgoMs = -1;
};

// Whether an entry names a device: a permanent, reachable, stale, delayed or
// probed one (not incomplete, failed or without ARP) whose MAC is a
// device's own (not multicast, broadcast or zero) and whose address is a
// unicast one.
bool IsDeviceEntry(std::uint16_t state, const mac::MacAddress& mac,
                   const sockaddr_storage& address);

// Every IPv4 and IPv6 entry that IsDeviceEntry takes, on interface
// `ifindex` only unless it is 0. False and `error` when the tables cannot be
// read.
bool ReadNeighbours(unsigned ifindex, std::vector<Neighbour>& out, std::string& error);

}  // namespace wol
