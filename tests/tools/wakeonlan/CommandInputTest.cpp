// SPDX-License-Identifier: GPL-3.0-or-later
// The real WakeOnLAN binary against hostile and odd input: endless and huge
// files, lines without end, unreadable configurations, list lines with their
// own address. Every packet goes to a listener on 127.0.0.1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Process.h"
#include "mac/Mac.h"
#include "wol/Packet.h"

namespace {

using woltest::Describe;
using woltest::Lines;
using woltest::Magic;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;
using woltest::UdpListener;
using Bytes = std::vector<std::uint8_t>;

// A file that claims a size of 1 TiB and holds no byte on disk.
class SparseFile {
  public:
    // ftruncate extends the empty file without writing data. A constructor cannot use ASSERT, so
    // the outcome is kept in ok_ for the test to check before it uses the path.
    SparseFile() : scratch_("", 0600, "sparse") {
        const int fd = open(scratch_.path().c_str(), O_WRONLY | O_CLOEXEC);
        // The shifted 1 must be an off_t: 1 << 40 does not fit in an int.
        ok_ = fd >= 0 && ftruncate(fd, off_t{1} << 40) == 0;
        if (fd >= 0) {
            close(fd);
        }
    }
    bool ok() const { return ok_; }
    const std::string& path() const { return scratch_.path(); }

