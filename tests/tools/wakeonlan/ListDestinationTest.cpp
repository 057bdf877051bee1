// SPDX-License-Identifier: GPL-3.0-or-later
// The real WakeOnLAN binary on list lines that name where to send: every
// line's packet goes to the address, host and port it gives, or the line is
// refused at its FILE:LINE; nothing given is ever read as a label and sent to
// the default instead. Host names come from an /etc/hosts of the command's
// own (a private mount namespace), whose resolv.conf points at the loopback,
// so no look-up leaves the machine. Every packet goes to 127.0.0.1 or ::1.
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
using Packets = std::vector<Bytes>;

const Bytes kA = Magic("00:11:22:33:44:55");
const Bytes kB = Magic("00:11:22:33:44:66");
const Bytes kNas = Magic("aa:bb:cc:dd:ee:ff");

// Replaces every "{NAME}" in `text` by its value.
std::string FillIn(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const std::string mark = "{" + name + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

TEST(ListDestinations, EveryLineGoesWhereItSaysOrIsRefused) {
    if (const std::string why = woltest::MountNamespaceUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const bool ipv6 = woltest::HaveIpv6Loopback();
    UdpListener four;
    UdpListener fallback;  // the configuration's address and port: lines without their own
    ASSERT_TRUE(four.ok() && fallback.ok());
    std::optional<UdpListener> six;
    if (ipv6) {
        six.emplace(true);
        ASSERT_TRUE(six->ok());
    }
    const std::vector<std::pair<std::string, std::string>> ports = {
        {"P4", four.portText()}, {"P6", ipv6 ? six->portText() : "9"}};
    TempFile config(
        "address = 127.0.0.1\nport = " + fallback.portText() + "\ncount = 1\ndelay = 0\n", 0600);
    TempFile hosts("127.0.0.1 localhost\n127.0.0.1 nas.test nas\n::1 six.test\n", 0644);
    TempFile resolvConf("nameserver 127.0.0.1\noptions timeout:1 attempts:1\n", 0644);

    struct Case {
        const char* label = "";
        std::string list{};
        std::vector<std::string> extra{};  // more arguments
        Packets toFour{}, toSix{}, toFallback{};
        int status = 0;
        std::vector<std::string> err{};  // each a line of standard error, after "WakeOnLAN: "
        std::string out{};               // a text standard output holds
        bool needsIpv6 = false;
    };
    const std::vector<Case> cases = {
        {.label = "host name and port",
         .list = "00:11:22:33:44:55 nas.test {P4}\n",
         .toFour = {kA}},
        {.label = "short host name and port",
         .list = "00:11:22:33:44:55 nas {P4}\n",
         .toFour = {kA}},
        {.label = "host:port", .list = "00:11:22:33:44:55 nas.test:{P4}\n", .toFour = {kA}},
        {.label = "ipv4:port", .list = "00:11:22:33:44:55 127.0.0.1:{P4}\n", .toFour = {kA}},
        {.label = "[ipv6]:port",
         .list = "00:11:22:33:44:55 [::1]:{P6}\n",
         .toSix = {kA},
         .needsIpv6 = true},
        {.label = "ipv6-only host and port",
         .list = "00:11:22:33:44:55 six.test {P6}\n",
         .toSix = {kA},
         .needsIpv6 = true},
        {.label = "one host for many lines",
         .list = "00:11:22:33:44:55 nas.test {P4}\n00:11:22:33:44:66 nas.test:{P4}\n"
                 "aa:bb:cc:dd:ee:ff nas {P4}\n",
         .toFour = {kA, kB, kNas}},
        {.label = "a label stays a label",
         .list = "00:11:22:33:44:55 living room\n",
         .toFallback = {kA}},
        {.label = "refused: prefix length",
         .list = "00:11:22:33:44:66\n00:11:22:33:44:55 127.0.0.1/8\n",
         .toFallback = {kB},
         .status = 2,
         .err = {"{LIST}:2: '127.0.0.1/8' is not an IP address or host name"}},
        {.label = "refused: comma",
         .list = "00:11:22:33:44:55 127.0.0.1,{P4}\n",
         .status = 2,
         .err = {"{LIST}:1: '127.0.0.1,{P4}' is not an IP address or host name"}},
        {.label = "refused: number in another base",
         .list = "00:11:22:33:44:55 0x7f.1 {P4}\n",
         .status = 2,
         .err = {"{LIST}:1: '0x7f.1' is not an IPv4 address (expected four numbers from 0 to "
                 "255 such as 192.168.1.255)"}},
        {.label = "refused: two MAC addresses",
         .list = "00:11:22:33:44:55 00:11:22:33:44:66\n00:11:22:33:44:55 deadbeef0001\n",
         .status = 2,
         .err = {"{LIST}:1: two MAC addresses on one line, '00:11:22:33:44:55' and "
                 "'00:11:22:33:44:66' (one device a line)",
                 "{LIST}:2: two MAC addresses on one line, '00:11:22:33:44:55' and "
                 "'deadbeef0001' (one device a line)"}},
        // The resolver is asked (nothing answers on the loopback): a temporary failure.
        {.label = "a name that is not there",
         .list = "00:11:22:33:44:55 nosuch.test {P4}\n",
         .status = 1,
         .err = {"cannot find the address of 'nosuch.test': Temporary failure in name "
                 "resolution for 00:11:22:33:44:55"}},
        // Dorvale's line without the blank after the bar loses no character.
        {.label = "Dorvale line without the blank",
         .list = "NAS|aa:bb:cc:dd:ee:ff\n",
         .toFallback = {kNas}},
        // A device given twice for one destination is woken once; for two, once for each.
        {.label = "the same device twice",
         .list = "00:11:22:33:44:55\n00:11:22:33:44:55\n00:11:22:33:44:55 127.0.0.1:{P4}\n"
                 "00-11-22-33-44-55 127.0.0.1 {P4}\n",
         .extra = {"-v", "00:11:22:33:44:55"},
         .toFour = {kA},
         .toFallback = {kA},
         .out = "00:11:22:33:44:55 was given more than once: woken once\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsIpv6 && !ipv6) {
            continue;
        }
        TempFile list(FillIn(c.list, ports), 0644, "list");
        RunOptions options;
        options.env = {{"WAKEONLAN_CONFIG", config.path()}};
        options.bindMounts = {{hosts.path(), "/etc/hosts"},
                              {resolvConf.path(), "/etc/resolv.conf"}};
        std::vector<std::string> args = {"-f", list.path()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Result r = RunWakeOnLan(args, options);
        EXPECT_EQ(r.status, c.status) << Describe(r);
        std::string err;
        for (const std::string& line : c.err) {
            err += "WakeOnLAN: " + FillIn(line, {{"LIST", list.path()}, ports.front()}) + "\n";
        }
        EXPECT_EQ(r.err, err) << Describe(r);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << Describe(r);
        EXPECT_EQ(four.Drain(), c.toFour);
        if (ipv6) {
            EXPECT_EQ(six->Drain(), c.toSix);
        }
        EXPECT_EQ(fallback.Drain(), c.toFallback);
    }
}

}  // namespace
