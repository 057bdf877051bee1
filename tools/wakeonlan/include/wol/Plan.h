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

#include "wol/Mac.h"

namespace wol {

struct Ipv4Address {
    in_addr address{};
    std::optional<in_addr> broadcast;  // for an interface with IFF_BROADCAST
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
    std::optional<MacAddress> hardware;  // a six-byte link-layer address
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
};

struct Destination {
    enum class Kind { Udp4, Udp6, Raw };
    Kind kind = Kind::Udp4;
    sockaddr_in v4{};       // Udp4, port included
    sockaddr_in6 v6{};      // Udp6, port and scope included
    std::string interface;  // empty: as the routing table decides
    unsigned ifindex = 0;   // 0: as the routing table decides
    in_addr source{};       // Udp4 with an interface: its address (IP_PKTINFO)
    MacAddress rawSource;   // Raw: the interface's MAC
    MacAddress rawDestination{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};

    // "192.168.1.255 port 9 on eth0", "[ff02::1%eth0] port 9", "ff:ff:ff:ff:ff:ff on eth0".
    std::string Describe() const;
    std::string AddressText() const;  // "192.168.1.255", "ff02::1", "ff:ff:ff:ff:ff:ff"
};

struct Plan {
    std::vector<Destination> destinations;
    std::string error;  // non-empty: no plan; the exit status is 1
};

// The choice of destinations:
//  - Broadcast: the broadcast address of every IPv4 address of every interface
//    that is up, not loopback, not point-to-point and has IFF_BROADCAST and a
//    broadcast address; only when there is none, 255.255.255.255 as the
//    routing table decides. With `interface`, that interface only (an error
//    when it is missing, down or has no broadcast address).
//  - Address: the address, through `interface` when one is named.
//  - AllNodes: ff02::1 on every interface that is up, not loopback, not
//    point-to-point, can multicast and has an IPv6 address; or on `interface`.
//  - Raw: `interface`, which must be up and have a six-byte hardware address.
Plan MakePlan(const Target& target, std::span<const Interface> interfaces);

}  // namespace wol
