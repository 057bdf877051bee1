// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of destinations on made-up interface tables: nothing here
// touches a real interface.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "wol/Plan.h"

namespace {

using wol::Destination;
using wol::Interface;
using wol::Mode;
using wol::Target;

// Builds interface tables by hand, gives them to wol::MakePlan with a Target, and compares the
// destinations, errors and notes of the resulting plan. Small builders make a loopback, an
// Ethernet and a point-to-point interface, and the tests then change single flags or addresses to
// show which one decides. Described turns a plan into text, so most expectations read as lists of
// address, port and interface. Interface indexes and addresses are chosen per table and come back
// as ifindex, scope id and source address in the checks.
in_addr V4(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a;
}

// An interface address as getifaddrs reports it; null: not reported.
wol::Ipv4Address Ipv4(const char* address, const char* broadcast, const char* netmask = nullptr) {
    wol::Ipv4Address a;
    a.address = V4(address);
    // With no broadcast address set, BroadcastOf has to work from the netmask; with neither, it
    // has no answer.
    if (broadcast != nullptr) {
        a.broadcast = V4(broadcast);
    }
    if (netmask != nullptr) {
        a.netmask = V4(netmask);
    }
    return a;
}

// Expects a plain IPv6 literal without a zone; tests that need a scope set sin6_scope_id
// themselves.
in6_addr V6(const char* text) {
    in6_addr a{};
    inet_pton(AF_INET6, text, &a);
    return a;
}

Interface Loopback() {
    Interface i;
    i.name = "lo";
    i.index = 1;
    i.up = true;
    i.loopback = true;
    i.ipv4 = {Ipv4("127.0.0.1", nullptr, "255.0.0.0")};
    i.ipv6 = {V6("::1")};
    i.hardware = mac::MacAddress{};
    return i;
}

// No netmask is set, so the broadcast address can only be the one passed in. The index is also the
// last byte of the hardware address, which lets RawFrames tell whose address was used; keep it
// below 256 so that the cast loses nothing.
Interface Ethernet(const char* name, unsigned index, const char* address, const char* broadcast) {
    Interface i;
    i.name = name;
    i.index = index;
    i.up = true;
    i.broadcast = true;
    i.multicast = true;
    i.ipv4 = {Ipv4(address, broadcast)};
    i.ipv6 = {V6("fe80::1")};
    i.hardware = mac::MacAddress{{0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(index)}};
    return i;
}

// Up, with multicast and an IPv6 address, yet AllNodesOnEachIpv6Interface expects nothing on it,
// so those three are not enough to be chosen. No hardware address is set, which is what RawFrames
// relies on for its refusal.
Interface PointToPoint() {
    Interface i;
    i.name = "tun0";
    i.index = 9;
    i.up = true;
    i.pointToPoint = true;
    i.multicast = true;
    i.ipv4 = {Ipv4("10.8.0.2", nullptr, "255.255.255.255")};
    i.ipv6 = {V6("fe80::9")};
    return i;
}

// "192.168.1.255 port 9 on eth0" for each destination.
std::vector<std::string> Described(const wol::Plan& plan) {
    // The plan's order is kept, so comparing with a list checks the order of the destinations too.
    std::vector<std::string> out;
    for (const Destination& d : plan.destinations)
        out.push_back(d.describe());
    return out;
}

// An empty interface name means all interfaces that can broadcast. The port is left at the
// Target's default, which the expected texts show as 9.
Target Broadcast(std::string interface = "") {
    Target t;
    t.mode = Mode::Broadcast;
    t.interface = std::move(interface);
    return t;
}

// Covers octets of one, two and three digits and zeros in different places, where padded or
// dropped digits would show.
TEST(Plan, Ipv4AddressesAreWrittenAsInetNtopWritesThem) {
    for (const char* text : {"0.0.0.0", "1.2.3.4", "9.10.99.100", "100.10.1.0", "10.96.0.255",
                             "127.0.0.1", "255.255.255.255"}) {
        // Only the IPv4 address is filled in; a Destination is otherwise used with its defaults.
        Destination d;
        inet_pton(AF_INET, text, &d.v4.sin_addr);
        EXPECT_EQ(d.addressText(), text);
    }
}

// Of six interfaces only eth0 and eth1 qualify, and eth1 has four addresses that yield two
// destinations.
TEST(Plan, BroadcastOnEveryInterfaceThatCan) {
    Interface down = Ethernet("eth2", 4, "172.16.0.5", "172.16.255.255");
    down.up = false;
    Interface noBroadcastFlag = Ethernet("wg0", 5, "10.9.0.1", "10.9.0.255");
    noBroadcastFlag.broadcast = false;
    Interface twoAddresses = Ethernet("eth1", 3, "10.0.0.5", "10.0.0.255");
    twoAddresses.ipv4.push_back(Ipv4("10.1.0.5", "10.1.255.255"));
    twoAddresses.ipv4.push_back(Ipv4("10.1.0.6", "10.1.255.255"));  // same broadcast: once
    // A /32 without a reported broadcast address adds no destination, and it must not spoil the
    // others on eth1.
    twoAddresses.ipv4.push_back(Ipv4("10.2.0.1", nullptr, "255.255.255.255"));
    std::vector<Interface> table = {
        Loopback(),      Ethernet("eth0", 2, "192.168.1.5", "192.168.1.255"),
        twoAddresses,    down,
        noBroadcastFlag, PointToPoint()};
    wol::Plan plan = wol::MakePlan(Broadcast(), table);
    EXPECT_EQ(plan.error, "");
    // Destinations follow the order of the table and, within an interface, the order of its
    // addresses.
    EXPECT_EQ(Described(plan),
              (std::vector<std::string>{"192.168.1.255 port 9 on eth0", "10.0.0.255 port 9 on eth1",
                                        "10.1.255.255 port 9 on eth1"}));
    // Each is sent through its interface, from that interface's own address.
    ASSERT_EQ(plan.destinations.size(), 3u);
    EXPECT_EQ(plan.destinations[0].ifindex, 2u);
    EXPECT_EQ(plan.destinations[0].source.s_addr, V4("192.168.1.5").s_addr);
    EXPECT_EQ(plan.destinations[2].source.s_addr, V4("10.1.0.5").s_addr);
    EXPECT_EQ(plan.destinations[0].kind, Destination::Kind::Udp4);
}

TEST(Plan, FallsBackToTheLimitedBroadcastOnlyWhenNothingCanBroadcast) {
    struct Case {
        const char* label;
        std::vector<Interface> table;
    };
    Interface down = Ethernet("eth0", 2, "192.168.1.5", "192.168.1.255");
    down.up = false;
    const Case cases[] = {
        {"no interfaces", {}},
        {"loopback only", {Loopback()}},
        {"point-to-point only", {Loopback(), PointToPoint()}},
        {"down only", {Loopback(), down}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        wol::Plan plan = wol::MakePlan(Broadcast(), c.table);
        EXPECT_EQ(plan.error, "");
        // ASSERT, because the next check reads the first element. The text has no "on ..." part
        // since no interface is chosen.
        ASSERT_EQ(Described(plan), (std::vector<std::string>{"255.255.255.255 port 9"}));
        EXPECT_EQ(plan.destinations[0].ifindex, 0u);  // as the routing table decides
    }
}

TEST(Plan, BroadcastAddressComesFromTheSystemOrTheNetmask) {
    struct Case {
        const char* label;
        wol::Ipv4Address address;
        const char* broadcast;  // null: none
    };
    const Case cases[] = {
        {"the system's", Ipv4("10.0.0.5", "10.0.0.255", "255.255.255.0"), "10.0.0.255"},
        {"set by hand on a /32", Ipv4("10.99.0.1", "10.99.0.255", "255.255.255.255"),
         "10.99.0.255"},
        {"from a /24", Ipv4("10.96.0.1", nullptr, "255.255.255.0"), "10.96.0.255"},
        {"from a /30", Ipv4("10.96.0.5", nullptr, "255.255.255.252"), "10.96.0.7"},
        {"from a /8", Ipv4("10.1.2.3", nullptr, "255.0.0.0"), "10.255.255.255"},
        {"none on a /31", Ipv4("10.97.0.1", nullptr, "255.255.255.254"), nullptr},
        {"none on a /32", Ipv4("10.95.0.1", nullptr, "255.255.255.255"), nullptr},
        {"none without a netmask", Ipv4("10.95.0.1", nullptr), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<in_addr> broadcast = wol::BroadcastOf(c.address);
        if (c.broadcast == nullptr) {
            EXPECT_FALSE(broadcast.has_value());
        } else {
            ASSERT_TRUE(broadcast.has_value());
            // Both sides are in network byte order, so the raw values can be compared directly.
            EXPECT_EQ(broadcast->s_addr, V4(c.broadcast).s_addr);
        }
    }
}

TEST(Plan, InterfacesWithoutABroadcastAddressAreSkippedWithANote) {
    Interface host = Ethernet("v0", 2, "10.95.0.1", "10.95.0.1");
    // Replaces the list made by Ethernet, which always sets a broadcast address; the flag stays
    // on, so only the address is lacking.
    host.ipv4 = {Ipv4("10.95.0.1", nullptr, "255.255.255.255")};
    // Two /31 addresses on one interface: they must share a single note, separated by a comma.
    Interface link = Ethernet("v2", 3, "10.97.0.0", "10.97.0.0");
    link.ipv4 = {Ipv4("10.97.0.0", nullptr, "255.255.255.254"),
                 Ipv4("10.97.1.0", nullptr, "255.255.255.254")};
    Interface derived = Ethernet("v4", 4, "10.96.0.1", "10.96.0.1");
    derived.ipv4 = {Ipv4("10.96.0.1", nullptr, "255.255.255.0"),
                    Ipv4("10.95.9.9", nullptr, "255.255.255.255")};  // a /32 beside: no note
    Interface noIpv4 = Ethernet("v6", 5, "0.0.0.0", "0.0.0.0");
    noIpv4.ipv4.clear();  // nothing to say about an interface without IPv4
    std::vector<Interface> table = {Loopback(), host, link, derived, noIpv4};

    wol::Plan plan = wol::MakePlan(Broadcast(), table);
    EXPECT_EQ(plan.error, "");
    EXPECT_EQ(Described(plan), (std::vector<std::string>{"10.96.0.255 port 9 on v4"}));
    // One note for each interface that gave no destination though it has IPv4 addresses. Loopback
    // gets none, and neither does v6.
    EXPECT_EQ(plan.notes,
              (std::vector<std::string>{
                  "skipped interface 'v0': 10.95.0.1/32 has no broadcast address",
                  "skipped interface 'v2': 10.97.0.0/31, 10.97.1.0/31 has no broadcast address"}));

    // Nothing left: the limited broadcast, and the notes still say why.
    std::vector<Interface> none = {Loopback(), host};
    plan = wol::MakePlan(Broadcast(), none);
    EXPECT_EQ(Described(plan), (std::vector<std::string>{"255.255.255.255 port 9"}));
    // The one note is for v0; loopback is passed over silently here too.
    EXPECT_EQ(plan.notes.size(), 1u);

    // Named, it is an error in what was asked (exit status 2).
    const std::pair<const char*, const char*> named[] = {
        {"v0",
         "interface 'v0' has no IPv4 broadcast address (10.95.0.1/32); give an address with "
         "--ip"},
        {"v2",
         "interface 'v2' has no IPv4 broadcast address (10.97.0.0/31, 10.97.1.0/31); give an "
         "address with --ip"},
        {"v6", "interface 'v6' has no IPv4 broadcast address; give an address with --ip"},
    };
    // The same table as above: what was a note when all interfaces were tried is an error once the
    // interface is named, and there is no fallback to 255.255.255.255.
    for (const auto& [name, error] : named) {
        plan = wol::MakePlan(Broadcast(name), table);
        EXPECT_EQ(plan.error, error);
        EXPECT_TRUE(plan.errorIsUsage);
        EXPECT_TRUE(plan.destinations.empty());
    }
    // Naming v4 works although one of its two addresses is a /32; one usable address is enough.
    EXPECT_EQ(Described(wol::MakePlan(Broadcast("v4"), table)),
              (std::vector<std::string>{"10.96.0.255 port 9 on v4"}));
}

TEST(Plan, LoopbackAddressesOnlyThroughLoopback) {
    std::vector<Interface> table = {Loopback(), Ethernet("v0", 2, "192.168.1.5", "192.168.1.255")};
    // The error column also says whether a destination is expected: an empty text means exactly
    // one.
    struct Case {
        const char* address;
        const char* interface;
        const char* error;  // "": sent
    };
    const Case cases[] = {
        {"127.0.0.1", "v0",
         "127.0.0.1 is a loopback address: nothing sent through interface 'v0' can reach it"},
        {"127.1.2.3", "v0",
         "127.1.2.3 is a loopback address: nothing sent through interface 'v0' can reach it"},
        {"::1", "v0",
         "::1 is a loopback address: nothing sent through interface 'v0' can reach it"},
        {"::ffff:127.0.0.1", "v0",
         "::ffff:127.0.0.1 is a loopback address: nothing sent through interface 'v0' can reach "
         "it"},
        {"127.0.0.1", "lo", ""},
        {"127.0.0.1", "", ""},
        {"::1", "lo", ""},
        {"128.0.0.1", "v0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " on " + c.interface);
        Target t;
        t.mode = Mode::Address;
        t.interface = c.interface;
        // A colon marks the IPv6 rows. The flag and the matching socket address must be set
        // together, since the Target holds both kinds side by side.
        if (std::string_view(c.address).find(':') != std::string_view::npos) {
            t.addressIsIpv6 = true;
            t.address6.sin6_family = AF_INET6;
            t.address6.sin6_addr = V6(c.address);
        } else {
            t.address4.sin_family = AF_INET;
            t.address4.sin_addr = V4(c.address);
        }
        wol::Plan plan = wol::MakePlan(t, table);
        EXPECT_EQ(plan.error, c.error);
        // The first character is zero only for an empty text, so each refusal here must count as a
        // usage error.
        EXPECT_EQ(plan.errorIsUsage, *c.error != 0);
        EXPECT_EQ(plan.destinations.size(), *c.error != 0 ? 0u : 1u);
    }
}

TEST(Plan, OneNamedInterface) {
    Interface down = Ethernet("eth2", 4, "172.16.0.5", "172.16.255.255");
    down.up = false;
    std::vector<Interface> table = {Loopback(), Ethernet("eth0", 2, "192.168.1.5", "192.168.1.255"),
                                    Ethernet("eth1", 3, "10.0.0.5", "10.0.0.255"), down,
                                    PointToPoint()};
    // The port is changed as well, to show that it is carried from the target to the destination.
    Target t = Broadcast("eth1");
    t.port = 7;
    EXPECT_EQ(Described(wol::MakePlan(t, table)),
              (std::vector<std::string>{"10.0.0.255 port 7 on eth1"}));
    struct Failure {
        const char* interface;
        const char* error;
    };
    // The reasons are told apart: eth2 has a broadcast address but is reported as down, and tun0
    // is named as point-to-point where lo is not.
    const Failure failures[] = {
        {"eth9", "there is no interface 'eth9'"},
        {"eth2", "interface 'eth2' is down"},
        {"lo", "interface 'lo' has no IPv4 broadcast address; give an address with --ip"},
        {"tun0",
         "interface 'tun0' is point-to-point and has no IPv4 broadcast address; give an address "
         "with --ip"},
    };
    for (const Failure& f : failures) {
        wol::Plan plan = wol::MakePlan(Broadcast(f.interface), table);
        EXPECT_EQ(plan.error, f.error);
        EXPECT_TRUE(plan.destinations.empty());
    }
}

TEST(Plan, AnAddress) {
    std::vector<Interface> table = {Loopback(),
                                    Ethernet("eth0", 2, "192.168.1.5", "192.168.1.255")};
    Target t;
    t.mode = Mode::Address;
    t.address4.sin_family = AF_INET;
    t.address4.sin_addr = V4("10.0.0.255");
    t.port = 40000;
    // No interface table needed: the routing table decides.
    EXPECT_EQ(Described(wol::MakePlan(t, {})), (std::vector<std::string>{"10.0.0.255 port 40000"}));
    // Naming the interface keeps the address and port, and adds the interface's index and the "on
    // eth0" in the text.
    t.interface = "eth0";
    wol::Plan through = wol::MakePlan(t, table);
    EXPECT_EQ(Described(through), (std::vector<std::string>{"10.0.0.255 port 40000 on eth0"}));
    EXPECT_EQ(through.destinations[0].ifindex, 2u);

    Target six;
    six.mode = Mode::Address;
    six.addressIsIpv6 = true;
    six.address6.sin6_family = AF_INET6;
    // A link-local address is only meaningful together with a link, so it needs the interface set
    // below.
    six.address6.sin6_addr = V6("fe80::1234");
    six.interface = "eth0";
    wol::Plan scoped = wol::MakePlan(six, table);
    ASSERT_EQ(scoped.destinations.size(), 1u);
    EXPECT_EQ(scoped.destinations[0].kind, Destination::Kind::Udp6);
    // The target came without a scope id; it is filled in from the index of eth0, which is 2 in
    // this table.
    EXPECT_EQ(scoped.destinations[0].v6.sin6_scope_id, 2u);
    EXPECT_EQ(scoped.destinations[0].describe(), "fe80::1234 port 9 on eth0");

    // An address with its own scope: the named interface must be that one.
    struct ScopeCase {
        unsigned scope;
        std::string error;  // "": planned through eth0
    };
    // Scope 2 is eth0 itself and agrees with the name. Scope 1 is found in the table and reported
    // as 'lo'; scope 9 has no entry there, so the message falls back to the number.
    const ScopeCase scopes[] = {
        {2, ""},
        {1,
         "the address fe80::1234 is scoped to interface 'lo', but the interface 'eth0' was asked "
         "for: give the one or the other"},
        {9,
         "the address fe80::1234 is scoped to interface index 9, but the interface 'eth0' was "
         "asked for: give the one or the other"},
    };
    for (const ScopeCase& c : scopes) {
        SCOPED_TRACE(c.scope);
        // Only the scope changes between rows; address and interface stay as set above.
        six.address6.sin6_scope_id = c.scope;
        const wol::Plan plan = wol::MakePlan(six, table);
        EXPECT_EQ(plan.error, c.error);
        EXPECT_EQ(plan.errorIsUsage, !c.error.empty());
        EXPECT_EQ(plan.destinations.size(), c.error.empty() ? 1u : 0u);
    }
}

// Each interface left out fails a different condition: eth2 has no IPv6 address, eth3 no
// multicast, and loopback and tun0 are not Ethernet links.
TEST(Plan, AllNodesOnEachIpv6Interface) {
    Interface noIpv6 = Ethernet("eth2", 4, "172.16.0.5", "172.16.255.255");
    noIpv6.ipv6.clear();
    Interface noMulticast = Ethernet("eth3", 5, "172.17.0.5", "172.17.255.255");
    noMulticast.multicast = false;
    std::vector<Interface> table = {Loopback(),
                                    Ethernet("eth0", 2, "192.168.1.5", "192.168.1.255"),
                                    Ethernet("eth1", 3, "10.0.0.5", "10.0.0.255"),
                                    noIpv6,
                                    noMulticast,
                                    PointToPoint()};
    Target t;
    t.mode = Mode::AllNodes;
    wol::Plan plan = wol::MakePlan(t, table);
    EXPECT_EQ(Described(plan),
              (std::vector<std::string>{"ff02::1 port 9 on eth0", "ff02::1 port 9 on eth1"}));
    // ff02::1 is the same address on each link, so the scope id is what tells the two destinations
    // apart.
    EXPECT_EQ(plan.destinations[0].v6.sin6_scope_id, 2u);
    EXPECT_EQ(plan.destinations[1].v6.sin6_scope_id, 3u);

    t.interface = "eth1";
    EXPECT_EQ(Described(wol::MakePlan(t, table)),
              (std::vector<std::string>{"ff02::1 port 9 on eth1"}));
    // Passed over silently when no interface is named, eth2 and eth3 each give their own reason
    // when asked for by name.
    t.interface = "eth2";
    EXPECT_EQ(wol::MakePlan(t, table).error, "interface 'eth2' has no IPv6 address");
    t.interface = "eth3";
    EXPECT_EQ(wol::MakePlan(t, table).error, "interface 'eth3' cannot send multicast");
    t.interface = "";
    std::vector<Interface> loopbackOnly = {Loopback()};
    // Unlike an IPv4 broadcast, this mode has no address to fall back to, so finding no interface
    // is an error.
    EXPECT_EQ(wol::MakePlan(t, loopbackOnly).error,
              "no interface is up with IPv6 and multicast for -6");
}

TEST(Plan, RawFrames) {
    std::vector<Interface> table = {Loopback(), Ethernet("eth0", 2, "192.168.1.5", "192.168.1.255"),
                                    PointToPoint()};
    Target t;
    t.mode = Mode::Raw;
    t.interface = "eth0";
    wol::Plan plan = wol::MakePlan(t, table);
    ASSERT_EQ(plan.destinations.size(), 1u);
    const Destination& d = plan.destinations[0];
    EXPECT_EQ(d.kind, Destination::Kind::Raw);
    EXPECT_EQ(d.ifindex, 2u);
    // The frame's source is the hardware address of eth0, whose last byte is its index 2.
    EXPECT_EQ(mac::FormatMac(d.rawSource), "02:00:00:00:00:02");
    EXPECT_EQ(d.describe(), "ff:ff:ff:ff:ff:ff (EtherType 0x0842) on eth0");
    const mac::MacAddress device{{0, 0x11, 0x22, 0x33, 0x44, 0x55}};
    // Without unicast the device's MAC makes no difference: the frame goes to the broadcast
    // address described above.
    EXPECT_EQ(d.FrameDestination(device), d.rawDestination);
    t.unicast = true;
    wol::Plan unicast = wol::MakePlan(t, table);
    ASSERT_EQ(unicast.destinations.size(), 1u);
    EXPECT_EQ(unicast.destinations[0].FrameDestination(device), device);
    // One destination serves all devices here. FrameDestination picks the MAC per device, so the
    // description can't give a fixed address.
    EXPECT_EQ(unicast.destinations[0].describe(), "each device's MAC (EtherType 0x0842) on eth0");
    t.unicast = false;
    t.interface = "tun0";
    EXPECT_EQ(wol::MakePlan(t, table).error, "interface 'tun0' has no Ethernet address");
    t.interface = "";
    // An empty name doesn't mean all interfaces in this mode; one has to be given.
    EXPECT_EQ(wol::MakePlan(t, table).error, "raw sends need an interface");
}

TEST(Plan, InterfaceNamesAreEscapedInMessages) {
    // The empty table makes the name unknown, so it ends up in the message. The escape byte must
    // appear there as the four characters \x1b, so that a terminal shows it instead of acting on
    // it.
    EXPECT_EQ(wol::MakePlan(Broadcast("e\x1b[0m"), {}).error, "there is no interface 'e\\x1b[0m'");
}

}  // namespace
