// SPDX-License-Identifier: GPL-3.0-or-later
// The real WakeOnLAN binary, on loopback only. WAKEONLAN_CONFIG (set by ctest)
// names a configuration that sends to 127.0.0.1; every test here also names
// 127.0.0.1 or ::1 (or lo for raw frames) itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "HostileTexts.h"
#include "Process.h"
#include "mac/Mac.h"
#include "wol/Packet.h"

namespace {

using woltest::Describe;
using woltest::Lines;
using woltest::Magic;
using woltest::Printable;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;
using woltest::UdpListener;
using Bytes = std::vector<std::uint8_t>;

const char* const kLoopbackConfig = "address = 127.0.0.1\nport = 9\ncount = 1\ndelay = 0\n";

TEST(Command, TestsRunWithTheLoopbackConfiguration) {
    // ctest must hand every test the loopback configuration (see
    // tests/CMakeLists.txt); a lost WAKEONLAN_CONFIG would let a test of the
    // main program wake through the real interfaces.
    const char* config = std::getenv("WAKEONLAN_CONFIG");
    // A fatal check, because building a std::string from a null pointer on the next line would be
    // undefined behaviour.
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(std::string(config).ends_with("/tests/data/wakeonlan-loopback.conf")) << config;
    const char* display = std::getenv("QT_QPA_PLATFORM");
    // Only the presence of the variable is checked here; its value is left to the test setup.
    ASSERT_NE(display, nullptr);
}

// The three MACs are spelled differently on purpose: plain colons, dotted groups in capitals, and
// one with a leading blank, a single-digit first byte and a trailing carriage return. Each must
// reach the wire as the same six bytes as its full lower-case form.
TEST(Command, SendsTheExactBytesToIpv4Loopback) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    Result r =
        RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "--count", "2", "--delay",
                      "1", "-q", "00:11:22:33:44:55", "AABB.CCDD.EEFF", " 0:1a:2b:3c:4d:5e\r"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    auto packets = listener.Receive();
    const Bytes a = Magic("00:11:22:33:44:55"), b = Magic("aa:bb:cc:dd:ee:ff"),
                c = Magic("00:1a:2b:3c:4d:5e");
    // The order matters as well as the content: the command goes round the whole list once per
    // copy, so 3 MACs with a count of 2 arrive as a, b, c, a, b, c and not as a, a, b, b, c, c.
    EXPECT_EQ(packets, (std::vector<Bytes>{a, b, c, a, b, c}));  // copy 1 of each, then copy 2
}

