// SPDX-License-Identifier: GPL-3.0-or-later
// The real command on interfaces of a network namespace that each test makes
// for itself (see Namespace.h): veth pairs with and without broadcast
// addresses. Nothing sent here leaves the namespace.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Namespace.h"
#include "Process.h"
#include "mac/Mac.h"
#include "wol/Packet.h"

namespace {

using woltest::Describe;
using woltest::Frame;
using woltest::FrameCapture;
using woltest::NetworkNamespace;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;

constexpr const char* kMac = "00:11:22:33:44:55";

std::vector<std::string> Destinations(const std::vector<Frame>& frames) {
    std::vector<std::string> out;
    for (const Frame& f : frames) {
        out.push_back(f.udpDestination);
    }
    return out;
}

// The namespace of these tests: four pairs, the first end of each in it
// sending and the second receiving.
//   v0/v1  10.95.0.1/32, set without a broadcast address (and none can be had)
//   v2/v3  10.96.0.1/24, without a broadcast address: 10.96.0.255 from the netmask
//   v4/v5  10.97.0.1/24 with its broadcast address
//   v6/v7  10.98.0.0/31, a point-to-point subnet: none
class Interfaces : public testing::Test {
  protected:
    void SetUp() override {
        if (!space_.unavailable().empty()) {
            GTEST_SKIP() << space_.unavailable();
        }
        ASSERT_TRUE(space_.AddPair("v0", "v1", {"10.95.0.1/32"})) << space_.error();
        ASSERT_TRUE(space_.AddPair("v2", "v3", {"10.96.0.1/24"})) << space_.error();
        ASSERT_TRUE(space_.AddPair("v4", "v5", {"10.97.0.1/24 brd +"})) << space_.error();
        ASSERT_TRUE(space_.AddPair("v6", "v7", {"10.98.0.0/31"})) << space_.error();
        for (const char* peer : {"v1", "v3", "v5", "v7"}) {
            captures_.push_back(std::make_unique<FrameCapture>(peer));
            ASSERT_TRUE(captures_.back()->ok()) << peer;
        }
    }

    // What arrived on v1, v3, v5 and v7.
    std::vector<std::vector<Frame>> Arrived(std::size_t expected) {
        std::vector<std::vector<Frame>> frames;
        for (auto& capture : captures_) {
            frames.push_back(capture->Drain(0));
        }
        std::size_t total = 0;
        for (const auto& f : frames) {
            total += f.size();
        }
        // Wait only for frames that are due and late, never for absent ones.
        for (std::size_t i = 0; total < expected && i < captures_.size(); ++i) {
            std::vector<Frame> more = captures_[i]->Drain(1);
            total += more.size();
            frames[i].insert(frames[i].end(), more.begin(), more.end());
        }
        return frames;
    }

    // Only the command line: no configuration file sends anywhere else.
    Result Run(std::vector<std::string> args) {
        RunOptions options;
        options.env = {{"WAKEONLAN_CONFIG", config_.path()}};
        args.insert(args.begin(), {"-c", "1"});
        return RunWakeOnLan(args, options);
    }

    NetworkNamespace space_;
    TempFile config_{"# nothing: the command line decides\n", 0600};
    std::vector<std::unique_ptr<FrameCapture>> captures_;
};

TEST_F(Interfaces, BroadcastsOnlyWhereThereIsABroadcastAddress) {
    Result r = Run({kMac});
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.out,
              "Sent 2 packets for 00:11:22:33:44:55 to 10.96.0.255 port 9 on v2, 10.97.0.255 "
              "port 9 on v4.\n");
    EXPECT_EQ(r.err,
              "WakeOnLAN: skipped interface 'v0': 10.95.0.1/32 has no broadcast address\n"
              "WakeOnLAN: skipped interface 'v6': 10.98.0.0/31 has no broadcast address\n");
    auto frames = Arrived(2);
    EXPECT_TRUE(frames[0].empty()) << "v0 broadcast to itself";
    EXPECT_EQ(Destinations(frames[1]), (std::vector<std::string>{"10.96.0.255:9"}));
    EXPECT_EQ(Destinations(frames[2]), (std::vector<std::string>{"10.97.0.255:9"}));
    EXPECT_TRUE(frames[3].empty());
    ASSERT_EQ(frames[1].size(), 1u);
    EXPECT_EQ(frames[1][0].Payload(), wol::MagicPacket(*mac::ParseMac(kMac)));
    // Link-layer broadcast, as a broadcast must be.
    EXPECT_EQ(std::vector<std::uint8_t>(frames[1][0].bytes.begin(), frames[1][0].bytes.begin() + 6),
              std::vector<std::uint8_t>(6, 0xff));

