// SPDX-License-Identifier: GPL-3.0-or-later
// The sender in-process, on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Process.h"
#include "wol/Packet.h"
#include "wol/Send.h"

namespace {

// The tests drive wol::Sender directly and read back what arrives on UDP listeners bound to
// loopback. Loopback builds the destination, and Macs builds numbered addresses, so that a
// received packet can be matched to its device by position. Each listener is opened before the
// send, since a datagram to an unbound port is lost. The last test instead hands the sender a
// socket that cannot send, to see how failures are grouped.
wol::Destination Loopback(std::uint16_t port) {
    wol::Destination d;
    d.kind = wol::Destination::Kind::Udp4;
    d.v4.sin_family = AF_INET;
    d.v4.sin_port = htons(port);
    d.v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return d;
}

// The index fills the last three bytes, high byte first: 2499 becomes 02:00:00:00:09:c3. Addresses
// are therefore distinct up to 2^24, and a lost or swapped packet shows up in a comparison.
std::vector<mac::MacAddress> Macs(std::size_t n) {
    std::vector<mac::MacAddress> macs(n);
    for (std::size_t i = 0; i < n; ++i)
        macs[i] =
            mac::MacAddress{{2, 0, 0, static_cast<std::uint8_t>(i >> 16),
                             static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)}};
    return macs;
}

TEST(Send, EveryPacketArrivesAsItsOwnDatagram) {
    woltest::UdpListener listener;
    ASSERT_TRUE(listener.ok());
    auto macs = Macs(2500);  // several sendmmsg calls either way
    wol::Sender sender;
    std::size_t reported = 0;
    std::function<void(const mac::MacAddress&)> onSent = [&](const mac::MacAddress&) {
        ++reported;
    };
    sender.send(Loopback(listener.port()), macs, nullptr, &onSent);
    EXPECT_EQ(sender.sent(), 2500u);
    EXPECT_EQ(reported, 2500u);
    EXPECT_TRUE(sender.failures().empty());
    auto packets = listener.Receive();
    ASSERT_EQ(packets.size(), 2500u);
    for (std::size_t i = 0; i < packets.size(); ++i)
        ASSERT_EQ(packets[i], wol::MagicPacket(macs[i])) << i;
}

TEST(Send, WithAPasswordAndThroughAnInterface) {
    woltest::UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // Linux takes at most 1024 messages in one sendmmsg call, so 6 of these are left for the
    // second.
    auto macs = Macs(1030);  // two sendmmsg calls
    wol::Password password{{1, 2, 3, 4, 5, 6}, 6};
    wol::Destination d = Loopback(listener.port());
    d.ifindex = 1;  // lo, chosen with IP_PKTINFO
    d.interface = "lo";
    d.source.s_addr = htonl(INADDR_LOOPBACK);
    wol::Sender sender;
    sender.send(d, macs, &password, nullptr);
    EXPECT_TRUE(sender.failures().empty());
    auto packets = listener.Receive();
    ASSERT_EQ(packets.size(), macs.size());
    for (std::size_t i = 0; i < packets.size(); ++i)
        ASSERT_EQ(packets[i], wol::MagicPacket(macs[i], &password)) << i;
}

TEST(Send, ItemsToManyDestinationsShareTheCallsAndCountTheirOwn) {
    woltest::UdpListener first, second;
    ASSERT_TRUE(first.ok() && second.ok());
    const auto macs = Macs(300);
    const wol::Destination planned = Loopback(9);  // each item sends to its own port
    const wol::Password password{{1, 2, 3, 4, 0, 0}, 4};
    std::uint32_t taken[3] = {0, 0, 0};
    // 200 + 1 + 99 devices make up the 300. Each item has its own counter, and its last field is
    // the tag that the callback reads.
    const wol::SendItem items[] = {
        {&planned, first.port(), std::span(macs).first(200), nullptr, &taken[0], 0},
        {&planned, second.port(), std::span(macs).subspan(200, 1), &password, &taken[1], 1},
        {&planned, first.port(), std::span(macs).subspan(201), nullptr, &taken[2], 2},
    };
    std::vector<std::uint32_t> tags;
    const wol::SentCallback onSent = [&](const wol::SendItem& item, const mac::MacAddress&) {
        tags.push_back(item.tag);
    };
    wol::Sender sender;
    sender.send(items, &onSent);
    EXPECT_TRUE(sender.failures().empty());
    EXPECT_EQ(sender.sent(), 300u);
    EXPECT_EQ((std::vector<std::uint32_t>(taken, taken + 3)),
              (std::vector<std::uint32_t>{200, 1, 99}));
    ASSERT_EQ(tags.size(), 300u);
    // Sorted tags show that packets are reported in the order of the items, even where items share
    // a call.
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    auto atFirst = first.ReceiveCount(299);
    ASSERT_EQ(atFirst.size(), 299u);
    EXPECT_EQ(atFirst[199], wol::MagicPacket(macs[199]));
    // macs[200] went to the second listener, so position 200 here holds macs[201].
    EXPECT_EQ(atFirst[200], wol::MagicPacket(macs[201]));
    EXPECT_EQ(second.ReceiveCount(1),
              (std::vector<std::vector<std::uint8_t>>{wol::MagicPacket(macs[200], &password)}));
}

TEST(Send, FailuresAreCountedPerDestinationAndReason) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in discard{};
    discard.sin_family = AF_INET;
    discard.sin_port = htons(9);
    discard.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Shutting down a UDP socket that is not connected fails with ENOTCONN, so connect has to come
    // first.
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&discard), sizeof discard), 0);
    ASSERT_EQ(shutdown(fd, SHUT_WR), 0);  // every send now fails with EPIPE
    wol::Sender sender;
    sender.UseIpv4Socket(fd);
    auto macs = Macs(5);
    sender.send(Loopback(9), macs, nullptr, nullptr);
    // The second call repeats the first to show that failures add up across calls: the same
    // destination and errno give one entry with 5 + 5 = 10 packets.
    sender.send(Loopback(9), macs, nullptr, nullptr);
    EXPECT_EQ(sender.sent(), 0u);
    ASSERT_EQ(sender.failures().size(), 1u);
    EXPECT_EQ(sender.failures()[0].error, EPIPE);
    EXPECT_EQ(sender.failures()[0].packets, 10u);
    EXPECT_EQ(sender.failures()[0].destination, "127.0.0.1 port 9");
    close(fd);
}

}  // namespace