  private:
    TempFile scratch_;
    bool ok_ = false;
};

// Seven ways to hand the command a file that is endless or claims 1 TiB. Each run has to end by
// itself with status 2, exactly one line of error and no output.
TEST(CommandInput, EndlessAndHugeInputsEndWithOneLine) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    SparseFile sparse;
    ASSERT_TRUE(sparse.ok());
    // Reaches the password file through a configuration, so the check is shown to cover that way
    // in as well as the option.
    TempFile zeroPassword("address = 127.0.0.1\npassword-file = /dev/zero\n", 0600);
    TempFile sparseConfig("", 0600, "sparse.conf");
    {
        const int fd = open(sparseConfig.path().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
        close(fd);
    }
    const std::string port = listener.portText();
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string config;  // WAKEONLAN_CONFIG, or "" for the suite's loopback file
        std::string err;     // the one line, after "WakeOnLAN: "
    };
    // The expected messages show two kinds of limit. A list is read as a stream, so /dev/zero is
    // accepted as a file and given up after 1 MiB without a line feed. Password files and
    // configurations must be regular files, so the device is refused for its kind and the sparse
    // file for its size.
    const Case cases[] = {
        {"-f /dev/zero",
         {"-f", "/dev/zero"},
         "",
         "/dev/zero:1: line too long (no line feed in 1 MiB: the rest is not read)"},
        {"-f sparse 1 TiB",
         {"-f", sparse.path()},
         "",
         sparse.path() + ":1: line too long (no line feed in 1 MiB: the rest is not read)"},
        {"--password-file /dev/zero",
         {"--password-file", "/dev/zero", "00:11:22:33:44:55"},
         "",
         "password file '/dev/zero' is not a regular file"},
        {"--password-file sparse",
         {"--password-file", sparse.path(), "00:11:22:33:44:55"},
         "",
         "password file '" + sparse.path() + "' is larger than 1023 bytes"},
        {"password-file = /dev/zero",
         {"00:11:22:33:44:55"},
         zeroPassword.path(),
         "password file '/dev/zero' is not a regular file"},
        {"WAKEONLAN_CONFIG=/dev/zero",
         {"00:11:22:33:44:55"},
         "/dev/zero",
         "cannot read configuration '/dev/zero': not a regular file"},
        {"WAKEONLAN_CONFIG=sparse",
         {"00:11:22:33:44:55"},
         sparseConfig.path(),
         "cannot read configuration '" + sparseConfig.path() + "': larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Address and port point at the listener in every row, so a packet sent despite the error
        // would show up in the check after the loop.
        std::vector<std::string> args = {"-i", "127.0.0.1", "-p", port};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunOptions options;
        if (!c.config.empty()) {
            options.env = {{"WAKEONLAN_CONFIG", c.config}};
        }
        Result r = RunWakeOnLan(args, options);
        EXPECT_EQ(r.status, 2) << Describe(r);
        // Equality, not a search: a second message or a missing line feed fails too.
        EXPECT_EQ(r.err, "WakeOnLAN: " + c.err + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(listener.Drain().empty());
}

// Input that keeps supplying lines but no device has to be cut off. The first row holds 2 MB in
// its million lines, far below 64 MiB, so it is the line count that stops it. For random bytes the
// line number reached differs from run to run, so that row matches only the fixed part of the
// message.
TEST(CommandInput, StreamsWithoutDevicesStopAfterABoundedAmount) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    std::string lines;
    for (int i = 0; i < 1000000; ++i) {
        lines += "x\n";
    }
    lines += "00:11:22:33:44:55\n";  // past the limit: never read
    struct Case {
        const char* label;
        std::string file;
        std::string input;
        std::string stop;  // the message that ends the reading
    };
    const Case cases[] = {
        {"a million lines of a name that is nowhere", "-", lines,
         "(standard input):1000000: too many lines without a device (1000000 lines or 64 MiB): "
         "the rest is not read\n"},
        {"random bytes without end", "/dev/urandom", "", "too many lines without a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunOptions options;
        options.input = c.input;
        Result r =
            RunWakeOnLan({"-i", "127.0.0.1", "-p", listener.portText(), "-f", c.file}, options);
        EXPECT_EQ(r.status, 2) << Describe(r).substr(0, 2000);
        EXPECT_EQ(r.out, "");
        // At most a hundred messages of bad lines, then the stop, then the count.
        EXPECT_EQ(Lines(r.err), 102u) << r.err.substr(0, 2000);
        const std::size_t stop = r.err.find(c.stop);
        // The position is the starting point of the next search, so the test cannot go on without
        // it.
        ASSERT_NE(stop, std::string::npos) << r.err.substr(0, 2000);
        // Searching from the stop message onwards proves that the count of hidden entries comes
        // after it.
        EXPECT_NE(r.err.find("more bad entries not shown\n", stop), std::string::npos);
    }
    EXPECT_TRUE(listener.Drain().empty());
}

TEST(CommandInput, LongLinesAreReportedAndTheRestIsSent) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    TempFile list("00:11:22:33:44:55\n" + std::string(10000, 'x') + "\r\n00:11:22:33:44:66\n");
    Result r = RunWakeOnLan(
        {"-q", "-i", "127.0.0.1", "-p", listener.portText(), "-c", "1", "-f", list.path()});
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: " + list.path() + ":2: line too long (more than 4096 bytes)\n");
    // With -c 1 there is one packet for each device, so a lost or repeated packet changes the
    // vector and fails the comparison.
    EXPECT_EQ(listener.Receive(),
              (std::vector<Bytes>{Magic("00:11:22:33:44:55"), Magic("00:11:22:33:44:66")}));
}

TEST(CommandInput, OutOfMemoryIsOneLineAndStatus1) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#else
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // A million devices need more than 8 MiB of address space in all.
    std::string text;
    // A million lines of 13 bytes, line feed included: reserving it all at once avoids regrowing
    // the string.
    text.reserve(13000000);
    for (int i = 0; i < 1000000; ++i) {
        text += "aabbccddeeff\n";
    }
    TempFile list(text);
    RunOptions options;
    // 8,388,608 bytes, which leaves little more than 8 bytes for each of the million devices, even
    // before the program itself is counted.
    options.memoryLimit = 8ul << 20;
    Result r = RunWakeOnLan(
        {"-q", "-i", "127.0.0.1", "-p", listener.portText(), "-c", "1", "-f", list.path()},
        options);
    // Running out of memory has a status of its own: the tests with bad input expect 2.
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: out of memory\n");
#endif
}

TEST(CommandInput, DevicesWithSettingsOfTheirOwnAreKeptSmall) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#else
    // 36,000 devices, each with a section of its own (a 1 MiB configuration)
    // and one of 1,000 addresses on its list line: what they share is kept
    // once, so they fit in 24 MiB of address space, and the summary has a
    // line for each address, not for each device.
    std::string config;
    std::string list;
    for (int i = 0; i < 36000; ++i) {
        // Seventeen characters and the terminating null.
        char mac[18];
        // The counter is spread over the last three bytes, so every device differs: the last one,
        // 35999 or 0x8c9f, becomes 02:00:00:00:8c:9f.
        std::snprintf(mac, sizeof mac, "02:00:00:%02x:%02x:%02x", (i >> 16) & 0xff, (i >> 8) & 0xff,
                      i & 0xff);
        // Each section takes 28 bytes: 20 for the header line and 8 for the delay line. That makes
        // 1,008,000 bytes in all, just under the 1,048,576 that a configuration may have; more
        // devices or longer settings would get the file refused.
        config += "[" + std::string(mac) + "]\ndelay=" + std::to_string(i % 7) + "\n";
        list += std::string(mac) + " 127.0." + std::to_string(i % 1000 / 250) + "." +
                std::to_string(i % 250 + 1) + "\n";
    }
    TempFile configFile(config, 0600, "config");
    TempFile listFile(list);
    RunOptions options;
    options.env = {{"WAKEONLAN_CONFIG", configFile.path()}};
    // About 699 bytes for each device, with the program's own code and libraries counted in.
    options.memoryLimit = 24ul << 20;
    Result r = RunWakeOnLan({"-c", "1", "-f", listFile.path()}, options);
    EXPECT_EQ(r.status, 0) << Describe(r).substr(0, 2000);
    EXPECT_EQ(Lines(r.out), 1000u);
    EXPECT_TRUE(r.out.starts_with("Sent 36 packets for 36 devices to 127.0.0.1 port 9.\n"))
        << r.out.substr(0, 200);
#endif
}