TEST(Command, DefaultOutputIsOneLineAndVerboseOneLinePerPacket) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    Result r = RunWakeOnLan(
        {"-i", "127.0.0.1", "-p", listener.portText(), "-c", "3", "-d", "0", "00:11:22:33:44:55"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    // The default summary is one line however many copies were sent; here the 3 copies for a
    // single MAC are added up in it.
    EXPECT_EQ(r.out, "Sent 3 packets for 00:11:22:33:44:55 to 127.0.0.1 port " +
                         listener.portText() + ".\n");
    EXPECT_EQ(listener.Receive().size(), 3u);

    r = RunWakeOnLan({"-v", "-i", "127.0.0.1", "-p", listener.portText(), "-c", "2", "-d", "0",
                      "00:11:22:33:44:55", "00:11:22:33:44:56"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    // 2 MACs with 2 copies each give 4 lines, so verbose mode prints no summary line after them.
    EXPECT_EQ(Lines(r.out), 4u) << r.out;
    EXPECT_NE(r.out.find("sent 00:11:22:33:44:56 to 127.0.0.1 port " + listener.portText() +
                         " (routed), copy 2 of 2\n"),
              std::string::npos)
        << r.out;
    // Receive above took the 3 packets of the first run, so this count belongs to the verbose run
    // alone.
    EXPECT_EQ(listener.Receive().size(), 4u);
}

// The listener is bound to the very port the dry run names, so a packet sent by mistake would be
// seen. The dump must also match the real layout byte for byte.
TEST(Command, DryRunShowsEveryPacketAndSendsNothing) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    Result r = RunWakeOnLan({"-n", "--ip", "127.0.0.1", "--port", listener.portText(), "-c", "2",
                             "-d", "5", "01:02:03:04:05:06"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    // A find result of 0 means that the output begins with this text. 102 bytes are the 6 bytes of
    // ff plus the MAC 16 times (6 + 16 * 6).
    EXPECT_EQ(
        r.out.find("packet to 127.0.0.1 port " + listener.portText() +
                   " for 01:02:03:04:05:06, copy 1 of 2 at 0 ms, 102 bytes:\n"
                   "  ff ff ff ff ff ff\n"
                   "  01 02 03 04 05 06 01 02 03 04 05 06 01 02 03 04 05 06 01 02 03 04 05 06\n"),
        0u)
        << r.out;
    // With a delay of 5 ms the second copy is due at 5 ms; the first is due at 0.
    EXPECT_NE(r.out.find("copy 2 of 2 at 5 ms"), std::string::npos) << r.out;
    // A packet takes 6 lines: the heading, the ff line, and 16 repetitions of the MAC printed four
    // to a line, which makes 4 more. Two copies give 12.
    EXPECT_EQ(Lines(r.out), 2u * 6u);
    EXPECT_TRUE(listener.Drain().empty());

    // A raw frame shows its Ethernet header first (lo's MAC is all zeros).
    r = RunWakeOnLan({"-n", "--raw", "-I", "lo", "-c", "1", "01:02:03:04:05:06"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    // 116 bytes are the 14-byte Ethernet header plus the 102 bytes of the magic packet. The header
    // has the broadcast address, then the zero source address of lo, then the EtherType 08 42.
    EXPECT_EQ(r.out.find("packet to ff:ff:ff:ff:ff:ff (EtherType 0x0842) on lo for "
                         "01:02:03:04:05:06, copy 1 of 1 at 0 ms, 116 bytes:\n"
                         "  ff ff ff ff ff ff 00 00 00 00 00 00 08 42\n"
                         "  ff ff ff ff ff ff\n"),
              0u)
        << r.out;
}

// Runs the command with a standard output that fails in two ways: /dev/full refuses writes with
// "No space left on device", and a closed descriptor gives "Bad file descriptor". A script that
// reads the output must learn from the status that it got none.
TEST(Command, OutputThatCannotBeWrittenIsAFailure) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    const std::vector<std::string> wake = {
        "--ip", "127.0.0.1", "--port", listener.portText(), "-c", "1", "00:11:22:33:44:55"};
    std::vector<std::string> quiet = wake;
    // The option comes after the MAC here, so this case also relies on options being accepted
    // behind the operands.
    quiet.push_back("-q");
    struct Case {
        const char* label;
        std::vector<std::string> args;
        bool close;  // else /dev/full
        int status;
        const char* reason;  // "": nothing on standard error
        // Packets expected at the listener. In the summary cases it is 1 although the status is 1:
        // the packet has already gone when the summary fails to be written, and the failure does
        // not take it back.
        std::size_t packets;
    };
    const Case cases[] = {
        {"--version to a full disk", {"--version"}, false, 1, "No space left on device", 0},
        {"--help, closed", {"--help"}, true, 1, "Bad file descriptor", 0},
        {"the summary to a full disk", wake, false, 1, "No space left on device", 1},
        {"the summary, closed", wake, true, 1, "Bad file descriptor", 1},
        // Nothing to write is no failure.
        {"quiet, closed", quiet, true, 0, "", 1},
        // A usage error keeps its status.
        {"a bad option, closed", {"--bogus"}, true, 2, "unknown option", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunOptions options;
        options.closeStdout = c.close;
        if (!c.close) {
            options.stdoutPath = "/dev/full";
        }
        Result r = RunWakeOnLan(c.args, options);
        EXPECT_EQ(r.status, c.status) << Describe(r);
        // Compares the first character with the terminating zero, which is true just for the empty
        // reason.
        if (*c.reason == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            // One line only: the failed write is reported once.
            EXPECT_EQ(Lines(r.err), 1u) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
        // Emptying the listener in each round keeps a packet of one case from being counted in the
        // next. Receive is used where packets are expected, Drain where there should be none.
        EXPECT_EQ((c.packets ? listener.Receive() : listener.Drain()).size(), c.packets);
    }
}

TEST(Command, VerboseLinesAppearAsEachCopyIsSent) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // A second between copies: the first line must come while the later
    // copies are still to be sent.
    woltest::RunningCommand command({"-v", "--ip", "127.0.0.1", "--port", listener.portText(), "-c",
                                     "3", "-d", "1000", "00:11:22:33:44:55"});
    std::string line;
    // Reading one line while the command still runs shows that its output is flushed per copy. If
    // it sat in a buffer until exit, this line would come only after all three copies had gone.
    ASSERT_TRUE(command.ReadLine(line));
    EXPECT_EQ(line, "sent 00:11:22:33:44:55 to 127.0.0.1 port " + listener.portText() +
                        " (routed), copy 1 of 3");
    // This must run within the second before copy 2, so nothing slow may be put between reading
    // the line and draining the listener.
    EXPECT_EQ(listener.Drain().size(), 1u);  // copy 2 has not gone yet
    ASSERT_TRUE(command.ReadLine(line));
    EXPECT_NE(line.find("copy 2 of 3"), std::string::npos) << line;
    Result r = command.Finish();
    EXPECT_EQ(r.status, 0) << Describe(r);
    // Two lines were already taken with ReadLine, so Finish has just the line for copy 3 left to
    // return.
    EXPECT_EQ(Lines(r.out), 1u) << r.out;
    // The first packet was drained above; copies 2 and 3 are the remaining two.
    EXPECT_EQ(listener.Receive().size(), 2u);
}

// One password as written in a file, the bytes it must become in the packet, and the spellings of
// it that would give it away in output.
struct PasswordCase {
    const char* label;
    std::string fileText;
    Bytes bytes;
    std::vector<std::string> secrets;  // must appear in no output
};

TEST(Command, SecureOnPasswordIsSentButNeverShown) {
    const PasswordCase cases[] = {
        {"dotted",
         "# nas\n123.45.67.89\n",
         {123, 45, 67, 89},
         {"123.45.67.89", "7b 2d 43 59", "7b:2d"}},
        {"hex",
         "de:ad:be:ef:42:99\r\n",
         {0xde, 0xad, 0xbe, 0xef, 0x42, 0x99},
         {"de:ad:be:ef", "de ad be ef", "dead", "42 99"}},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Mode 0600 is needed, since a password file that others can read is refused before
        // anything is sent.
        TempFile file(c.fileText, 0600);
        UdpListener listener;
        ASSERT_TRUE(listener.ok());
        std::vector<Result> runs;
        // The order is relied on below: runs[1] has to be the -n run, the one whose packet dump is
        // checked for the mask.
        for (const char* mode : {"-v", "-n", "--quiet", "--verbose"}) {
            runs.push_back(
                RunWakeOnLan({mode, "--ip", "127.0.0.1", "--port", listener.portText(), "-c", "1",
                              "--password-file", file.path(), "00:11:22:33:44:55"}));
            EXPECT_EQ(runs.back().status, 0) << Describe(runs.back());
        }
        // A fifth run with no mode option covers the default summary line.
        runs.push_back(RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "-c", "1",
                                     "--password-file", file.path(), "00:11:22:33:44:55"}));
        for (const Result& r : runs)
            for (const std::string& secret : c.secrets) {
                EXPECT_EQ(r.out.find(secret), std::string::npos) << secret << "\n" << r.out;
                EXPECT_EQ(r.err.find(secret), std::string::npos) << secret << "\n" << r.err;
            }
        // The mask keeps the length visible, one pair of stars per byte: four for a dotted
        // password, six for one written like a MAC.
        std::string masked = c.bytes.size() == 4 ? "\n  ** ** ** **\n" : "\n  ** ** ** ** ** **\n";
        EXPECT_NE(runs[1].out.find(masked), std::string::npos) << runs[1].out;
        auto packets = listener.Receive();
        // Five runs with one copy each, less the dry run, leave 4 packets. They wait at the
        // listener until all the runs are over.
        ASSERT_EQ(packets.size(), 4u);  // -n sent nothing
        // The password bytes follow the 102 bytes of the magic packet, so the packets are 106 or
        // 108 bytes long.
        for (const Bytes& p : packets)
            EXPECT_EQ(p, Magic("00:11:22:33:44:55", c.bytes));
    }
}

TEST(Command, PasswordFilesMustBePrivateAndWellFormed) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // The text is a valid password; the mode 0644 alone makes the command refuse it.
    TempFile open("1.2.3.4\n", 0644);
    Result r = RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "--password-file",
                             open.path(), "00:11:22:33:44:55"});
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_NE(r.err.find("can be read by others"), std::string::npos) << r.err;
    // Here the mode is right and the text is wrong. The message must not quote the text, because a
    // mistyped password is still a secret.
    TempFile bad("hunter2\n", 0600);
    r = RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "--password-file",
                      bad.path(), "00:11:22:33:44:55"});
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err.find("hunter2"), std::string::npos) << r.err;
    r = RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "--password-file",
                      "/nonexistent/pw", "00:11:22:33:44:55"});
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(Lines(r.err), 1u);
    // One check for the three runs above: a password problem stops the command before it sends,
    // rather than letting it wake the device without the password.
    EXPECT_TRUE(listener.Drain().empty());
}

