// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Plan.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <bit>

#include "wol/Text.h"

namespace wol {
namespace {

// "192.168.1.255": what inet_ntop writes, without the printf machinery it
// runs on (a one-packet run's summary would fault its pages in for this).
std::string Ipv4Text(in_addr address) {
    // Host order puts the first octet in the top byte, so shifting by 24, 16, 8 and 0 yields the
    // octets as written.
    const std::uint32_t value = ntohl(address.s_addr);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned octet = (value >> shift) & 0xff;
        if (octet >= 100) {
            text += static_cast<char>('0' + octet / 100);
        }
        if (octet >= 10) {
            // The last % 10 drops the hundreds: 105 / 10 is 10, and 10 % 10 gives the inner 0 of
            // "105".
            text += static_cast<char>('0' + octet / 10 % 10);
        }
        text += static_cast<char>('0' + octet % 10);
        if (shift > 0) {
            text += '.';
        }
    }
    return text;
}

// The result points into the caller's span, so it is valid only as long as that storage. It is
// nullptr when no name matches.
const Interface* Find(std::span<const Interface> interfaces, const std::string& name) {
    for (const Interface& candidate : interfaces) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

// With a null `through`, the interface, index and source keep their defaults, which leaves the
// route to the system.
Destination Udp4(in_addr address, std::uint16_t port, const Interface* through) {
    Destination destination;
    destination.kind = Destination::Kind::Udp4;
    destination.v4.sin_family = AF_INET;
    destination.v4.sin_port = htons(port);
    destination.v4.sin_addr = address;
    if (through != nullptr) {
        destination.interface = through->name;
        destination.ifindex = through->index;
        if (!through->ipv4.empty()) {
            // The first address serves as the source; AddBroadcasts replaces it with the address
            // that belongs to the broadcast.
            destination.source = through->ipv4.front().address;
        }
    }
    return destination;
}

Destination Udp6(const sockaddr_in6& address, const Interface* through) {
    Destination destination;
    destination.kind = Destination::Kind::Udp6;
    destination.v6 = address;
    if (through != nullptr) {
        destination.interface = through->name;
        destination.ifindex = through->index;
        // These addresses exist on every link or node, so they need the interface index as scope
        // to mean one place. Other addresses keep the scope they came with.
        const bool scoped = IN6_IS_ADDR_LINKLOCAL(&address.sin6_addr) ||
                            IN6_IS_ADDR_MC_LINKLOCAL(&address.sin6_addr) ||
                            IN6_IS_ADDR_MC_NODELOCAL(&address.sin6_addr);
        if (scoped) {
            destination.v6.sin6_scope_id = through->index;
        }
    }
    return destination;
}

// Applied only when no interface was asked for. A named one is checked in BroadcastPlan, which
// explains a refusal where this just skips.
bool SuitableForBroadcast(const Interface& candidate) {
    return candidate.up && !candidate.loopback && !candidate.pointToPoint && candidate.broadcast;
}

bool SuitableForAllNodes(const Interface& candidate) {
    return candidate.up && !candidate.loopback && !candidate.pointToPoint && candidate.multicast &&
           !candidate.ipv6.empty();
}

// ff02::1 reaches all IPv6 nodes on one link, and the scope says which link.
sockaddr_in6 AllNodes(std::uint16_t port, unsigned scope) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    inet_pton(AF_INET6, "ff02::1", &address.sin6_addr);
    address.sin6_scope_id = scope;
    return address;
}

int PrefixLength(in_addr netmask) {
    return std::popcount(ntohl(netmask.s_addr));
}

// "10.95.0.1/32" (or "10.95.0.1" when the netmask is unknown).
std::string WithPrefix(const Ipv4Address& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.address, text, sizeof text);
    std::string result = text;
    if (address.netmask) {
        result += "/" + std::to_string(PrefixLength(*address.netmask));
    }
    return result;
}

// The addresses of `through` without a broadcast address, for messages.
std::string WithoutBroadcast(const Interface& through) {
    std::string list;
    for (const Ipv4Address& address : through.ipv4) {
        if (BroadcastOf(address)) {
            continue;
        }
        if (!list.empty()) {
            list += ", ";
        }
        list += WithPrefix(address);
    }
    return list;
}

// Adds the broadcast address of each IPv4 address of `through`, each once;
// false when it has none.
bool AddBroadcasts(Plan& plan, const Interface& through, std::uint16_t port) {
    bool any = false;
    for (const Ipv4Address& address : through.ipv4) {
        const std::optional<in_addr> broadcast = BroadcastOf(address);
        if (!broadcast) {
            continue;
        }
        // Set before the duplicate test: an address whose broadcast is already planned still
        // counts as having one.
        any = true;
        const bool seen = std::any_of(
            plan.destinations.begin(), plan.destinations.end(), [&](const Destination& d) {
                return d.ifindex == through.index && d.v4.sin_addr.s_addr == broadcast->s_addr;
            });
        if (seen) {
            continue;
        }
        Destination destination = Udp4(*broadcast, port, &through);
        // The source becomes the address this broadcast was derived from, which need not be the
        // interface's first.
        destination.source = address.address;
        plan.destinations.push_back(destination);
    }
    return any;
}

