// SPDX-License-Identifier: GPL-3.0-or-later
// What the command says it sent, and how it shows a packet, as plain
// functions.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "wol/PacketText.h"
#include "wol/Report.h"

namespace {

using wol::Destination;

// These tests fill in wol::Destination values by hand and compare the exact text that SentSummary,
// FailureText and PacketText return for them, so they open no socket. Broadcast supplies the IPv4
// destinations on port 9, with an interface name that appears after "on" in the expected texts.
// The scoped IPv6 and the raw destination are built inside the tests that need them. Packet
// counts, errno values and copy numbers are passed in as plain values, so each expected string
// follows from the arguments alone.
Destination Broadcast(const char* address, const char* interface) {
    Destination d;
    d.kind = Destination::Kind::Udp4;
    d.v4.sin_family = AF_INET;
    d.v4.sin_port = htons(9);
    inet_pton(AF_INET, address, &d.v4.sin_addr);
    d.interface = interface;
    return d;
}

TEST(Report, TheSummaryNamesOnlyDestinationsThatTookEveryPacket) {
    const std::vector<Destination> destinations = {
        Broadcast("10.96.0.255", "v2"), Broadcast("10.97.0.255", "v4"),
        Broadcast("10.98.0.255", "v6"), Broadcast("10.99.0.255", "v8"),
        Broadcast("10.100.0.255", "v10")};
    struct Case {
        const char* label;
        std::vector<std::size_t> taken;  // of 3 each
        std::string summary;
    };
    // Four destinations are named at most, and the rest are counted: five complete ones give four
    // names "and 1 more", four give no tail. The total leaves out partial destinations, so {3, 3,
    // 2, 0, 0} reports 6 packets, not 8.
    const Case cases[] = {
        {"all of them",
         {3, 3, 3, 3, 3},
         "Sent 15 packets for 00:11:22:33:44:55 to 10.96.0.255 port 9 on v2, 10.97.0.255 port 9 "
         "on v4, 10.98.0.255 port 9 on v6, 10.99.0.255 port 9 on v8 and 1 more."},
        {"one failed",
         {3, 0, 3, 3, 3},
         "Sent 12 packets for 00:11:22:33:44:55 to 10.96.0.255 port 9 on v2, 10.98.0.255 port 9 "
         "on v6, 10.99.0.255 port 9 on v8, 10.100.0.255 port 9 on v10."},
        {"one took some",
         {3, 3, 2, 0, 0},
         "Sent 6 packets for 00:11:22:33:44:55 to 10.96.0.255 port 9 on v2, 10.97.0.255 port 9 "
         "on v4."},
        {"none took all", {2, 0, 1, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(wol::SentSummary("00:11:22:33:44:55", destinations, c.taken, 3, false),
                  c.summary);
    }
    const std::vector<std::size_t> one = {1};
    // The first argument is used as it stands, so it can be a count of devices. first(1) keeps the
    // destinations as long as the counts in one.
    EXPECT_EQ(wol::SentSummary("2 devices", std::span(destinations).first(1), one, 1, true),
              "Sent 1 packet for 2 devices to 10.96.0.255 port 9 on v2, with a SecureOn "
              "password.");
    // An address given with its scope keeps it: the link is part of where it went.
    Destination scoped;
    scoped.kind = Destination::Kind::Udp6;
    scoped.v6.sin6_family = AF_INET6;
    scoped.v6.sin6_port = htons(9);
    inet_pton(AF_INET6, "fe80::1", &scoped.v6.sin6_addr);
    scoped.v6.sin6_scope_id = 1;  // lo, in every network namespace
    EXPECT_EQ(wol::SentSummary("00:11:22:33:44:55", std::span(&scoped, 1), one, 1, false),
              "Sent 1 packet for 00:11:22:33:44:55 to fe80::1%lo port 9.");
}

TEST(Report, FailuresNameTheDestinationAndTheReason) {
    // The fields are the destination's text, the errno value, the packet count and a hint. A count
    // of 1 is left out, while 3 adds "(3 packets)".
    EXPECT_EQ(wol::FailureText({"10.97.0.255 port 9 on v4", EACCES, 1, ""}),
              "cannot send to 10.97.0.255 port 9 on v4: Permission denied");
    EXPECT_EQ(wol::FailureText({"ff:ff:ff:ff:ff:ff (EtherType 0x0842) on v0", EPERM, 3, "hint"}),
              "cannot send to ff:ff:ff:ff:ff:ff (EtherType 0x0842) on v0: Operation not permitted "
              "(3 packets); hint");
}

TEST(Report, PacketTextShowsTheFrameAndMasksThePassword) {
    const mac::MacAddress mac{{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}};
    const std::string macLine =
        "  01 02 03 04 05 06 01 02 03 04 05 06 01 02 03 04 05 06 01 02 03 04 05 06\n";
    // The MAC stands four times on each of four lines, 16 times in all: 6 + 16 * 6 = 102 bytes.
    const std::string body = "  ff ff ff ff ff ff\n" + macLine + macLine + macLine + macLine;
    EXPECT_EQ(wol::PacketText(Broadcast("10.96.0.255", "v2"), mac, nullptr, {1, 3, 0}),
              "packet to 10.96.0.255 port 9 on v2 for 01:02:03:04:05:06, copy 1 of 3 at 0 ms, "
              "102 bytes:\n" +
                  body);

    Destination raw;
    raw.kind = Destination::Kind::Raw;
    raw.interface = "v0";
    raw.rawSource = mac::MacAddress{{0x02, 0, 0, 0, 0, 0x0a}};
    raw.unicast = true;
    // The array has room for six bytes, but the length 4 decides how many are sent and masked,
    // hence four "**".
    const wol::Password password{{0xde, 0xad, 0xbe, 0xef, 0, 0}, 4};
    const std::string text = wol::PacketText(raw, mac, &password, {2, 2, 20});
    // A raw packet also shows its 14-byte Ethernet header, which starts with the device's own MAC
    // as unicast is set: 14 + 102 + 4 = 120 bytes.
    EXPECT_EQ(text,
              "packet to each device's MAC (EtherType 0x0842) on v0 for 01:02:03:04:05:06, copy 2 "
              "of 2 at 20 ms, 120 bytes (SecureOn password masked):\n"
              "  01 02 03 04 05 06 02 00 00 00 00 0a 08 42\n" +
                  body + "  ** ** ** **\n");
    EXPECT_EQ(text.find("de ad"), std::string::npos);
}

}  // namespace