TEST(Command, SendsToIpv6Loopback) {
    if (!woltest::HaveIpv6Loopback())
        GTEST_SKIP() << "::1 is not available";
    UdpListener listener(true);
    ASSERT_TRUE(listener.ok());
    // The address is accepted bare and in the brackets used in URLs, and both must reach the same
    // listener.
    for (const char* address : {"::1", "[::1]"}) {
        Result r = RunWakeOnLan({"-6", "--ip", address, "--port", listener.portText(), "-c", "1",
                                 "-q", "00-11-22-33-44-55"});
        EXPECT_EQ(r.status, 0) << Describe(r);
        EXPECT_EQ(listener.Receive(), (std::vector<Bytes>{Magic("00:11:22:33:44:55")}));
    }
}

TEST(Command, SendsRawFramesOnLoopback) {
    if (!woltest::HaveNetRaw())
        GTEST_SKIP() << "no CAP_NET_RAW";
    woltest::RawListener raw;
    ASSERT_TRUE(raw.ok()) << raw.error();
    Result r = RunWakeOnLan({"--raw", "--interface", "lo", "-c", "1", "-q", "00:11:22:33:44:55"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    auto frames = raw.Receive();
    // At least one frame is asked for, not exactly one: a packet socket on lo can see the same
    // frame going out and coming in. The loop below then requires that each one seen has the same
    // bytes.
    ASSERT_FALSE(frames.empty());
    Bytes expected = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0x08, 0x42};
    Bytes magic = Magic("00:11:22:33:44:55");
    expected.insert(expected.end(), magic.begin(), magic.end());
    for (const Bytes& frame : frames)
        EXPECT_EQ(frame, expected);
}

TEST(Command, RawWithoutCapNetRawFailsWithStatus1) {
    RunOptions options;
    // Makes the result the same when the tests themselves run with the capability, for example as
    // root.
    options.dropNetRaw = true;  // as an unprivileged user would run it
    Result r =
        RunWakeOnLan({"--raw", "--interface", "lo", "-c", "1", "00:11:22:33:44:55"}, options);
    // Success means that the command could still open a raw socket, so the drop had no effect and
    // there is nothing to test.
    if (r.status == 0)
        GTEST_SKIP() << "CAP_NET_RAW could not be dropped";
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    // The message has to name the missing capability as well as the system's error text, so that
    // the user knows what to grant.
    EXPECT_NE(r.err.find("CAP_NET_RAW"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Operation not permitted"), std::string::npos) << r.err;
}

// Pins the three statuses: 0 for success, 1 when the system could not do what was asked, 2 when
// the request itself was wrong. A new option or error path should get its row here.
TEST(Command, ExitStatuses) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    const std::string port = listener.portText();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::size_t packets;
    };
    // Rows without a count expect one copy per valid MAC. In the row with "zz:zz" the two good
    // MACs are sent, so it expects 2 packets together with status 2.
    const Case cases[] = {
        {{"--ip", "127.0.0.1", "--port", port, "aa:bb:cc:dd:ee:ff"}, 0, 1},
        {{"--ip", "127.0.0.1", "--interface", "lo", "--port", port, "-c", "2", "-d", "0",
          "aa:bb:cc:dd:ee:ff"},
         0,
         2},
        {{"--help"}, 0, 0},
        {{"--version"}, 0, 0},
        {{}, 2, 0},
        {{"--ip", "127.0.0.1", "--port", port}, 2, 0},
        {{"--bogus", "aa:bb:cc:dd:ee:ff"}, 2, 0},
        {{"--ip", "127.0.0.1", "--port", "0", "aa:bb:cc:dd:ee:ff"}, 2, 0},
        {{"--ip", "127.0.0.1", "--port", port, "--count", "1000", "aa:bb:cc:dd:ee:ff"}, 2, 0},
        {{"--ip", "127.0.0.1;reboot", "--port", port, "aa:bb:cc:dd:ee:ff"}, 2, 0},
        {{"-6", "--ip", "127.0.0.1", "--port", port, "aa:bb:cc:dd:ee:ff"}, 2, 0},
        {{"--ip", "fe80::1%no-such-if0", "--port", port, "aa:bb:cc:dd:ee:ff"}, 1, 0},
        // A bad MAC does not stop the good ones; the status still says 2.
        {{"--ip", "127.0.0.1", "--port", port, "aa:bb:cc:dd:ee:ff", "zz:zz", "0:1:2:3:4:5"}, 2, 2},
        {{"--ip", "127.0.0.1", "--port", port, "no-such-host-in-ethers"}, 2, 0},
        // Interfaces that cannot be used are a failure to send: 1.
        {{"--ip", "127.0.0.1", "--port", port, "--interface", "no-such-if0", "aa:bb:cc:dd:ee:ff"},
         1,
         0},
        // An interface that cannot do what was asked is a usage error: 2.
        {{"-n", "--interface", "lo", "--port", port, "aa:bb:cc:dd:ee:ff"}, 2, 0},
        {{"-n", "--raw", "--interface", "no-such-if0", "aa:bb:cc:dd:ee:ff"}, 1, 0},
    };
    for (const Case& c : cases) {
        // The cases have no label, so the joined command line serves as one in a failure report;
        // for the row with no arguments it is empty.
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        Result r = RunWakeOnLan(c.args);
        EXPECT_EQ(r.status, c.status) << Describe(r);
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_GE(Lines(r.err), 1u);
            // The prefix tells which program is speaking when the error ends up in a log shared
            // with others.
            EXPECT_TRUE(r.err.starts_with("WakeOnLAN: ")) << r.err;
            EXPECT_TRUE(Printable(r.err)) << r.err;
        }
        // Taking the packets out after each row keeps the counts separate, since all rows share
        // one listener and one port.
        EXPECT_EQ((c.packets ? listener.Receive() : listener.Drain()).size(), c.packets);
    }
    // EXPECTED_VERSION has to be a macro for a string literal, because it is joined with the
    // literals on both sides at compile time.
    EXPECT_EQ(RunWakeOnLan({"--version"}).out, "WakeOnLAN " EXPECTED_VERSION "\n");
    Result help = RunWakeOnLan({"--help"});
    EXPECT_TRUE(help.out.starts_with("Usage: WakeOnLAN")) << help.out;
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

// Each text is passed as if it were a MAC. The refusal has to stay on one line of printable
// characters whatever the text holds, so that it can neither fake a second message nor send
// control codes to a terminal.
TEST(Command, HostileTextsAreRefusedWithOneEscapedLineAndNothingSent) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    for (const auto& h : dorvale::test::HostileTexts()) {
        SCOPED_TRACE(h.label);
        // As Dorvale would run it, plus --ip and --port to point at our listener.
        Result r = RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "--", h.text});
        EXPECT_EQ(r.status, 2) << Describe(r);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_TRUE(r.err.ends_with("\n"));
        EXPECT_TRUE(Printable(r.err)) << r.err;
        // The bound holds for every text in the list, so a very long one must not be repeated in
        // full in the message.
        EXPECT_LT(r.err.size(), 400u);
        EXPECT_TRUE(r.err.starts_with("WakeOnLAN: ")) << r.err;
        // Only with the configuration (loopback), exactly as Dorvale runs it.
        Result plain = RunWakeOnLan({"--port", listener.portText(), "--", h.text});
        EXPECT_EQ(plain.status, 2) << Describe(plain);
        EXPECT_EQ(Lines(plain.err), 1u);
    }
    // Checked once at the end, this covers both runs of each text.
    EXPECT_TRUE(listener.Drain().empty());
}