    // -q keeps the notes back; the wake is the same.
    r = Run({"-q", kMac});
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.out + r.err, "");
    Arrived(2);
}

TEST_F(Interfaces, NamedInterfacesAndAddresses) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // standard error, or standard output when the status is 0
        std::vector<std::string> arrived[4];
    };
    const Case cases[] = {
        {{"-I", "v0", kMac},
         2,
         "WakeOnLAN: interface 'v0' has no IPv4 broadcast address (10.95.0.1/32); give an "
         "address with --ip\n",
         {}},
        {{"-I", "v6", kMac},
         2,
         "WakeOnLAN: interface 'v6' has no IPv4 broadcast address (10.98.0.0/31); give an "
         "address with --ip\n",
         {}},
        {{"-I", "v2", kMac},
         0,
         "Sent 1 packet for 00:11:22:33:44:55 to 10.96.0.255 port 9 on v2.\n",
         {{}, {"10.96.0.255:9"}, {}, {}}},
        {{"-I", "v0", "-i", "127.0.0.1", kMac},
         2,
         "WakeOnLAN: 127.0.0.1 is a loopback address: nothing sent through interface 'v0' can "
         "reach it\n",
         {}},
        {{"-I", "v0", "-i", "::1", kMac},
         2,
         "WakeOnLAN: ::1 is a loopback address: nothing sent through interface 'v0' can reach "
         "it\n",
         {}},
        // An address given outright goes through the interface named.
        {{"-I", "v2", "-i", "10.96.0.255", kMac},
         0,
         "Sent 1 packet for 00:11:22:33:44:55 to 10.96.0.255 port 9 on v2.\n",
         {{}, {"10.96.0.255:9"}, {}, {}}},
        {{"-I", "v4", "-i", "255.255.255.255", kMac},
         0,
         "Sent 1 packet for 00:11:22:33:44:55 to 255.255.255.255 port 9 on v4.\n",
         {{}, {}, {"255.255.255.255:9"}, {}}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << Describe(r);
        EXPECT_EQ(c.status == 0 ? r.out : r.err, c.message);
        std::size_t expected = 0;
        for (const auto& a : c.arrived) {
            expected += a.size();
        }
        auto frames = Arrived(expected);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Destinations(frames[i]), c.arrived[i]) << "on v" << 2 * i + 1;
        }
    }
}