// An address and port on a list line take precedence over -i and -p for that device alone. Two
// listeners tell the cases apart: the first device must arrive at one, the other two at the other.
TEST(CommandInput, ListLinesWithTheirOwnAddressAndPort) {
    UdpListener general, own;
    ASSERT_TRUE(general.ok() && own.ok());
    TempFile list("00:11:22:33:44:55 127.0.0.1 " + own.portText() +
                  "\n00:11:22:33:44:66\nNAS| 00:11:22:33:44:77\n");
    Result r = RunWakeOnLan(
        {"-q", "-i", "127.0.0.1", "-p", general.portText(), "-c", "1", "-f", list.path()});
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(own.Receive(), (std::vector<Bytes>{Magic("00:11:22:33:44:55")}));
    EXPECT_EQ(general.Receive(),
              (std::vector<Bytes>{Magic("00:11:22:33:44:66"), Magic("00:11:22:33:44:77")}));

    // Both lines are wrong in different ways, and both must be reported in one run. Neither may
    // fall back on the general address and port, which is why that listener has to stay empty.
    TempFile bad("00:11:22:33:44:55 1.2.3.4.5\n00:11:22:33:44:66 127.0.0.1 0\n");
    r = RunWakeOnLan({"-q", "-i", "127.0.0.1", "-p", general.portText(), "-f", bad.path()});
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: " + bad.path() +
                         ":1: '1.2.3.4.5' is not an IPv4 address (expected four numbers from 0 "
                         "to 255 such as 192.168.1.255)\n"
                         "WakeOnLAN: " +
                         bad.path() + ":2: port must be a number from 1 to 65535, not '0'\n");
    EXPECT_TRUE(general.Drain().empty());
}

// A list that is read without trouble but names no device is an error with status 2, not a silent
// success.
TEST(CommandInput, NothingToWakeIsAnError) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // The last input is a UTF-8 byte order mark alone: it has to count as nothing, not as a bad
    // line.
    for (const char* input : {"", "# only a comment\n\n", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(input);
        RunOptions options;
        options.input = input;
        Result r = RunWakeOnLan({"-i", "127.0.0.1", "-p", listener.portText(), "-f", "-"}, options);
        EXPECT_EQ(r.status, 2) << Describe(r);
        EXPECT_EQ(r.err, "WakeOnLAN: nothing to wake: (standard input) named no device\n");
        EXPECT_EQ(r.out, "");
    }
    // With two lists no single name fits, so the message speaks of the lists in general. It also
    // shows that -f and --file can be combined in one run.
    TempFile a("", 0600, "a"), b("#\n", 0600, "b");
    Result r = RunWakeOnLan(
        {"-i", "127.0.0.1", "-p", listener.portText(), "-f", a.path(), "--file", b.path()});
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: nothing to wake: the lists named no device\n");
    EXPECT_TRUE(listener.Drain().empty());
}

// Bad entries do not keep a good one from being sent, but they do make the status 2, and only the
// first hundred are printed.
TEST(CommandInput, ProblemsOfEveryKindInLineOrderAndAtMostAHundred) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // Names that /etc/ethers cannot know (they end in ".invalid"), bad lines
    // and long lines, mixed; one good MAC at the end.
    std::string text;
    for (int i = 0; i < 600; ++i) {
        text += i % 3 == 0   ? "ghost" + std::to_string(i) + ".invalid\n"
                : i % 3 == 1 ? "bad line " + std::to_string(i) + "\n"
                             : std::string(5000, 'x') + "\n";
    }
    text += "00:11:22:33:44:55\n";
    TempFile list(text);
    Result r = RunWakeOnLan(
        {"-q", "-i", "127.0.0.1", "-p", listener.portText(), "-c", "1", "-f", list.path()});
    EXPECT_EQ(r.status, 2);
    // A hundred messages and the closing count: 600 bad entries less the 100 shown leaves the 500
    // it names.
    EXPECT_EQ(Lines(r.err), 101u);
    const std::string prefix = "WakeOnLAN: " + list.path() + ":";
    EXPECT_TRUE(r.err.starts_with(prefix + "1: 'ghost0.invalid' is neither a MAC address"))
        << r.err.substr(0, 300);
    EXPECT_NE(r.err.find("\n" + prefix + "2: no MAC address on the line 'bad line 1'"),
              std::string::npos);
    EXPECT_NE(r.err.find("\n" + prefix + "3: line too long"), std::string::npos);
    EXPECT_NE(r.err.find("\n" + prefix + "4: 'ghost3.invalid' is neither"), std::string::npos);
    EXPECT_TRUE(r.err.ends_with("\nWakeOnLAN: 500 more bad entries not shown\n")) << r.err;
    EXPECT_EQ(listener.Receive(), (std::vector<Bytes>{Magic("00:11:22:33:44:55")}));
}