TEST(Command, ListFilesReportBadLinesAndSendTheRest) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // Mixes what a list may hold: a comment, an empty line, CRLF and LF endings, and a name before
    // the MAC set off by a bar or a blank. Comments and empty lines count in the numbering, which
    // puts the two bad lines at 4 and 6.
    std::string list =
        "# Dorvale list\r\n"
        "NAS| 00:11:22:33:44:55\r\n"
        "\r\n"
        "Broken| 00:11:22\r\n"
        "office aabb.ccdd.eeff\n"
        "$(reboot)\n"
        "0:1:2:3:4:5\n";
    TempFile file(list, 0644, "devices.txt");
    Result r = RunWakeOnLan(
        {"--ip", "127.0.0.1", "--port", listener.portText(), "-c", "1", "-q", "-f", file.path()});
    EXPECT_EQ(r.status, 2) << Describe(r);
    // The whole text is compared, so the file name, the line number and the order of the messages
    // are fixed too. Only the part taken for the MAC is quoted: '00:11:22' without the name
    // "Broken".
    EXPECT_EQ(r.err, "WakeOnLAN: " + file.path() +
                         ":4: '00:11:22' is not a MAC address (expected aa:bb:cc:dd:ee:ff, "
                         "aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or aabbccddeeff)\n"
                         "WakeOnLAN: " +
                         file.path() +
                         ":6: '$(reboot)' is not a MAC address (expected aa:bb:cc:dd:ee:ff, "
                         "aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or aabbccddeeff)\n");
    // The good lines are sent in file order, although bad ones stand between them.
    EXPECT_EQ(listener.Receive(),
              (std::vector<Bytes>{Magic("00:11:22:33:44:55"), Magic("aa:bb:cc:dd:ee:ff"),
                                  Magic("00:01:02:03:04:05")}));

    RunOptions stdinOptions;
    // The hex escape ends after 01 because 'l' is no hex digit, so the second line holds one
    // control character. In the message below it has to appear as the four visible characters
    // \x01.
    stdinOptions.input = "00:11:22:33:44:55\nbad\x01line\n";
    r = RunWakeOnLan(
        {"--ip", "127.0.0.1", "--port", listener.portText(), "-c", "1", "-q", "-f", "-"},
        stdinOptions);
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err,
              "WakeOnLAN: (standard input):2: 'bad\\x01line' is not a MAC address (expected "
              "aa:bb:cc:dd:ee:ff, aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or aabbccddeeff)\n");
    // The good first line is still sent when the second is refused, just as with a file.
    EXPECT_EQ(listener.Receive().size(), 1u);

    r = RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "-f", "/nonexistent"});
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: cannot read '/nonexistent': No such file or directory\n");
}

