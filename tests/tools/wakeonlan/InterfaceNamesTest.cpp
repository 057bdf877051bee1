// SPDX-License-Identifier: GPL-3.0-or-later
// Interface names as the kernel takes them (UTF-8, other bytes, control
// bytes), used by -I and shown escaped; and an address scoped to one
// interface while -I names another. In a network namespace of the test's
// own: nothing leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Namespace.h"
#include "Process.h"

namespace {

using woltest::Describe;
using woltest::Frame;
using woltest::FrameCapture;
using woltest::NetworkNamespace;
using woltest::Printable;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;

constexpr const char* kMac = "00:11:22:33:44:55";

Result RunAlone(std::vector<std::string> args) {
    TempFile config("# nothing: the command line decides\n", 0600);
    RunOptions options;
    options.env = {{"WAKEONLAN_CONFIG", config.path()}};
    return RunWakeOnLan(args, options);
}

TEST(InterfaceNames, AnyNameTheKernelTakesIsUsedAndShownEscaped) {
    NetworkNamespace space;
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    struct Case {
        std::string name;
        std::string shown;  // as the messages write it
    };
    const std::vector<Case> cases = {
        {"v\xc3\xa4", "v\\xc3\\xa4"},            // UTF-8
        {"\xff\xfe", "\\xff\\xfe"},              // no UTF-8 at all
        {"v\x01", "v\\x01"},                     // a control byte
        {"fifteen-bytes-x", "fifteen-bytes-x"},  // the longest
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.shown);
        const std::string peer = "p" + std::to_string(i);
        const std::string subnet = "10.9" + std::to_string(i) + ".0.";
        ASSERT_TRUE(space.AddPair(c.name, peer, {subnet + "1/24"})) << space.error();
        FrameCapture capture(peer);
        ASSERT_TRUE(capture.ok());
        const Result r = RunAlone({"-c", "1", "-v", "-I", c.name, kMac});
        EXPECT_EQ(r.status, 0) << Describe(r);
        EXPECT_EQ(r.out, "sent 00:11:22:33:44:55 to " + subnet + "255 port 9 on " + c.shown +
                             ", copy 1 of 1\n");
        EXPECT_TRUE(Printable(r.out)) << r.out;
        const std::vector<Frame> frames = capture.Drain(1);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].udpDestination, subnet + "255:9");
    }
    // A name that is not there is named escaped.
    const Result missing = RunAlone({"-c", "1", "-I", "w\xc3\xa4", kMac});
    EXPECT_EQ(missing.status, 1) << Describe(missing);
    EXPECT_EQ(missing.err, "WakeOnLAN: there is no interface 'w\\xc3\\xa4'\n");
}

TEST(InterfaceNames, AnAddressScopedToAnotherInterfaceIsAContradiction) {
    NetworkNamespace space;
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    ASSERT_TRUE(space.AddPair("v0", "v1", {"10.96.0.1/24"})) << space.error();
    // An address ready at once (no duplicate detection), to send from.
    ASSERT_TRUE(space.Ip({"-6", "addr", "add", "2001:db8:2::1/64", "dev", "v0", "nodad"}));
    FrameCapture capture("v1");
    ASSERT_TRUE(capture.ok());
    struct Case {
        std::string address;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"fe80::1%lo", 2,
         "WakeOnLAN: the address fe80::1 is scoped to interface 'lo', but the interface 'v0' was "
         "asked for: give the one or the other\n"},
        {"[fe80::1%1]", 2,
         "WakeOnLAN: the address fe80::1 is scoped to interface 'lo', but the interface 'v0' was "
         "asked for: give the one or the other\n"},
        {"ff02::1%lo", 2,
         "WakeOnLAN: the address ff02::1 is scoped to interface 'lo', but the interface 'v0' was "
         "asked for: give the one or the other\n"},
        // The same interface twice is no contradiction.
        {"ff02::1%v0", 0, ""},
        {"ff02::1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const Result r = RunAlone({"-c", "1", "-q", "-i", c.address, "-I", "v0", kMac});
        EXPECT_EQ(r.status, c.status) << Describe(r);
        EXPECT_EQ(r.err, c.err);
        const std::vector<Frame> frames = capture.Drain(c.status == 0 ? 1 : 0);
        EXPECT_EQ(frames.size(), c.status == 0 ? 1u : 0u);
    }
}

}  // namespace
