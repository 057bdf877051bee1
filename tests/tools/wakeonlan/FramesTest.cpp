// SPDX-License-Identifier: GPL-3.0-or-later
// What a packet-socket listener sees of many wakes at once: a wake proxy on
// a veth peer, beyond a bridge or on loopback must get one frame per magic
// packet, never one large frame holding several. In a network namespace of
// the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// More than one message of UDP segmentation would merge; few enough for the
// capture socket's buffer, which on lo also holds the outgoing copies.
constexpr std::size_t kDevices = 40;

mac::MacAddress Nth(std::size_t i) {
    return mac::MacAddress{
        {2, 0, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)}};
}

std::string MacList() {
    std::string list;
    for (std::size_t i = 0; i < kDevices; ++i) {
        list += mac::FormatMac(Nth(i)) + "\n";
    }
    return list;
}

TEST(Frames, OneMagicPacketPerFrameForAPacketSocketListener) {
    NetworkNamespace space;
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    ASSERT_TRUE(space.AddPair("v0", "v1", {"10.97.0.1/24 brd +"})) << space.error();
    // A bridge with a veth port, as for virtual machines: listened to beyond the port.
    ASSERT_TRUE(space.Ip({"link", "add", "br0", "type", "bridge"})) << space.error();
    ASSERT_TRUE(space.AddPair("v2", "v3", {})) << space.error();
    ASSERT_TRUE(space.Ip({"link", "set", "v2", "master", "br0"})) << space.error();
    ASSERT_TRUE(space.Ip({"addr", "add", "10.98.0.1/24", "brd", "+", "dev", "br0"}))
        << space.error();
    ASSERT_TRUE(space.Ip({"link", "set", "br0", "up"})) << space.error();
    // The unicast address needs no answer to ARP, which v1 would not give.
    ASSERT_TRUE(space.Ip({"neigh", "add", "10.97.0.2", "lladdr", "02:00:00:00:99:99", "dev", "v0"}))
        << space.error();
    const TempFile config("# nothing: the command line decides\n", 0600);
    const TempFile list(MacList(), 0600, "macs");
    struct Case {
        const char* listener;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"v1", {"-I", "v0"}},           // broadcast, seen on the veth peer
        {"v1", {"--ip", "10.97.0.2"}},  // unicast to the peer's subnet
        {"lo", {"--ip", "127.0.0.1"}},  // loopback, seen as it comes back in
        {"v1", {"--raw", "-I", "v0"}},  // Ethernet frames of type 0x0842
        {"v3", {"-I", "br0"}},          // broadcast through a bridge and its port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listener) + " " + c.args.front());
        FrameCapture capture(c.listener);
        ASSERT_TRUE(capture.ok());
        std::vector<std::string> args = {"-c", "1", "-q", "-f", list.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunOptions options;
        options.env = {{"WAKEONLAN_CONFIG", config.path()}};
        const Result r = RunWakeOnLan(args, options);
        ASSERT_EQ(r.status, 0) << Describe(r);
        const std::vector<Frame> frames = capture.Drain(kDevices);
        ASSERT_EQ(frames.size(), kDevices);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i].Payload(), wol::MagicPacket(Nth(i)))
                << "frame " << i << " of " << frames[i].bytes.size() << " bytes";
        }
    }
}

}  // namespace