TEST(Command, ManyMacsFromAFile) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    std::string list;
    for (int i = 0; i < 3000; ++i) {
        char line[32];
        // The index is spread over the last two bytes, so the 3000 addresses all differ: 2999 is
        // 11 * 256 + 183, which gives 0b:b7. A line needs 19 bytes with its newline and
        // terminator.
        std::snprintf(line, sizeof line, "02:00:00:00:%02x:%02x\n", i >> 8, i & 0xff);
        list += line;
    }
    TempFile file(list);
    Result r = RunWakeOnLan(
        {"--ip", "127.0.0.1", "--port", listener.portText(), "-c", "1", "-f", file.path()});
    EXPECT_EQ(r.status, 0) << Describe(r);
    // With more than one MAC the summary gives their number instead of listing them.
    EXPECT_EQ(r.out, "Sent 3000 packets for 3000 devices to 127.0.0.1 port " + listener.portText() +
                         ".\n");
    auto packets = listener.Receive();
    // No packet may be lost in a burst of this size. The check is fatal because the next line
    // reads index 2999.
    ASSERT_EQ(packets.size(), 3000u);
    // The last packet belongs to the last line of the file, so the order was kept to the end.
    EXPECT_EQ(packets[2999], Magic("02:00:00:00:0b:b7"));
}

