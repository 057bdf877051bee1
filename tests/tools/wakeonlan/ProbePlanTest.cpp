// SPDX-License-Identifier: GPL-3.0-or-later
// What --probe would send to, on made-up interface tables: only the
// interfaces' own IPv4 subnets, at most a /22 of each.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "wol/Probe.h"

namespace {

using wol::Interface;

wol::Ipv4Address Ipv4(const char* address, const char* netmask) {
    wol::Ipv4Address a;
    inet_pton(AF_INET, address, &a.address);
    in_addr mask{};
    inet_pton(AF_INET, netmask, &mask);
    a.netmask = mask;
    return a;
}

Interface Ethernet(const char* name, std::vector<wol::Ipv4Address> addresses) {
    Interface i;
    i.name = name;
    i.index = 7;
    i.up = true;
    i.broadcast = true;
    i.ipv4 = std::move(addresses);
    return i;
}

std::string Dotted(std::uint32_t hostOrder) {
    in_addr a{htonl(hostOrder)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// "first-last (count) described" per range.
std::vector<std::string> Ranges(const wol::ProbePlan& plan) {
    std::vector<std::string> out;
    for (const wol::ProbeRange& r : plan.ranges) {
        out.push_back(Dotted(r.first) + "-" + Dotted(r.last) + " (" + std::to_string(r.count()) +
                      ") " + r.describe());
    }
    return out;
}

TEST(ProbePlan, OnlyTheInterfacesOwnSubnetsAtMostASlash22) {
    Interface down = Ethernet("down0", {Ipv4("10.1.0.1", "255.255.255.0")});
    down.up = false;
    Interface loopback = Ethernet("lo", {Ipv4("127.0.0.1", "255.0.0.0")});
    loopback.loopback = true;
    Interface tunnel = Ethernet("tun0", {Ipv4("10.2.0.1", "255.255.255.0")});
    tunnel.pointToPoint = true;
    const std::vector<Interface> table = {
        Ethernet("v0", {Ipv4("10.96.0.1", "255.255.255.0"), Ipv4("10.96.0.9", "255.255.255.0")}),
        Ethernet("p2p", {Ipv4("10.98.0.0", "255.255.255.254")}),
        Ethernet("host", {Ipv4("10.95.0.1", "255.255.255.255")}),
        Ethernet("wide", {Ipv4("10.50.7.9", "255.255.0.0")}),
        Ethernet("edge", {Ipv4("10.0.1.5", "255.0.0.0")}),
        Ethernet("top", {Ipv4("10.255.254.1", "255.0.0.0")}),
        Ethernet("none", {}),
        down,
        loopback,
        tunnel,
    };
    struct Case {
        std::string only;
        std::vector<std::string> ranges;
        std::vector<std::string> notes;
        std::string error;
    };
    const std::string wideNote =
        "interface 'wide': 10.50.0.0/16 is larger than /22; probing only 10.50.4.0/22, around "
        "10.50.7.9";
    const Case cases[] = {
        // Two addresses in one subnet probe it once; the own address is left out.
        {"v0", {"10.96.0.1-10.96.0.254 (253) 10.96.0.0/24 on v0"}, {}, ""},
        // A /31 has no network or broadcast address: the other end only.
        {"p2p", {"10.98.0.0-10.98.0.1 (1) 10.98.0.0/31 on p2p"}, {}, ""},
        {"host",
         {},
         {},
         "cannot probe interface 'host': its IPv4 addresses are /32 ones, with no "
         "neighbours"},
        // A /16 is narrowed to the /22 around the address: 1024 addresses less its own.
        {"wide", {"10.50.4.0-10.50.7.255 (1023) 10.50.4.0/22 on wide"}, {wideNote}, ""},
        // At the edges of the wider subnet, its network and broadcast addresses stay out.
        {"edge",
         {"10.0.0.1-10.0.3.255 (1022) 10.0.0.0/22 on edge"},
         {"interface 'edge': 10.0.0.0/8 is larger than /22; probing only 10.0.0.0/22, around "
          "10.0.1.5"},
         ""},
        {"top",
         {"10.255.252.0-10.255.255.254 (1022) 10.255.252.0/22 on top"},
         {"interface 'top': 10.0.0.0/8 is larger than /22; probing only 10.255.252.0/22, around "
          "10.255.254.1"},
         ""},
        {"none", {}, {}, "cannot probe interface 'none': it has no IPv4 address"},
        {"down0", {}, {}, "cannot probe interface 'down0': it is down"},
        {"lo", {}, {}, "cannot probe interface 'lo': it is a loopback interface"},
        {"tun0", {}, {}, "cannot probe interface 'tun0': it is a point-to-point link"},
        {"nosuch", {}, {}, "there is no interface 'nosuch'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.only);
        const wol::ProbePlan plan = wol::PlanProbe(table, c.only);
        EXPECT_EQ(Ranges(plan), c.ranges);
        EXPECT_EQ(plan.notes, c.notes);
        EXPECT_EQ(plan.error, c.error);
    }
    // Without -I: every interface that can have neighbours and a default route, and no error
    // for the others.
    std::vector<std::string> routed;
    for (const Interface& i : table) {
        routed.push_back(i.name);
    }
    const wol::ProbePlan all = wol::PlanProbe(table, "", routed);
    EXPECT_EQ(all.error, "");
    // v0, p2p and wide, cut there: edge and top are past the 1024 addresses of a run.
    EXPECT_EQ(Ranges(all).size(), 3u);
    for (const std::string& range : Ranges(all)) {
        EXPECT_EQ(range.find(" on down0"), std::string::npos);
        EXPECT_EQ(range.find(" on lo"), std::string::npos);
        EXPECT_EQ(range.find(" on tun0"), std::string::npos);
    }
}

TEST(ProbePlan, OnlyRoutedLinksUnlessNamedAndAtMost1024AddressesInAll) {
    const std::vector<Interface> table = {
        Ethernet("lan", {Ipv4("10.50.7.9", "255.255.0.0"), Ipv4("10.60.0.1", "255.255.255.0"),
                         Ipv4("10.70.0.1", "255.255.255.0")}),
        Ethernet("br0", {Ipv4("172.20.0.1", "255.255.0.0")}),
    };
    const std::vector<std::string> routed = {"lan"};
    const std::string cut = "probing at most 1024 addresses in all: ";
    struct Case {
        std::string only;
        std::vector<std::string> ranges;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        // The bridge carries no default route: left out, with a note. Of lan, the /22
        // takes 1023 addresses; one more is left of the next subnet, none of the last.
        {"",
         {"10.50.4.0-10.50.7.255 (1023) 10.50.4.0/22 on lan",
          "10.60.0.1-10.60.0.2 (1) 10.60.0.0/24 on lan"},
         {"interface 'lan': 10.50.0.0/16 is larger than /22; probing only 10.50.4.0/22, around "
          "10.50.7.9",
          "not probing interface 'br0': no default route goes through it (name it with -I to "
          "probe it)",
          cut + "10.60.0.0/24 on lan cut to 1 of its 253", cut + "10.70.0.0/24 on lan left out"}},
        // Named, it is probed all the same.
        {"br0",
         {"172.20.0.1-172.20.3.255 (1022) 172.20.0.0/22 on br0"},
         {"interface 'br0': 172.20.0.0/16 is larger than /22; probing only 172.20.0.0/22, around "
          "172.20.0.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.only);
        const wol::ProbePlan plan = wol::PlanProbe(table, c.only, routed);
        EXPECT_EQ(Ranges(plan), c.ranges);
        EXPECT_EQ(plan.notes, c.notes);
        EXPECT_EQ(plan.error, "");
    }
    // Nothing routed: nothing to probe without -I.
    EXPECT_TRUE(wol::PlanProbe(table, "", {}).ranges.empty());
}

}  // namespace
