/*
 * Checks how the arguments become options or a one-line error, without reading a file or sending
 * anything. Each test passes its arguments through Parse() and looks at the result, where an empty
 * error means that the command line was accepted. Settings that were not given stay unset, so that
 * lower layers can still supply them. The error texts are compared as users see them, including
 * what they must not repeat.
 */
#include <gtest/gtest.h>

#include "wol/Options.h"

namespace {

// The vector is gone after the return, but its views point at string literals, so views kept in
// the result, such as macs and files, stay valid.
wol::ParsedCommandLine Parse(std::vector<std::string_view> args) {
    return wol::ParseCommandLine(args);
}

TEST(Options, LongShortGroupedAndAttached) {
    // Mixes the ways to write an option: "-nv" is two flags, "-p7" has its value attached, and
    // "--ip=" and "--delay 0" are the two long forms. The lone "-" is the value of -f, not a
    // device.
    auto p = Parse({"-nv", "--ip=10.0.0.255", "-p7", "-c", "1", "--delay", "0", "-I", "eth0",
                    "aa:bb:cc:dd:ee:ff", "--password-file", "pw", "-f", "-", "nas"});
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
    EXPECT_EQ(o.files, (std::vector<std::string_view>{"-"}));
    // Devices may stand between options and keep their order; the values of options are not among
    // them.
    EXPECT_EQ(o.macs, (std::vector<std::string_view>{"aa:bb:cc:dd:ee:ff", "nas"}));
    EXPECT_FALSE(o.settings.ipv6.has_value());  // unset: lets the configuration decide
}

// After "--" every argument is a device text, even one that looks like an option. So "-f" takes no
// value, and neither the address nor help gets set, while the "-q" before it still counts.
TEST(Options, EndOfOptions) {
    auto p = Parse({"-q", "--", "--ip=1.2.3.4", "-f", "/etc/passwd", "--help"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.macs,
              (std::vector<std::string_view>{"--ip=1.2.3.4", "-f", "/etc/passwd", "--help"}));
    EXPECT_FALSE(p.options.settings.address.has_value());
    EXPECT_FALSE(p.options.help);
    EXPECT_EQ(p.options.verbosity, wol::Verbosity::Quiet);
}

TEST(Options, HelpAndVersion) {
    EXPECT_TRUE(Parse({"--help"}).options.help);
    // Help is still set when an unknown option follows it.
    EXPECT_TRUE(Parse({"-h", "--bogus"}).options.help);
    EXPECT_TRUE(Parse({"-V"}).options.version);
    EXPECT_TRUE(Parse({"--version"}).options.version);
}

TEST(Options, UsageErrors) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // A missing value is reported under the option as typed, "-p", but a bad number under the long
    // name: "-c0" gives "--count". For "--bogus=secret" the message ends before the '=', so the
    // value is not shown. The numbers 0 and 65536 lie just outside the range of a port.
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
        {{"--dry-run=yes", "m"}, "--dry-run takes no value"},
        {{"--raw", "m"}, "--raw needs --interface NAME"},
        {{"--raw", "-I", "lo", "-6", "m"}, "--raw and -6 exclude each other"},
        {{"--raw", "-I", "lo", "--ip", "1.2.3.4", "m"}, "--raw and --ip exclude each other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Parse(c.args).error, c.error);
    }
}

// The word is passed both attached to the option and as an argument of its own, so a message that
// repeated either one would be caught.
TEST(Options, NoPasswordOnTheCommandLineAndNoEcho) {
    for (std::string_view arg : {"--password=hunter2", "--password", "--secureon=hunter2"}) {
        auto p = Parse({arg, "hunter2", "aa:bb:cc:dd:ee:ff"});
        // Only the start is compared, because the option name that follows differs between the
        // spellings.
        EXPECT_TRUE(p.error.starts_with("there is no --")) << p.error;
        EXPECT_EQ(p.error.find("hunter2"), std::string::npos) << p.error;
    }
}

}  // namespace