// ---- configuration files, through WAKEONLAN_CONFIG ---------------------------

RunOptions WithConfig(const TempFile& config) {
    RunOptions options;
    // Replaces the loopback configuration from ctest for this one run. Just the path is passed on,
    // so the TempFile has to outlive the command.
    options.env = {{"WAKEONLAN_CONFIG", config.path()}};
    return options;
}

TEST(Command, ConfigurationSectionsAndPrecedence) {
    // One listener for each place a port can come from; which of them gets a packet shows which
    // setting won.
    UdpListener general, section, command;
    ASSERT_TRUE(general.ok() && section.ok() && command.ok());
    // The section is headed with dashes while the command line below gives the same MAC without
    // separators, so sections must be matched by address and not by spelling.
    TempFile config("# test\naddress = 127.0.0.1\nport = " + general.portText() +
                        "\ncount = 2\ndelay = 0\n"
                        "[00-11-22-33-44-66]\nport = " +
                        section.portText() + "\ncount = 1\n",
                    0644);
    Result r = RunWakeOnLan({"-q", "00:11:22:33:44:55", "001122334466"}, WithConfig(config));
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(general.Receive().size(), 2u);  // count 2 from the general keys
    // The section replaces both port and count for its own MAC, hence one packet here against two
    // at the general port.
    EXPECT_EQ(section.Receive(), (std::vector<Bytes>{Magic("00:11:22:33:44:66")}));

    // The command line wins over the section and the general keys.
    r = RunWakeOnLan(
        {"-q", "--port", command.portText(), "-c", "3", "00:11:22:33:44:55", "00:11:22:33:44:66"},
        WithConfig(config));
    EXPECT_EQ(r.status, 0) << Describe(r);
    // 2 MACs with 3 copies each. The count of 1 in the section gives way to -c 3, or there would
    // be 4.
    EXPECT_EQ(command.Receive().size(), 6u);
    EXPECT_TRUE(general.Drain().empty());
    EXPECT_TRUE(section.Drain().empty());
}

