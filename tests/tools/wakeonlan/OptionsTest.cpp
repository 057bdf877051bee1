// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "wol/Options.h"

namespace {

// Runs argument lists through wol::ParseCommandLine and checks what comes back: either the exact
// error text or the options that were set. The tests go through Parse, which takes the words after
// the program name. It holds them as views of string literals, so a view kept in the result stays
// valid after the vector is gone. Valid command lines are checked for an empty error first and for
// their options after that. Refused ones sit in tables that pair the words with the message
// expected for them.
wol::ParsedCommandLine Parse(std::vector<std::string_view> args) {
    return wol::ParseCommandLine(args);
}

// One command line mixes the accepted spellings: grouped flags (-nv), a value after '=', a value
// attached to a short option (-p7) and a value in the next word. MAC arguments may stand between
// options, and a name such as "nas" is kept as given.
TEST(Options, LongShortGroupedAndAttached) {
    auto p = Parse({"-nv", "--ip=10.0.0.255", "-p7", "-c", "1", "--delay", "0", "-I", "eth0",
                    "aa:bb:cc:dd:ee:ff", "--password-file", "pw", "-f", "-", "nas"});
    // ASSERT rather than EXPECT: after a refusal the options say nothing useful, so the test stops
    // here with the message.
    ASSERT_EQ(p.error, "");
    const auto& o = p.options;
    EXPECT_TRUE(o.dryRun);
    EXPECT_EQ(o.verbosity, wol::Verbosity::Verbose);
    EXPECT_EQ(o.settings.address, "10.0.0.255");
    EXPECT_EQ(o.settings.port, 7);
    EXPECT_EQ(o.settings.count, 1u);
    EXPECT_EQ(o.settings.delayMs, 0u);
    EXPECT_EQ(o.settings.interface, "eth0");
    EXPECT_EQ(o.settings.password->file, "pw");
    // The lone "-" after -f is that option's value; it is neither read as an option nor added to
    // the MACs.
    EXPECT_EQ(o.files, (std::vector<std::string_view>{"-"}));
    EXPECT_EQ(o.macs, (std::vector<std::string_view>{"aa:bb:cc:dd:ee:ff", "nas"}));
    EXPECT_FALSE(o.settings.ipv6.has_value());  // unset: lets the configuration decide
}

// Options before "--" still count, hence Quiet. Each word after it becomes a MAC argument in its
// original order, even "-f" with what would have been its value.
TEST(Options, EndOfOptions) {
    auto p = Parse({"-q", "--", "--ip=1.2.3.4", "-f", "/etc/passwd", "--help"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.macs,
              (std::vector<std::string_view>{"--ip=1.2.3.4", "-f", "/etc/passwd", "--help"}));
    EXPECT_FALSE(p.options.settings.address.has_value());
    EXPECT_FALSE(p.options.help);
    EXPECT_EQ(p.options.verbosity, wol::Verbosity::Quiet);
}

// Help is set even when an unknown option follows -h, and none of these lines needs a MAC address.
// Only the flags are checked here, not the error.
TEST(Options, HelpAndVersion) {
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"-h", "--bogus"}).options.help);
    EXPECT_TRUE(Parse({"-V"}).options.version);
    EXPECT_TRUE(Parse({"--version"}).options.version);
}