TEST(CommandInput, AddressesAreCheckedBeforeAnyLookUp) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    TempFile config("address = 127.0.0.1\n\n[00:11:22:33:44:55]\naddress = 256.1.1.1\n", 0644);
    struct Case {
        std::vector<std::string> args;
        bool withConfig;
        std::string err;
    };
    const Case cases[] = {
        {{"--ip", "1.2.3.4.5", "00:11:22:33:44:55"},
         false,
         "--ip: '1.2.3.4.5' is not an IPv4 address (expected four numbers from 0 to 255 such "
         "as 192.168.1.255)"},
        {{"-i", "127.1", "00:11:22:33:44:55"}, false, "--ip: '127.1' is not an IPv4 address"},
        {{"-I", "no/such", "00:11:22:33:44:55"},
         false,
         "--interface: 'no/such' is not an interface name"},
        // Checked as the file is read, even for a device not woken.
        {{"00:11:22:33:44:66"}, true, config.path() + ":4: address: '256.1.1.1' is not an IPv4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        RunOptions options;
        if (c.withConfig) {
            options.env = {{"WAKEONLAN_CONFIG", config.path()}};
        }
        // No general -i here, unlike in the other tests: the rows bring their own address, and it
        // is the one under test.
        std::vector<std::string> args = {"-p", listener.portText()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = RunWakeOnLan(args, options);
        EXPECT_EQ(r.status, 2) << Describe(r);
        // Compares the beginning only, so the line count that follows is what rules out a second
        // message.
        EXPECT_TRUE(r.err.starts_with("WakeOnLAN: " + c.err)) << r.err;
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
    }
    EXPECT_TRUE(listener.Drain().empty());
}

TEST(CommandInput, OptionalConfigurationThatCannotBeReadIsSkipped) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the command as another user";
    }
    const woltest::CopyForNobody command;
    ASSERT_EQ(command.unreachable(), "");
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    // The user's file sits in a folder that user 65534 cannot enter.
    TempFile hidden("port = 1\n", 0600, "config");
    const std::string xdg = hidden.folder() + "/xdg";
    ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((xdg + "/wakeonlan").c_str(), 0700), 0);
    ASSERT_EQ(link(hidden.path().c_str(), (xdg + "/wakeonlan/config").c_str()), 0);
    RunOptions options;
    options.asNobody = true;
    options.program = command.path();
    options.env = {{"WAKEONLAN_CONFIG", std::nullopt}, {"XDG_CONFIG_HOME", xdg}};
    Result r = RunWakeOnLan(
        {"-i", "127.0.0.1", "-p", listener.portText(), "-c", "1", "00:11:22:33:44:55"}, options);
    if (r.status == 2 && r.err.find("/etc/wakeonlan.conf") != std::string::npos) {
        GTEST_SKIP() << "this machine's /etc/wakeonlan.conf is in the way: " << r.err;
    }
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: warning: cannot read configuration '" + xdg +
                         "/wakeonlan/config': Permission denied; skipped\n");
    EXPECT_EQ(listener.Receive(), (std::vector<Bytes>{Magic("00:11:22:33:44:55")}));

    // Named by WAKEONLAN_CONFIG, the same file stops the command.
    options.env = {{"WAKEONLAN_CONFIG", xdg + "/wakeonlan/config"}};
    r = RunWakeOnLan({"-i", "127.0.0.1", "-p", listener.portText(), "00:11:22:33:44:55"}, options);
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: cannot read configuration '" + xdg +
                         "/wakeonlan/config': Permission denied\n");
    EXPECT_TRUE(listener.Drain().empty());
    unlink((xdg + "/wakeonlan/config").c_str());
    rmdir((xdg + "/wakeonlan").c_str());
    rmdir(xdg.c_str());
}

}  // namespace