TEST(Command, SectionPasswordsComeFromAPrivateFile) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // The port is set twice, first to 9 by the constant and then to the listener's; the later line
    // has to win for the packets to arrive.
    TempFile privateConfig(std::string(kLoopbackConfig) + "port = " + listener.portText() +
                               "\n[00:11:22:33:44:55]\npassword = 10.20.30.40\n",
                           0600);
    Result r =
        RunWakeOnLan({"-v", "00:11:22:33:44:55", "00:11:22:33:44:56"}, WithConfig(privateConfig));
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.out.find("10.20.30.40"), std::string::npos);
    // The password goes only to the MAC whose section holds it; the other packet must end after
    // the plain 102 bytes.
    EXPECT_EQ(listener.Receive(), (std::vector<Bytes>{Magic("00:11:22:33:44:55", {10, 20, 30, 40}),
                                                      Magic("00:11:22:33:44:56")}));

    TempFile openConfig(std::string(kLoopbackConfig) + "password = 10.20.30.40\n", 0644);
    r = RunWakeOnLan({"00:11:22:33:44:55"}, WithConfig(openConfig));
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err.find("10.20.30.40"), std::string::npos);
    EXPECT_NE(r.err.find(openConfig.path() + ":5: a password may only be kept"), std::string::npos)
        << r.err;
}