TEST(Options, UsageErrors) {
    // The error is compared as a whole, so a change of wording in the parser has to be repeated in
    // this table.
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // Numbers are tried just outside their range (0 and 65536 for a port) and with a leading
    // blank. In "-c -1" the "-1" is the value of -c, not another option. A missing value is
    // reported under the spelling used (-p), a bad one under the long name (--count for -c0). An
    // empty word counts as a value, so "--ip" with "" gets its own message. Text after '=' is left
    // out for an unknown option, and a control byte is shown as \x1b.
    const Case cases[] = {
        {{}, "no MAC address given (see --help)"},
        {{"-v"}, "no MAC address given (see --help)"},
        {{"--bogus", "x"}, "unknown option '--bogus' (see --help)"},
        {{"--bogus=secret", "x"}, "unknown option '--bogus' (see --help)"},
        {{"-x", "m"}, "unknown option '-x' (see --help)"},
        {{"-\x1b", "m"}, "unknown option '-\\x1b' (see --help)"},
        {{"--port"}, "--port needs a value (see --help)"},
        {{"-p"}, "-p needs a value (see --help)"},
        {{"--port=0", "m"}, "--port needs a number from 1 to 65535, not '0'"},
        {{"--port", "65536", "m"}, "--port needs a number from 1 to 65535, not '65536'"},
        {{"--port", " 9", "m"}, "--port needs a number from 1 to 65535, not ' 9'"},
        {{"-c0", "m"}, "--count needs a number from 1 to 100, not '0'"},
        {{"-c", "-1", "m"}, "--count needs a number from 1 to 100, not '-1'"},
        {{"-d", "x", "m"}, "--delay needs a number of milliseconds from 0 to 10000, not 'x'"},
        {{"--ip", "", "m"}, "--ip needs an address or host name"},
        {{"-i", "::", "m"},
         "--ip: '::' is the unspecified address, not a destination (give the "
         "device's address or a broadcast address)"},
        {{"-i", "0.0.0.0", "m"},
         "--ip: '0.0.0.0' is the unspecified address, not a destination (give the "
         "device's address or a broadcast address)"},
        {{"--ip=[::]", "m"},
         "--ip: '[::]' is the unspecified address, not a destination (give the "
         "device's address or a broadcast address)"},
        {{"-I", "a/b", "m"},
         "--interface: 'a/b' is not an interface name (1 to 15 bytes, no '/' and no blanks, "
         "not '.' or '..')"},
        {{"--dry-run=yes", "m"}, "--dry-run takes no value"},
        {{"--raw", "m"}, "--raw needs --interface NAME"},
        {{"--raw", "-I", "lo", "-6", "m"}, "--raw and -6 exclude each other"},
        {{"--raw", "-I", "lo", "--ip", "1.2.3.4", "m"}, "--raw and --ip exclude each other"},
        {{"--unicast", "m"},
         "--unicast needs --raw (a frame to the device's own MAC is a raw frame)"},
        {{"--timeout", "5", "m"}, "--timeout needs --wait HOST[:PORT] or --wait-up"},
        {{"--resend", "5", "m"}, "--resend needs --wait HOST[:PORT] or --wait-up"},
        {{"--wait", "nas", "--wait-up", "m"}, "--wait HOST and --wait-up exclude each other"},
        {{"--name", "nas", "m"}, "--name needs --wait-up"},
        {{"--wait-up", "--name=", "m"}, "--name needs the device's name"},
        {{"--wait-up=nas", "m"}, "--wait-up takes no value"},
        {{"--neighbours", "--wait-up"},
         "--neighbours lists devices and wakes none: of the other options it takes only "
         "--interface, --probe, --format, --dry-run, --verbose and --quiet"},
        {{"--wait", "nas", "--timeout", "0", "m"},
         "--timeout needs a number of seconds from 1 to 86400, not '0'"},
        {{"--wait", "nas", "--resend", "x", "m"},
         "--resend needs a number of seconds from 0 (never) to 86400, not 'x'"},
        {{"--wait", "nas:", "m"}, "--wait needs a port from 1 to 65535 after ':', not 'nas:'"},
        {{"--wait", "nas:0", "m"}, "--wait needs a port from 1 to 65535 after ':', not 'nas:0'"},
        {{"--wait", "[::1]22", "m"}, "--wait needs HOST[:PORT], not '[::1]22'"},
        {{"--wait", "[::1", "m"}, "--wait needs HOST[:PORT], not '[::1'"},
        {{"--wait", "nas;reboot", "m"},
         "--wait needs an IP address or host name, not 'nas;reboot': 'nas;reboot' is not an IP "
         "address or host name"},
        {{"--wait", "256.1.1.1:22", "m"},
         "--wait needs an IP address or host name, not '256.1.1.1:22': '256.1.1.1' is not an "
         "IPv4 address (expected four numbers from 0 to 255 such as 192.168.1.255)"},
        {{"--wait", "", "m"}, "--wait needs an IP address or host name, not ''"},
        {{"--wait", "nas", "--wait", "nas:22", "m"},
         "--wait is given twice: it waits for one host"},
    };
    for (const Case& c : cases) {
        // Names the failing row by its message; the first two rows expect the same text and can't
        // be told apart by it.
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Parse(c.args).error, c.error);
    }
}

TEST(Options, WaitTargets) {
    // The port, timeout and resend columns hold the values after defaults are filled in: 22, 60
    // and 10 where the arguments give none.
    struct Case {
        std::vector<std::string_view> args;
        const char* host;
        std::uint16_t port;
        unsigned timeout;
        unsigned resend;
    };
    // "nas:2222" splits at its colon. An IPv6 address needs brackets to carry a port: "[::1]:8022"
    // gives host ::1 and port 8022, without the brackets, while a zone such as %eth0 stays in the
    // host. A resend of 0 is kept as 0 and not replaced by the default 10.
    const Case cases[] = {
        {{"--wait", "nas"}, "nas", 22, 60, 10},
        {{"--wait=nas:2222", "--timeout", "120", "--resend", "0"}, "nas", 2222, 120, 0},
        {{"--wait", "192.0.2.5:80"}, "192.0.2.5", 80, 60, 10},
        {{"--wait", "[::1]:8022"}, "::1", 8022, 60, 10},
        {{"--wait", "[fe80::1%eth0]"}, "fe80::1%eth0", 22, 60, 10},
        {{"--wait", "2001:db8::5"}, "2001:db8::5", 22, 60, 10},  // no port without brackets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        std::vector<std::string_view> args = c.args;
        // The rows leave out the MAC address; without one the parser would report that none was
        // given instead of filling in the wait.
        args.push_back("aa:bb:cc:dd:ee:ff");
        auto p = Parse(args);
        ASSERT_EQ(p.error, "");
        ASSERT_TRUE(p.options.wait.has_value());
        EXPECT_EQ(p.options.wait->target.host, c.host);
        EXPECT_EQ(p.options.wait->target.port, c.port);
        EXPECT_EQ(p.options.wait->timeoutSeconds, c.timeout);
        EXPECT_EQ(p.options.wait->resendSeconds, c.resend);
    }
    // No --wait leaves the member empty, which is different from a wait with default values.
    EXPECT_FALSE(Parse({"aa:bb:cc:dd:ee:ff"}).options.wait.has_value());
}

// --name may come before --wait-up, so the rule that it needs --wait-up can only be applied once
// the whole line is read.
TEST(Options, WaitUpTakesANameEitherWay) {
    for (const auto& args : {std::vector<std::string_view>{"--wait-up", "--name=NAS", "m"},
                             std::vector<std::string_view>{"--name", "NAS", "--wait-up", "m"}}) {
        auto p = Parse(args);
        ASSERT_EQ(p.error, "");
        ASSERT_TRUE(p.options.wait.has_value());
        EXPECT_TRUE(p.options.waitUp);
        EXPECT_EQ(p.options.name, "NAS");
        // --wait-up fills the same wait member as --wait does, with the same default timeout.
        EXPECT_EQ(p.options.wait->timeoutSeconds, 60u);
    }
    auto p = Parse({"--wait-up", "--timeout=120", "m"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.wait->timeoutSeconds, 120u);
    // Leaving --name out is fine and gives an empty name; only an explicit empty one is refused,
    // as UsageErrors shows.
    EXPECT_EQ(p.options.name, "");
}

TEST(Options, UniquePrefixesOfLongOptions) {
    // Each prefix is long enough to fit one option: "--verb" can't be --version, and "--po" leaves
    // out --password-file and --probe. A value may follow a prefix after '=' or as the next word.
    auto p = Parse({"--verb", "--dry", "--po=7", "--inter", "eth0", "--ipv", "--password-f", "pw",
                    "--coun", "2", "m"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.verbosity, wol::Verbosity::Verbose);
    EXPECT_TRUE(p.options.dryRun);
    EXPECT_EQ(p.options.settings.port, 7);
    EXPECT_EQ(p.options.settings.interface, "eth0");
    EXPECT_EQ(p.options.settings.ipv6, true);
    EXPECT_EQ(p.options.settings.password->file, "pw");
    EXPECT_EQ(p.options.settings.count, 2u);
    // A whole name wins over the longer names it starts: --ip is not --ipv6.
    EXPECT_EQ(Parse({"--ip", "127.0.0.1", "m"}).options.settings.address, "127.0.0.1");

    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // A prefix has to be the start of a name, so "--verbosely" matches nothing. The empty name in
    // "--=x" would start them all, yet it is unknown rather than ambiguous. Once a prefix is
    // resolved, errors give the full name: "--po" is reported as --port.
    const Case cases[] = {
        {{"--p=9", "m"},
         "option '--p' is ambiguous; it could be --port, --password-file or --probe"},
        {{"--i", "x", "m"}, "option '--i' is ambiguous; it could be --ip, --interface or --ipv6"},
        {{"--r", "m"}, "option '--r' is ambiguous; it could be --raw or --resend"},
        {{"--verbosely", "m"}, "unknown option '--verbosely' (see --help)"},
        {{"--=x", "m"}, "unknown option '--' (see --help)"},
        {{"--dry=yes", "m"}, "--dry-run takes no value"},
        {{"--po"}, "--port needs a value (see --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Parse(c.args).error, c.error);
    }
}

TEST(Options, NoPasswordOnTheCommandLineAndNoEcho) {
    // Nor as the start of --password-file: what follows may be the secret.
    for (std::string_view arg : {"--password=hunter2", "--password", "--secureon=hunter2",
                                 "--pass=hunter2", "--passw", "--passwd"}) {
        // The secret follows as a word of its own too, so both ways of passing it are covered.
        // "--passw" is refused here although it starts --password-file, while "--password-f" in
        // the test above is accepted.
        auto p = Parse({arg, "hunter2", "aa:bb:cc:dd:ee:ff"});
        // Only the beginning is fixed; the rest of the message may change as long as the next
        // check holds.
        EXPECT_TRUE(p.error.starts_with("there is no --")) << p.error;
        EXPECT_EQ(p.error.find("hunter2"), std::string::npos) << p.error;
    }
}

}  // namespace
