// SPDX-License-Identifier: GPL-3.0-or-later
// The command when descriptors, memory or the resolver's answers run short:
// a limit set in the command's own process (RLIMIT_NOFILE, RLIMIT_AS), names
// from a hosts file of the test's own, and a name server that never answers,
// all in a network namespace of the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Namespace.h"
#include "Process.h"
#include "TemporaryFolder.h"

namespace {

using woltest::Describe;
using woltest::NetworkNamespace;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;
using woltest::UdpListener;

// Each test runs the real command under tight limits or with unreachable destinations, then checks
// its exit status and how many lines it writes to standard error. The fixture builds a veth pair
// and a folder of resolver files; Hosts rewrites the hosts file, and Options hands the folder to
// each run. Listen gives the tests a TCP listener to be found or a name server that stays silent.
// Status 125 is taken to mean that the private mount namespace could not be made, and skips the
// test.
constexpr std::uint16_t kPort = 2222;

// Port 53 selects a UDP socket, other ports a listening TCP socket. The caller closes the
// descriptor; -1 means that a step failed, and nothing is left open then.
int Listen(int family, const char* address, std::uint16_t port) {
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (family == AF_INET6) {
        auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(port);
        inet_pton(AF_INET6, address, &six->sin6_addr);
        size = sizeof *six;
    } else {
        auto* four = reinterpret_cast<sockaddr_in*>(&storage);
        four->sin_family = AF_INET;
        four->sin_port = htons(port);
        inet_pton(AF_INET, address, &four->sin_addr);
        size = sizeof *four;
    }
    const int fd = socket(family, (port == 53 ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    // A datagram socket cannot listen, so for port 53 bind is the last step.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 ||
        (port != 53 && listen(fd, 16) != 0)) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Puts i in the last two bytes, so 200 gives 02:00:00:00:00:c8 and values up to 65535 stay
// distinct. The text takes 17 characters and the closing null.
std::string Mac(int i) {
    char text[18];
    std::snprintf(text, sizeof text, "02:00:00:00:%02x:%02x", (i >> 8) & 0xff, i & 0xff);
    return text;
}

// v0 holds 10.96.0.1 and fd00::1; no one holds the other 10.96.0.x, so a
// connection there is never answered. many.test has `silent` of those and,
// last in the resolver's order (IPv4 first), fd00::1.
class Scarcity : public testing::Test {
  protected:
    void SetUp() override {
        if (!space_.unavailable().empty()) {
            GTEST_SKIP() << space_.unavailable();
        }
        // nodad skips duplicate address detection, so that fd00::1 can be bound at once instead of
        // staying tentative for a while.
        ASSERT_TRUE(space_.AddPair("v0", "v1", {"10.96.0.1/24", "fd00::1/64 nodad"}))
            << space_.error();
        // Names in the hosts file are settled there; only a name missing from it goes on to the
        // name server.
        Write("nsswitch.conf", "hosts: files dns\n");
        Write("gai.conf", "precedence ::ffff:0:0/96 100\n");
        // The resolver alone would wait 30 s for an answer, so a run that ends sooner was ended by
        // the command's own deadline.
        Write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
        Hosts(0, 0);
    }

    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before a command starts.
        std::ofstream(etc_ / name, std::ios::trunc) << text;
    }

    // many.test with `silent` addresses before fd00::1, and n1.test ...
    // n<names>.test on 127.0.0.1.
    void Hosts(int silent, int names) {
        std::string text;
        for (int i = 0; i < silent; ++i) {
            text += "10.96.0." + std::to_string(i + 2) + " many.test\n";
        }
        text += "fd00::1 many.test\n";
        for (int i = 1; i <= names; ++i) {
            text += "127.0.0.1 n" + std::to_string(i) + ".test\n";
        }
        Write("hosts", text);
    }

    RunOptions Options() {
        RunOptions options;
        options.etcOverlay = etc_.path().string();
        options.env = {{"WAKEONLAN_CONFIG", config_.path()}};
        return options;
    }

    NetworkNamespace space_;
    TemporaryFolder etc_;
    TempFile config_{"", 0600, "config"};
};

TEST_F(Scarcity, ANameWithManyAddressesReachesItsLastWithinTheTimeout) {
    const int listener = Listen(AF_INET6, "fd00::1", kPort);
    ASSERT_GE(listener, 0);
    struct Case {
        int silent;
        unsigned long files;
        const char* timeout;
    };
    // Both cases have more addresses than descriptors, so the command cannot hold a connection
    // attempt open to every address at once. It must give up silent ones early enough to reach
    // fd00::1 before the timeout.
    for (const Case c : {Case{20, 16, "3"}, Case{250, 64, "8"}}) {
        SCOPED_TRACE(std::to_string(c.silent) + " addresses, ulimit -n " + std::to_string(c.files));
        Hosts(c.silent, 0);
        UdpListener wake(true);
        ASSERT_TRUE(wake.ok());
        RunOptions options = Options();
        options.fileLimit = c.files;
        const Result r = RunWakeOnLan({"--ip", "::1", "-p", wake.portText(), "-c", "1", "--wait",
                                       "many.test:" + std::to_string(kPort), "--timeout", c.timeout,
                                       "--resend", "0", "00:11:22:33:44:55"},
                                      options);
        if (r.status == 125) {
            GTEST_SKIP() << "no private mount namespace";
        }
        EXPECT_EQ(r.status, 0) << Describe(r);
        // The address in brackets proves that the last one answered, not merely that the command
        // ended well.
        EXPECT_NE(r.out.find(" s (fd00::1)\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    close(listener);

    // Nobody listens: the line that says so names at most 100 addresses.
    Hosts(250, 0);
    RunOptions options = Options();
    options.fileLimit = 64;
    // Port 2223 has no listener even on fd00::1, so the wait must run out, with status 3.
    const Result r = RunWakeOnLan({"--ip", "::1", "-c", "1", "--wait", "many.test:2223",
                                   "--timeout", "1", "--resend", "0", "00:11:22:33:44:55"},
                                  options);
    EXPECT_EQ(r.status, 3) << Describe(r);
    EXPECT_EQ(woltest::Lines(r.err), 1u) << r.err;
    EXPECT_LT(r.err.size(), 6000u) << r.err;
    EXPECT_NE(r.err.find(" more)\n"), std::string::npos) << r.err;
}

TEST_F(Scarcity, OutOfMemoryIsOneLineAtEveryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits";
#else
    // All 200 names resolve from the hosts file, so no run waits for a name server.
    Hosts(0, 200);
    std::string list;
    for (int i = 1; i <= 200; ++i) {
        list += Mac(i) + " n" + std::to_string(i) + ".test 9\n";
    }
    const TempFile listFile(list);
    // Which limit is enough depends on the machine, so no limit has a fixed outcome: a run either
    // succeeds silently or ends with status 1 and exactly one line. The shift turns megabytes into
    // bytes, 10 into 10485760.
    for (const unsigned long megabytes : {10, 20, 30, 40, 60, 100, 200, 500}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        RunOptions options = Options();
        options.memoryLimit = megabytes << 20;
        const Result r = RunWakeOnLan({"-q", "-c", "1", "-f", listFile.path()}, options);
        if (r.status == 125) {
            GTEST_SKIP() << "no private mount namespace";
        }
        if (r.status == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.status, 1) << Describe(r);
            EXPECT_EQ(r.err, "WakeOnLAN: out of memory\n");
        }
    }
#endif
}

TEST_F(Scarcity, NamesShareOneDeadlineAndEachMessageHasItsReason) {
    // A name server that takes every question and answers none.
    const int server = Listen(AF_INET, "127.0.0.1", 53);
    ASSERT_GE(server, 0);
    std::string list;
    for (int i = 1; i <= 120; ++i) {
        list += Mac(i) + " n" + std::to_string(i) + ".test 9\n";
    }
    const TempFile listFile(list);
    const auto begin = std::chrono::steady_clock::now();
    Result r = RunWakeOnLan({"-q", "-c", "1", "-f", listFile.path()}, Options());
    const auto took = std::chrono::steady_clock::now() - begin;
    if (r.status == 125) {
        GTEST_SKIP() << "no private mount namespace";
    }
    EXPECT_EQ(r.status, 1) << Describe(r);
    // One deadline for all: 120 names once took 16 s (2 s for each 16).
    EXPECT_LT(took, std::chrono::seconds(6));
    // 100 lines, then the count of the rest.
    EXPECT_EQ(woltest::Lines(r.err), 101u);
    EXPECT_NE(r.err.find("WakeOnLAN: cannot find the address of 'n1.test': no answer within 2 s "
                         "for 02:00:00:00:00:01\n"),
              std::string::npos)
        << r.err.substr(0, 400);
    // 120 names fail and 100 are shown, which leaves 20 for the last line.
    EXPECT_TRUE(
        r.err.ends_with("WakeOnLAN: 20 more destinations that cannot be sent to not "
                        "shown\n"))
        << r.err;
    // From here on nothing is bound to port 53, so look-ups in the runs below fail for another
    // reason than silence.
    close(server);

    // No name server at all, and few descriptors: each line has the reason
    // of its own look-up, never another thread's "Success".
    for (const unsigned long files : {16ul, 8ul}) {
        SCOPED_TRACE(files);
        RunOptions options = Options();
        options.fileLimit = files;
        r = RunWakeOnLan({"-q", "-c", "1", "-f", listFile.path()}, options);
        EXPECT_EQ(r.status, 1) << Describe(r);
        // "Success" is the text for errno 0, which would mean that a line was written without the
        // error of its look-up.
        EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err.substr(0, 2000);
        EXPECT_EQ(woltest::Lines(r.err), 101u);
    }
}

TEST_F(Scarcity, SendFailuresAreCappedAsBadEntriesAre) {
    // 150 destinations that no route reaches in the namespace.
    std::string list;
    // The namespace has routes only for the networks of its own addresses, and 198.51.100.x is in
    // none of them, so each send fails with ENETUNREACH.
    for (int i = 1; i <= 150; ++i) {
        list += Mac(i) + " 198.51.100." + std::to_string(i) + " 9\n";
    }
    const TempFile listFile(list);
    const Result r = RunWakeOnLan({"-q", "-c", "1", "-f", listFile.path()}, Options());
    if (r.status == 125) {
        GTEST_SKIP() << "no private mount namespace";
    }
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_EQ(woltest::Lines(r.err), 101u) << r.err;
    EXPECT_TRUE(r.err.starts_with(
        "WakeOnLAN: cannot send to 198.51.100.1 port 9: Network is unreachable\n"))
        << r.err.substr(0, 200);
    // 150 failures less the 100 shown leave 50; with this line that makes the 101 counted above.
    EXPECT_TRUE(r.err.ends_with("WakeOnLAN: 50 more send failures not shown\n")) << r.err;
}

}  // namespace