TEST(Command, MalformedConfigurationStopsEverything) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    TempFile config(std::string(kLoopbackConfig) + "\n[00:11:22:33:44:55]\nprot = 9\n", 0644);
    Result r =
        RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "00:11:22:33:44:55"},
                     WithConfig(config));
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_TRUE(r.err.starts_with("WakeOnLAN: " + config.path() + ":7: unknown key 'prot'"))
        << r.err;
    EXPECT_EQ(Lines(r.err), 1u);

    // A file named by WAKEONLAN_CONFIG has to exist, even though this command line already gives
    // the address and port.
    RunOptions missing;
    missing.env = {{"WAKEONLAN_CONFIG", "/nonexistent/wol.conf"}};
    r = RunWakeOnLan({"--ip", "127.0.0.1", "--port", listener.portText(), "00:11:22:33:44:55"},
                     missing);
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_TRUE(listener.Drain().empty());
}

TEST(Command, UserFileWithoutWakeonlanConfig) {
    // $XDG_CONFIG_HOME/wakeonlan/config gives the port; the destination stays
    // on the command line (127.0.0.1), so whatever this machine's
    // /etc/wakeonlan.conf says, nothing leaves loopback.
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // Only the folder that comes with this file is used, as a private place for the XDG tree.
    TempFile scratch("", 0600);
    std::string home = scratch.folder() + "/xdg";
    std::string folder = home + "/wakeonlan";
    std::string path = folder + "/config";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
        std::string text = "port = " + listener.portText() + "\ncount = 2\ndelay = 0\n";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    RunOptions options;
    // The nullopt stands for a variable that is not set. It is needed because the one from ctest
    // would otherwise be used in place of the user's file.
    options.env = {{"WAKEONLAN_CONFIG", std::nullopt}, {"XDG_CONFIG_HOME", home}};
    Result r = RunWakeOnLan({"-q", "--ip", "127.0.0.1", "02:00:5e:10:00:01"}, options);
    // Removed from the inside out, since rmdir takes only empty folders, and before the skip below
    // can leave the test.
    unlink(path.c_str());
    rmdir(folder.c_str());
    rmdir(home.c_str());
    // Without WAKEONLAN_CONFIG the system file is read as well, so a mistake in it on this machine
    // would fail a test that is about something else.
    if (r.status == 2 && r.err.find("/etc/wakeonlan.conf") != std::string::npos)
        GTEST_SKIP() << "this machine's /etc/wakeonlan.conf is in the way: " << r.err;
    EXPECT_EQ(r.status, 0) << Describe(r);
    // The two copies prove that the user's file was read, and their arrival that its port was
    // used.
    EXPECT_EQ(listener.Receive().size(), 2u);
}

}  // namespace