bool IsLoopback(const Target& target) {
    if (!target.addressIsIpv6) {
        return (ntohl(target.address4.sin_addr.s_addr) >> 24) == 127;
    }
    const in6_addr& address = target.address6.sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&address)) {
        return true;
    }
    return IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127;
}

std::string Named(const std::string& name) {
    return "interface " + Quote(name, 32);
}

// The plan has an error and no destinations. `usage` is true where the request itself needs
// changing, such as a missing --ip, and false where the interface is absent, down or lacks what
// the mode needs.
Plan Failed(std::string error, bool usage) {
    Plan plan;
    plan.error = std::move(error);
    plan.errorIsUsage = usage;
    return plan;
}

Plan BroadcastPlan(const Target& target, std::span<const Interface> interfaces,
                   const Interface* named) {
    Plan plan;
    // A named interface must work or the plan fails. Without a name, unsuitable interfaces are
    // passed over and the others are used.
    if (named != nullptr) {
        if (named->pointToPoint || !named->broadcast) {
            return Failed(Named(target.interface) +
                              (named->pointToPoint ? " is point-to-point and has" : " has") +
                              " no IPv4 broadcast address; give an address with --ip",
                          true);
        }
        if (!AddBroadcasts(plan, *named, target.port)) {
            std::string addresses = WithoutBroadcast(*named);
            return Failed(Named(target.interface) + " has no IPv4 broadcast address" +
                              (addresses.empty() ? "" : " (" + addresses + ")") +
                              "; give an address with --ip",
                          true);
        }
        return plan;
    }
    for (const Interface& candidate : interfaces) {
        if (!SuitableForBroadcast(candidate)) {
            continue;
        }
        // Only an interface that has IPv4 addresses earns a note; one without IPv4 is skipped
        // silently.
        if (!AddBroadcasts(plan, candidate, target.port) && !candidate.ipv4.empty()) {
            plan.notes.push_back("skipped " + Named(candidate.name) + ": " +
                                 WithoutBroadcast(candidate) + " has no broadcast address");
        }
    }
    if (plan.destinations.empty()) {
        in_addr all{};
        all.s_addr = htonl(INADDR_BROADCAST);
        plan.destinations.push_back(Udp4(all, target.port, nullptr));
    }
    return plan;
}

// An address written with its scope (fe80::1%lo) names an interface itself: one that is not
// the interface asked for is a contradiction, not a choice to make silently.
std::string ScopeContradiction(const Target& target, std::span<const Interface> interfaces,
                               const Interface& named) {
    const unsigned scope = target.address6.sin6_scope_id;
    // An empty string means no contradiction: IPv4 has no scope, 0 means none was given, and an
    // equal index agrees with the name.
    if (!target.addressIsIpv6 || scope == 0 || scope == named.index) {
        return std::string();
    }
    // The index stands in when no listed interface has it.
    std::string scoped = "interface index " + std::to_string(scope);
    for (const Interface& candidate : interfaces) {
        if (candidate.index == scope) {
            scoped = Named(candidate.name);
            break;
        }
    }
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &target.address6.sin6_addr, text, sizeof text);
    return "the address " + std::string(text) + " is scoped to " + scoped + ", but the " +
           Named(target.interface) + " was asked for: give the one or the other";
}

Plan AddressPlan(const Target& target, std::span<const Interface> interfaces,
                 const Interface* named) {
    if (named != nullptr) {
        if (std::string contradiction = ScopeContradiction(target, interfaces, *named);
            !contradiction.empty()) {
            return Failed(std::move(contradiction), true);
        }
    }
    // The loopback interface itself may be named with a loopback address; any other named
    // interface is refused.
    if (named != nullptr && !named->loopback && IsLoopback(target)) {
        // This destination is never sent to. It only lends addressText the address to format.
        Destination shown;
        shown.kind = target.addressIsIpv6 ? Destination::Kind::Udp6 : Destination::Kind::Udp4;
        shown.v4 = target.address4;
        shown.v6 = target.address6;
        return Failed(shown.addressText() + " is a loopback address: nothing sent through " +
                          Named(target.interface) + " can reach it",
                      true);
    }
    Plan plan;
    if (target.addressIsIpv6) {
        sockaddr_in6 address = target.address6;
        // The port of the plan comes from target.port, replacing whatever address6 carried.
        address.sin6_port = htons(target.port);
        plan.destinations.push_back(Udp6(address, named));
    } else {
        plan.destinations.push_back(Udp4(target.address4.sin_addr, target.port, named));
    }
    return plan;
}

