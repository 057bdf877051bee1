// SPDX-License-Identifier: GPL-3.0-or-later
// What is given or happens more than once is done or told once: a MAC given
// twice for one destination, a host name on many lines, the same send failure
// in every round of --resend.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Namespace.h"
#include "Process.h"
#include "wol/FailureLog.h"
#include "wol/Repeats.h"
#include "wol/Resolve.h"

namespace {

using woltest::Describe;
using woltest::NetworkNamespace;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;

std::vector<std::string> Formatted(const std::vector<mac::MacAddress>& macs) {
    std::vector<std::string> out;
    for (const mac::MacAddress& mac : macs) {
        out.push_back(mac::FormatMac(mac));
    }
    return out;
}

std::vector<mac::MacAddress> Macs(const std::vector<std::string>& texts) {
    std::vector<mac::MacAddress> out;
    for (const std::string& text : texts) {
        out.push_back(*mac::ParseMac(text));
    }
    return out;
}

TEST(Repeats, TheFirstOfEachMacIsKeptInItsPlace) {
    struct Case {
        const char* label;
        std::vector<std::string> given, kept, repeated;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, {}},
        {"one", {"0:0:0:0:0:1"}, {"00:00:00:00:00:01"}, {}},
        {"all different",
         {"0:0:0:0:0:1", "0:0:0:0:0:2"},
         {"00:00:00:00:00:01", "00:00:00:00:00:02"},
         {}},
        {"twice in a row",
         {"0:0:0:0:0:1", "0:0:0:0:0:1"},
         {"00:00:00:00:00:01"},
         {"00:00:00:00:00:01"}},
        {"three times, apart",
         {"0:0:0:0:0:2", "0:0:0:0:0:1", "0:0:0:0:0:2", "0:0:0:0:0:3", "0:0:0:0:0:2"},
         {"00:00:00:00:00:02", "00:00:00:00:00:01", "00:00:00:00:00:03"},
         {"00:00:00:00:00:02"}},
        {"told in the order of the first repeat",
         {"0:0:0:0:0:1", "0:0:0:0:0:2", "0:0:0:0:0:2", "0:0:0:0:0:1"},
         {"00:00:00:00:00:01", "00:00:00:00:00:02"},
         {"00:00:00:00:00:02", "00:00:00:00:00:01"}},
        {"zero and all ones are MACs too",
         {"0:0:0:0:0:0", "ff:ff:ff:ff:ff:ff", "0:0:0:0:0:0"},
         {"00:00:00:00:00:00", "ff:ff:ff:ff:ff:ff"},
         {"00:00:00:00:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<mac::MacAddress> macs = Macs(c.given);
        EXPECT_EQ(Formatted(wol::RemoveRepeats(macs)), c.repeated);
        EXPECT_EQ(Formatted(macs), c.kept);
    }
    // Many, each twice: every first one kept, in order.
    std::vector<mac::MacAddress> many;
    for (std::uint32_t i = 0; i < 200000; ++i) {
        const std::uint32_t n = i % 100000;
        many.push_back(
            mac::MacAddress{{2, 0, 0, static_cast<std::uint8_t>(n >> 16),
                             static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}});
    }
    const std::vector<mac::MacAddress> firstHalf(many.begin(), many.begin() + 100000);
    EXPECT_EQ(wol::RemoveRepeats(many).size(), 100000u);
    EXPECT_EQ(many, firstHalf);
    // Many different ones and a single repeat: none but the repeat is taken out.
    std::vector<mac::MacAddress> distinct;
    for (std::uint32_t n = 0; n < 500000; ++n) {
        distinct.push_back(
            mac::MacAddress{{2, 0, 0, static_cast<std::uint8_t>(n >> 16),
                             static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}});
    }
    const std::vector<mac::MacAddress> allOnce = distinct;
    distinct.push_back(distinct[4711]);
    EXPECT_EQ(Formatted(wol::RemoveRepeats(distinct)),
              (std::vector<std::string>{"02:00:00:00:12:67"}));
    EXPECT_EQ(distinct, allOnce);
}

TEST(Repeats, AFailureIsToldOnceUntilItChanges) {
    const wol::SendFailure unreachable{"10.0.0.255 port 9", ENETUNREACH, 3, ""};
    const wol::SendFailure denied{"10.0.0.255 port 9", EACCES, 3, ""};
    const wol::SendFailure elsewhere{"10.1.0.255 port 9", ENETUNREACH, 3, ""};
    const wol::SendFailure hinted{"10.0.0.255 port 9", ENETUNREACH, 3, "a hint"};
    // Rounds of failures, and which of each round are told.
    struct Round {
        std::vector<wol::SendFailure> failures;
        std::vector<bool> told;
    };
    const std::vector<Round> rounds = {
        {{unreachable, elsewhere}, {true, true}},
        {{unreachable, elsewhere}, {false, false}},  // the same again: quiet
        {{unreachable}, {false}},
        {{elsewhere}, {true}},  // it went through in the round before: told anew
        {{denied}, {true}},     // another reason
        {{denied, denied}, {false, false}},
        {{hinted}, {true}},  // another hint
        {{hinted}, {false}},
    };
    wol::FailureLog log;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        SCOPED_TRACE("round " + std::to_string(r + 1));
        std::vector<bool> told;
        for (const wol::SendFailure& failure : rounds[r].failures) {
            told.push_back(log.tell(failure));
        }
        EXPECT_EQ(told, rounds[r].told);
        log.endRound();
    }
}

TEST(Repeats, AHostNameIsLookedUpOnce) {
    std::vector<std::pair<std::string, bool>> asked;
    const wol::HostLookup once = wol::OncePerName([&](const std::string& host, bool ipv6Only) {
        asked.emplace_back(host, ipv6Only);
        wol::HostAddresses found;
        found.outcome = host == "late" ? wol::HostAddresses::Outcome::TimedOut
                                       : wol::HostAddresses::Outcome::Found;
        return found;
    });
    for (const char* host : {"nas", "late", "nas", "late", "pc", "nas"}) {
        once(host, false);
    }
    once("nas", true);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{
                         {"nas", false}, {"late", false}, {"pc", false}, {"nas", true}}));
    EXPECT_EQ(once("late", false).outcome, wol::HostAddresses::Outcome::TimedOut);
}