TEST_F(Interfaces, RawFramesToTheBroadcastOrTheDevicesOwnMac) {
    const mac::MacAddress device = *mac::ParseMac(kMac);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::uint8_t> destination;
        std::string summary;
    };
    const Case cases[] = {
        {{"--raw", "-I", "v0", kMac},
         std::vector<std::uint8_t>(6, 0xff),
         "Sent 1 packet for 00:11:22:33:44:55 to ff:ff:ff:ff:ff:ff (EtherType 0x0842) on v0.\n"},
        {{"--raw", "--unicast", "-I", "v0", kMac},
         {device.bytes.begin(), device.bytes.end()},
         "Sent 1 packet for 00:11:22:33:44:55 to each device's MAC (EtherType 0x0842) on v0.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << Describe(r);
        EXPECT_EQ(r.out, c.summary);
        auto frames = Arrived(1);
        ASSERT_EQ(frames[0].size(), 1u);
        const Frame& frame = frames[0][0];
        EXPECT_EQ(frame.etherType(), 0x0842);
        EXPECT_EQ(std::vector<std::uint8_t>(frame.bytes.begin(), frame.bytes.begin() + 6),
                  c.destination);
        EXPECT_EQ(frame.Payload(), wol::MagicPacket(device));
    }
    // Several devices: each frame to its own.
    Result r = Run({"--raw", "--unicast", "-I", "v0", kMac, "02:00:00:00:00:07"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    auto frames = Arrived(2);
    ASSERT_EQ(frames[0].size(), 2u);
    EXPECT_EQ(frames[0][1].bytes[5], 0x07);
    EXPECT_EQ(frames[0][0].bytes[5], 0x55);
}

TEST(Destinations, OneOfSeveralFailsAndTheSummaryNamesOnlyTheOthers) {
    NetworkNamespace space;
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    // Two interfaces for -6, neither with a link-local address: v2 with a
    // usable address, v4 with one that stays tentative (its peer is never up,
    // so duplicate address detection never ends) and so can be no source.
    // The peers have no IPv6 at all.
    for (const char* name : {"v2", "v4"}) {
        const std::string peer = name == std::string("v2") ? "v3" : "v5";
        ASSERT_TRUE(space.Ip({"link", "add", name, "type", "veth", "peer", "name", peer}))
            << space.error();
        ASSERT_TRUE(space.Ip({"link", "set", name, "addrgenmode", "none"})) << space.error();
        ASSERT_TRUE(space.Ip({"link", "set", peer, "addrgenmode", "none"})) << space.error();
    }
    ASSERT_TRUE(space.Ip({"-6", "addr", "add", "2001:db8:2::1/64", "dev", "v2", "nodad"}));
    ASSERT_TRUE(space.Ip({"-6", "addr", "add", "2001:db8:4::1/64", "dev", "v4"}));
    for (const char* up : {"v2", "v3", "v4"}) {
        ASSERT_TRUE(space.Ip({"link", "set", up, "up"})) << space.error();
    }
    FrameCapture capture("v3");
    ASSERT_TRUE(capture.ok());
    TempFile config("# nothing\n", 0600);
    RunOptions options;
    options.env = {{"WAKEONLAN_CONFIG", config.path()}};
    Result r = RunWakeOnLan({"-6", "-c", "2", "-d", "0", kMac}, options);
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_EQ(r.out, "Sent 2 packets for 00:11:22:33:44:55 to ff02::1 port 9 on v2.\n");
    // The reason is the kernel's (no route or no source address, by version).
    EXPECT_TRUE(r.err.starts_with("WakeOnLAN: cannot send to ff02::1 port 9 on v4: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(" (2 packets)\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Destinations(capture.Drain(2)),
              (std::vector<std::string>{"[ff02::1]:9", "[ff02::1]:9"}));
}

TEST(Unicast, HostsThatNeverAnswerArpTakeEveryCopyAndHoldUpNoOther) {
    NetworkNamespace space;
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    // v1 is up without an address: no one answers ARP for 10.50.x.x, so
    // each packet waits in the kernel for its neighbour, as for a host that
    // sleeps. Waiting packets fill a socket's send buffer: the copies of
    // many such hosts must still all be queued, and counted.
    ASSERT_TRUE(space.AddPair("v0", "v1", {"10.50.0.254/16"})) << space.error();
    std::string list;
    std::string summary;
    for (int i = 1; i <= 400; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:00:00:%02x:%02x", i >> 8, i & 0xff);
        const std::string address =
            "10.50." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        list += std::string(mac) + " " + address + "\n";
        summary += "Sent 3 packets for " + std::string(mac) + " to " + address + " port 9.\n";
    }
    TempFile file(list);
    TempFile config("# nothing: the list decides\n", 0600);
    RunOptions options;
    options.env = {{"WAKEONLAN_CONFIG", config.path()}};
    Result r = RunWakeOnLan({"-f", file.path()}, options);
    EXPECT_EQ(r.status, 0) << Describe(r).substr(0, 2000);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, summary);
}

TEST(Lookups, AResolverThatNeverAnswersIsGivenUpAfterTwoSeconds) {
    if (const std::string why = woltest::MountNamespaceUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    NetworkNamespace space;
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    // A name server on the namespace's loopback that takes every question
    // and answers none; the command sees it through its own resolv.conf.
    int server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Unbounded, the resolver would try for 2 x 5 s and then report a
    // temporary failure.
    TempFile resolvConf("nameserver 127.0.0.1\noptions timeout:5 attempts:2\n", 0644);
    TempFile config("# nothing\n", 0600);
    RunOptions options;
    options.env = {{"WAKEONLAN_CONFIG", config.path()}};
    options.bindMounts = {{resolvConf.path(), "/etc/resolv.conf"}};
    Result r = RunWakeOnLan({"-n", "-c", "1", "--ip", "silent.example", kMac}, options);
    close(server);
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_EQ(r.err,
              "WakeOnLAN: cannot find the address of 'silent.example': no answer within 2 s\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace
