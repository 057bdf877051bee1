// SPDX-License-Identifier: GPL-3.0-or-later
// Names looked up in /etc/ethers as etherwake finds them: UTF-8 names and long ones, up to the
// line limit. The command sees an /etc/ethers of the test's own (an overlay on /etc in a private
// mount namespace); every packet goes to a listener on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Process.h"

namespace {

using woltest::Describe;
using woltest::Magic;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;
using woltest::UdpListener;
using Bytes = std::vector<std::uint8_t>;

TEST(EthersNames, Utf8AndLongNamesAreFound) {
    if (const std::string why = woltest::MountNamespaceUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // A line holds at most 4096 bytes: the MAC, a blank and a name of 4078.
    const std::string longName(4078, 'n');
    TempFile ethers(
        "02:00:00:00:00:01 k\xc3\xbc"
        "che\n"
        "02:00:00:00:00:02 \xe5\x8f\xb0\xe6\x89\x80.lan\n"
        "02:00:00:00:00:03 " +
            longName +
            "\n"
            "02:00:00:00:00:04 plain\n",
        0644, "ethers");
    TempFile config("address = 127.0.0.1\nport = " + listener.portText() + "\ncount = 1\n", 0600);
    RunOptions options;
    options.env = {{"WAKEONLAN_CONFIG", config.path()}};
    options.etcOverlay = ethers.folder();
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::vector<Bytes> packets;
        int status = 0;
        std::string err{};
    };
    const std::vector<Case> cases = {
        {"UTF-8 names",
         {"k\xc3\xbc"
          "che",
          "\xe5\x8f\xb0\xe6\x89\x80.lan"},
         {Magic("02:00:00:00:00:01"), Magic("02:00:00:00:00:02")}},
        {"a long name", {longName}, {Magic("02:00:00:00:00:03")}},
        {"ASCII names as before", {"plain"}, {Magic("02:00:00:00:00:04")}},
        {"a UTF-8 name that is not there",
         {"k\xc3\xb6nig"},
         {},
         2,
         "WakeOnLAN: 'k\\xc3\\xb6nig' is neither a MAC address (expected aa:bb:cc:dd:ee:ff, "
         "aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or aabbccddeeff) nor a name in /etc/ethers\n"},
        {"punctuation is no name: nothing is looked up",
         {"$(reboot)"},
         {},
         2,
         "WakeOnLAN: '$(reboot)' is not a MAC address (expected aa:bb:cc:dd:ee:ff, "
         "aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or aabbccddeeff)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result r = RunWakeOnLan(c.args, options);
        EXPECT_EQ(r.status, c.status) << Describe(r);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(listener.Drain(), c.packets);
    }
    // The same names in a list file.
    TempFile list(
        "k\xc3\xbc"
        "che\n" +
            longName + "\n",
        0644, "list");
    const Result r = RunWakeOnLan({"-f", list.path()}, options);
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(listener.Drain(),
              (std::vector<Bytes>{Magic("02:00:00:00:00:01"), Magic("02:00:00:00:00:03")}));
}

}  // namespace