TEST(Repeats, HostNamesAreAskedTogether) {
    // Each look-up waits until all three are under way: asked one after the other, the first
    // would wait in vain.
    std::mutex lock;
    std::condition_variable arrived;
    std::size_t inside = 0;
    std::vector<std::string> asked;
    bool allTogether = true;
    const wol::HostLookup once = wol::OncePerName([&](const std::string& host, bool) {
        std::unique_lock<std::mutex> held(lock);
        asked.push_back(host);
        ++inside;
        arrived.notify_all();
        allTogether = arrived.wait_for(held, std::chrono::seconds(20), [&] {
            return inside >= 3;
        }) && allTogether;
        return wol::HostAddresses{};
    });
    wol::AskTogether(once, {{"nas", false}, {"pc", false}, {"nas", false}, {"tv", false}});
    EXPECT_TRUE(allTogether);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"nas", "pc", "tv"}));
    once("pc", false);  // answered from what was found
    EXPECT_EQ(asked.size(), 3u);
}

TEST(Repeats, ASendFailureIsToldOnceWhileTheWakeIsSentAgain) {
    NetworkNamespace space;  // only lo: nothing routes to 10.99.0.255
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    TempFile config("# nothing: the command line decides\n", 0600);
    RunOptions options;
    options.env = {{"WAKEONLAN_CONFIG", config.path()}};
    // One destination that takes the wake, so that the command waits, and one that cannot.
    TempFile list("00:11:22:33:44:55 127.0.0.1 9\n00:11:22:33:44:55 10.99.0.255 9\n", 0644);
    // Nothing listens on port 1 of the loopback: the wait runs to its end, three rounds.
    const Result r = RunWakeOnLan(
        {"-c", "1", "-f", list.path(), "--wait", "127.0.0.1:1", "--timeout", "3", "--resend", "1"},
        options);
    EXPECT_EQ(r.status, 3) << Describe(r);
    std::size_t told = 0;
    for (std::size_t at = r.err.find("cannot send to 10.99.0.255"); at != std::string::npos;
         at = r.err.find("cannot send to 10.99.0.255", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 1u) << Describe(r);
}

}  // namespace