Plan AllNodesPlan(const Target& target, std::span<const Interface> interfaces,
                  const Interface* named) {
    Plan plan;
    // MakePlan has already refused a named interface that is down, so only multicast and an IPv6
    // address are left to check.
    if (named != nullptr) {
        if (!named->multicast || named->ipv6.empty()) {
            return Failed(Named(target.interface) + (named->multicast ? " has no IPv6 address"
                                                                      : " cannot send multicast"),
                          false);
        }
        plan.destinations.push_back(Udp6(AllNodes(target.port, named->index), named));
        return plan;
    }
    for (const Interface& candidate : interfaces) {
        if (SuitableForAllNodes(candidate)) {
            plan.destinations.push_back(Udp6(AllNodes(target.port, candidate.index), &candidate));
        }
    }
    // Unlike BroadcastPlan there is no fallback destination, because ff02::1 needs a link to go
    // to.
    if (plan.destinations.empty()) {
        return Failed("no interface is up with IPv6 and multicast for -6", false);
    }
    return plan;
}

Plan RawPlan(const Target& target, const Interface* named) {
    // Raw frames leave through one given interface, so there is no search over the others.
    if (named == nullptr) {
        return Failed("raw sends need an interface", false);
    }
    if (!named->hardware) {
        return Failed(Named(target.interface) + " has no Ethernet address", false);
    }
    Plan plan;
    Destination destination;
    destination.kind = Destination::Kind::Raw;
    destination.interface = named->name;
    destination.ifindex = named->index;
    // The interface's own hardware address becomes the source; the check above guarantees it is
    // present.
    destination.rawSource = *named->hardware;
    destination.unicast = target.unicast;
    plan.destinations.push_back(destination);
    return plan;
}

}  // namespace

// A broadcast address stored with the interface address wins. Otherwise it is computed from the
// netmask, and without a netmask there is none.
std::optional<in_addr> BroadcastOf(const Ipv4Address& address) {
    if (address.broadcast) {
        return address.broadcast;
    }
    if (!address.netmask || PrefixLength(*address.netmask) > 30) {
        return std::nullopt;
    }
    in_addr broadcast{};
    broadcast.s_addr = address.address.s_addr | ~address.netmask->s_addr;
    return broadcast;
}

std::string Destination::addressText() const {
    char text[INET6_ADDRSTRLEN] = {};
    switch (kind) {
        case Kind::Udp4:
            return Ipv4Text(v4.sin_addr);
        case Kind::Udp6:
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            break;
        case Kind::Raw:
            // With unicast the frame's destination differs per device, so no single address can be
            // shown.
            if (unicast) {
                return "each device's MAC";
            }
            return mac::FormatMac(rawDestination);
    }
    return text;
}

std::string Destination::describe() const {
    std::string text = addressText();
    // Raw frames have no port, so they return before the port is added.
    if (kind == Kind::Raw) {
        return text + " (EtherType 0x0842) on " + Escape(interface);
    }
    // When an interface is set, " on ..." below already names the link, so the scope is left out.
    if (kind == Kind::Udp6 && interface.empty() && v6.sin6_scope_id != 0) {
        // A scoped address given as such (fe80::1%eth0) chose its link itself.
        char name[IF_NAMESIZE] = {};
        // An index without a name is shown as a number, as in "fe80::1%3".
        text += '%' + (if_indextoname(v6.sin6_scope_id, name) != nullptr
                           ? Escape(name)
                           : std::to_string(v6.sin6_scope_id));
    }
    text += " port " + std::to_string(ntohs(kind == Kind::Udp4 ? v4.sin_port : v6.sin6_port));
    if (!interface.empty()) {
        text += " on " + Escape(interface);
    }
    return text;
}

// The interface is resolved and checked first, so the functions below get either nullptr, meaning
// none was asked for, or an interface that is up.
Plan MakePlan(const Target& target, std::span<const Interface> interfaces) {
    const Interface* named = nullptr;
    if (!target.interface.empty()) {
        named = Find(interfaces, target.interface);
        if (named == nullptr) {
            return Failed("there is no " + Named(target.interface), false);
        }
        if (!named->up) {
            return Failed(Named(target.interface) + " is down", false);
        }
    }
    switch (target.mode) {
        case Mode::Broadcast:
            return BroadcastPlan(target, interfaces, named);
        case Mode::Address:
            return AddressPlan(target, interfaces, named);
        case Mode::AllNodes:
            return AllNodesPlan(target, interfaces, named);
        case Mode::Raw:
            return RawPlan(target, named);
    }
    // Reached only when the mode is none of the four handled above.
    return Plan{};
}

}  // namespace wol
