// SPDX-License-Identifier: GPL-3.0-or-later
// From address texts to targets, with made-up look-ups: no resolver and no
// network is involved.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "wol/ExitStatus.h"
#include "wol/Resolve.h"

namespace {

using wol::HostAddresses;
using Outcome = wol::HostAddresses::Outcome;

// The text has to be a valid dotted address, as the result of inet_pton is not looked at. The port
// stays 0.
sockaddr_in V4(const char* text) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, text, &a.sin_addr);
    return a;
}

// Port and scope stay 0, so an address built here names no interface.
sockaddr_in6 V6(const char* text) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &a.sin6_addr);
    return a;
}

// The target's address as inet_ntop writes it. That is the shortened form, so an expected IPv6
// result has to be written that way too, as in "2001:db8::1". Port and scope do not show, and the
// buffer has room for either family.
std::string Shown(const wol::Target& target) {
    char text[INET6_ADDRSTRLEN] = {};
    if (target.addressIsIpv6) {
        inet_ntop(AF_INET6, &target.address6.sin6_addr, text, sizeof text);
    } else {
        inet_ntop(AF_INET, &target.address4.sin_addr, text, sizeof text);
    }
    return text;
}

TEST(Resolve, AddressesAndNames) {
    // The look-up's answers by name; any other name is not asked for.
    auto lookUp = [](const std::string& host, bool ipv6Only) {
        // The outcome starts as Found and only the failing names change it. "empty" relies on
        // this: its branch does nothing, so the answer is Found with neither address, which
        // ResolveAddress has to report as an error of its own.
        HostAddresses a;
        a.outcome = Outcome::Found;
        if (host == "both") {
            a.ipv4 = V4("192.0.2.7");
            a.ipv6 = V6("2001:db8::7");
        } else if (host == "six") {
            a.ipv6 = V6("2001:db8::6");
        } else if (host == "none") {
            a.outcome = Outcome::NoSuchName;
            a.reason = "Name or service not known";
        } else if (host == "broken") {
            a.outcome = Outcome::Failed;
            a.reason = "Temporary failure in name resolution";
        } else if (host == "slow") {
            // No reason is given here, so the "no answer within 2 s" of the expected message has
            // to come from ResolveAddress.
            a.outcome = Outcome::TimedOut;
        } else if (host == "empty") {
        } else {
            ADD_FAILURE() << "looked up " << host << (ipv6Only ? " (IPv6)" : "");
        }
        return a;
    };
    struct Case {
        const char* text;
        bool ipv6Only;
        int status;
        const char* result;  // the address, or the message
    };
    // The status separates two kinds of failure. A text that is wrong in itself, or a name the
    // resolver says does not exist ("none"), is kExitUsage; a look-up that broke, timed out or
    // gave no address, and a scope without an interface, are kExitSendFailed.
    const Case cases[] = {
        {"192.0.2.1", false, wol::kExitOk, "192.0.2.1"},
        {" 192.0.2.1 ", false, wol::kExitOk, "192.0.2.1"},
        {"::1", false, wol::kExitOk, "::1"},
        {"[2001:db8::1]", true, wol::kExitOk, "2001:db8::1"},
        {"192.0.2.1", true, wol::kExitUsage,
         "-6 (ipv6) was given, but '192.0.2.1' is an IPv4 address"},
        {"fe80::1%no-such-if0", false, wol::kExitSendFailed,
         "there is no interface 'no-such-if0' for the scope of 'fe80::1%no-such-if0'"},
        {"host;reboot", false, wol::kExitUsage, "'host;reboot' is not an IP address or host name"},
        // Numbers are never taken for names: no look-up goes out for them.
        {"1.2.3.4.5", false, wol::kExitUsage,
         "'1.2.3.4.5' is not an IPv4 address (expected four numbers from 0 to 255 such as "
         "192.168.1.255)"},
        {"both", false, wol::kExitOk, "192.0.2.7"},  // IPv4 preferred
        {"both", true, wol::kExitOk, "2001:db8::7"},
        {"six", false, wol::kExitOk, "2001:db8::6"},
        {"none", false, wol::kExitUsage,
         "cannot find the address of 'none': Name or service not known"},
        {"broken", false, wol::kExitSendFailed,
         "cannot find the address of 'broken': Temporary failure in name resolution"},
        {"slow", false, wol::kExitSendFailed,
         "cannot find the address of 'slow': no answer within 2 s"},
        {"empty", false, wol::kExitSendFailed, "cannot find an IP address for 'empty'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new target for each row, so that an address left by an earlier row cannot pass for
        // this one's.
        wol::Target target;
        const wol::Resolution r = wol::ResolveAddress(c.text, c.ipv6Only, lookUp, target);
        EXPECT_EQ(r.status, c.status);
        // The target is looked at only after a success; for a failed row just the status and the
        // message count.
        if (c.status == wol::kExitOk) {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(target.mode, wol::Mode::Address);
            EXPECT_EQ(Shown(target), c.result);
        } else {
            EXPECT_EQ(r.error, c.result);
        }
    }
}

TEST(Resolve, TargetsOfTheSettings) {
    // The addresses in this table are all numeric, so any look-up is a failure. The empty answer
    // only lets the test run on.
    auto noLookUp = [](const std::string& host, bool) {
        ADD_FAILURE() << "looked up " << host;
        return HostAddresses{};
    };
    struct Case {
        const char* label;
        wol::Resolved settings;
        wol::Mode mode;
        const char* error;
    };
    // Applies the change to a default Resolved, so that a row names only the settings that matter
    // to it.
    auto with = [](auto change) {
        wol::Resolved r;
        change(r);
        return r;
    };
    // Without an address the flags choose the mode: none gives Broadcast, ipv6 gives AllNodes, raw
    // gives Raw. An address gives Address without ipv6 being set, even for "fe80::1".
    const Case cases[] = {
        {"the default", {}, wol::Mode::Broadcast, ""},
        {"ipv6", with([](wol::Resolved& r) { r.ipv6 = true; }), wol::Mode::AllNodes, ""},
        {"raw, unicast", with([](wol::Resolved& r) {
             r.raw = true;
             r.unicast = true;
             r.interface = "eth0";
         }),
         wol::Mode::Raw, ""},
        {"an address", with([](wol::Resolved& r) { r.address = "192.0.2.9"; }), wol::Mode::Address,
         ""},
        {"link-local without a scope", with([](wol::Resolved& r) { r.address = "fe80::1"; }),
         wol::Mode::Address,
         "'fe80::1' is a link-local address: name its interface with --interface NAME or "
         "ADDRESS%NAME"},
        {"link-local through an interface", with([](wol::Resolved& r) {
             r.address = "fe80::1";
             r.interface = "eth0";
         }),
         wol::Mode::Address, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        wol::Target target;
        const wol::Resolution r = wol::TargetFor(c.settings, noLookUp, target);
        EXPECT_EQ(r.error, c.error);
        // Checked in the failing row as well: "fe80::1" without an interface is an error, yet its
        // mode is still expected to be Address.
        EXPECT_EQ(target.mode, c.mode);
        EXPECT_EQ(target.interface, c.settings.interface);
        EXPECT_EQ(target.unicast, c.settings.unicast);
        EXPECT_EQ(target.port, c.settings.port);
    }
}

// The one test here that asks the machine's real resolver, so its result depends on how that
// machine is set up.
TEST(Resolve, TheSystemLookUpFindsLocalhost) {
    HostAddresses found = wol::LookUpHost("localhost", false);
    ASSERT_EQ(found.outcome, Outcome::Found) << found.reason;
    // Either family will do, since a machine may give localhost an IPv4 address, an IPv6 address
    // or both.
    ASSERT_TRUE(found.ipv4 || found.ipv6);
}

}  // namespace
