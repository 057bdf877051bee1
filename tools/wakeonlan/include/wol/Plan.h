// SPDX-License-Identifier: GPL-3.0-or-later
// Where the packets go: a pure function from a table of interfaces and the
// chosen target to a list of destinations. getifaddrs only feeds the table
// (see Interfaces.h), so the choice is tested on made-up tables.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mac/Mac.h"

namespace wol {

struct Ipv4Address {
    in_addr address{};
    // The broadcast address the system has for it: only one that differs
    // from the address itself (without one, getifaddrs repeats the address).
    std::optional<in_addr> broadcast;
    std::optional<in_addr> netmask;
};

struct Interface {
    std::string name;
    unsigned index = 0;
    bool up = false;
    bool loopback = false;
    bool broadcast = false;  // IFF_BROADCAST
    bool pointToPoint = false;
    bool multicast = false;
    std::vector<Ipv4Address> ipv4;
    std::vector<in6_addr> ipv6;
    std::optional<mac::MacAddress> hardware;  // a six-byte link-layer address
};

enum class Mode {
    Broadcast,  // IPv4 directed broadcast on every suitable interface (the default)
    Address,    // --ip ADDRESS
    AllNodes,   // -6: ff02::1 on every suitable interface
    Raw,        // --raw: an Ethernet frame of type 0x0842
};

struct Target {
    Mode mode = Mode::Broadcast;
    std::string interface;  // empty: every suitable one (or the routing table, for Address)
    // Mode::Address: the resolved address (sin_family AF_INET or AF_INET6).
    sockaddr_in6 address6{};
    sockaddr_in address4{};
    bool addressIsIpv6 = false;
    std::uint16_t port = 9;
    bool unicast = false;  // Mode::Raw: to each device's own MAC, not ff:ff:ff:ff:ff:ff
};

struct Destination {
    enum class Kind { Udp4, Udp6, Raw };
    Kind kind = Kind::Udp4;
    sockaddr_in v4{};           // Udp4, port included
    sockaddr_in6 v6{};          // Udp6, port and scope included
    std::string interface;      // empty: as the routing table decides
    unsigned ifindex = 0;       // 0: as the routing table decides
    in_addr source{};           // Udp4 with an interface: its address (IP_PKTINFO)
    mac::MacAddress rawSource;  // Raw: the interface's MAC
    mac::MacAddress rawDestination{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    bool unicast = false;  // Raw: each frame goes to its device's own MAC instead

    // The Ethernet destination of the frame for `mac` (Raw).
    const mac::MacAddress& FrameDestination(const mac::MacAddress& mac) const {
        return unicast ? mac : rawDestination;
    }

    // "192.168.1.255 port 9 on eth0", "ff02::1 port 9 on eth0",
    // "ff:ff:ff:ff:ff:ff (EtherType 0x0842) on eth0".
    std::string describe() const;
    // "192.168.1.255", "ff02::1", "ff:ff:ff:ff:ff:ff", "each device's MAC".
    std::string addressText() const;
};

struct Plan {
    std::vector<Destination> destinations;
    // Interfaces left out and why, as lines for the user ("skipped ...").
    std::vector<std::string> notes;
    std::string error;  // non-empty: no plan
    // The error is in what was asked for (exit status 2), not a missing or
    // down interface (exit status 1).
    bool errorIsUsage = false;
};

// The broadcast address of an IPv4 address: the system's, or else the one
// its netmask implies. A /31 or /32 has none.
std::optional<in_addr> BroadcastOf(const Ipv4Address& address);

// The choice of destinations:
//  - Broadcast: the broadcast address (BroadcastOf) of every IPv4 address of
//    every interface that is up, not loopback, not point-to-point and has
//    IFF_BROADCAST; an interface whose addresses have none is skipped with a
//    note. Only when there is no destination at all, 255.255.255.255 as the
//    routing table decides. With `interface`, that interface only (an error
//    when it is missing, down or has no broadcast address).
//  - Address: the address, through `interface` when one is named (an address
//    scoped to another interface is an error); a loopback
//    address only through a loopback interface.
//  - AllNodes: ff02::1 on every interface that is up, not loopback, not
//    point-to-point, can multicast and has an IPv6 address; or on `interface`.
//  - Raw: `interface`, which must be up and have a six-byte hardware address.
// Errors name the interface escaped.
Plan MakePlan(const Target& target, std::span<const Interface> interfaces);

}  // namespace wol
