// SPDX-License-Identifier: GPL-3.0-or-later
// --wait on a host name and on addresses that need a scope, in a network
// namespace of the test's own: the name's addresses live on a veth pair
// there, and the command reads its own hosts file, resolver and address
// order (bind mounts in a mount namespace of its own). Nothing leaves the
// namespace.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "Namespace.h"
#include "Process.h"

namespace {

using woltest::Describe;
using woltest::NetworkNamespace;
using woltest::Result;
using woltest::RunningCommand;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;
using woltest::UdpListener;

// Any port: nothing else listens in a fresh namespace.
constexpr std::uint16_t kPort = 2222;
const std::string kPortText = std::to_string(kPort);

// A TCP listener on one address of the namespace, port kPort.
class Listener {
  public:
    explicit Listener(const std::string& address, const std::string& scope = "") {
        sockaddr_storage storage{};
        socklen_t size = 0;
        auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
        auto* four = reinterpret_cast<sockaddr_in*>(&storage);
        if (inet_pton(AF_INET6, address.c_str(), &six->sin6_addr) == 1) {
            six->sin6_family = AF_INET6;
            six->sin6_port = htons(kPort);
            six->sin6_scope_id = scope.empty() ? 0 : if_nametoindex(scope.c_str());
            size = sizeof *six;
        } else {
            inet_pton(AF_INET, address.c_str(), &four->sin_addr);
            four->sin_family = AF_INET;
            four->sin_port = htons(kPort);
            size = sizeof *four;
        }
        fd_ = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&storage), size) != 0 ||
            listen(fd_, 16) != 0) {
            error_ = errno;
        }
    }
    ~Listener() {
        stop_ = true;
        if (fd_ >= 0) {
            shutdown(fd_, SHUT_RDWR);  // ends a blocked accept
        }
        if (resetter_.joinable()) {
            resetter_.join();
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool ok() const { return error_ == 0; }
    // Connections taken so far (and not taken by the resetting thread).
    int Accepted() {
        int count = 0;
        for (;;) {
            const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                return count;
            }
            close(fd);
            ++count;
        }
    }
    // From now on every connection is accepted and at once reset.
    void ResetEachConnection() {
        fcntl(fd_, F_SETFL, 0);  // the thread waits in accept
        resetter_ = std::thread([this] {
            while (!stop_) {
                const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) {
                    return;
                }
                const linger abort{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                close(fd);
            }
        });
    }

  private:
    int fd_ = -1;
    int error_ = 0;
    std::atomic<bool> stop_{false};
    std::thread resetter_;
};

// The output with every "after 3 s" as "after N s": how long a round took
// is the machine's business.
std::string Rounded(const std::string& out) {
    static const std::regex seconds("after [0-9]+ s");
    return std::regex_replace(out, seconds, "after N s");
}

void Rewrite(const std::string& path, const std::string& contents) {
    // In place: the command sees the file through a bind mount of its inode.
    std::ofstream(path, std::ios::trunc) << contents;
}

// v0 holds 10.96.0.1 and fd00::1 (and fe80::1); its peer v1 holds nothing
// and so answers no ARP question for 10.96.0.2. The names:
//   dual.test    10.96.0.1 and fd00::1
//   silent.test  10.96.0.2 (never answers) and fd00::1
// The address order puts IPv4 first (as /etc/gai.conf can), so that -6
// makes a difference.
class WaitOnNames : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = woltest::MountNamespaceUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        if (!space_.unavailable().empty()) {
            GTEST_SKIP() << space_.unavailable();
        }
        ASSERT_TRUE(
            space_.AddPair("v0", "v1", {"10.96.0.1/24", "fd00::1/64 nodad", "fe80::1/64 nodad"}))
            << space_.error();
    }

    // The command waking ::1 (port `wake`), then waiting as `more` says.
    std::vector<std::string> Args(const UdpListener& wake, std::vector<std::string> more) {
        std::vector<std::string> args = {"--ip", "::1", "-p", wake.portText(), "-c", "1"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back("00:11:22:33:44:55");
        return args;
    }

    RunOptions Options() {
        RunOptions options;
        options.bindMounts = {{hosts_.path(), "/etc/hosts"},
                              {nsswitch_.path(), "/etc/nsswitch.conf"},
                              {resolvConf_.path(), "/etc/resolv.conf"},
                              {gaiConf_.path(), "/etc/gai.conf"}};
        return options;
    }

    NetworkNamespace space_;
    TempFile hosts_{
        "10.96.0.1 dual.test\nfd00::1 dual.test\n"
        "10.96.0.2 silent.test\nfd00::1 silent.test\n",
        0644};
    TempFile nsswitch_{"hosts: files dns\n", 0644};
    // A name server that never answers, when a test starts one.
    TempFile resolvConf_{"nameserver 127.0.0.1\noptions timeout:30 attempts:1\n", 0644};
    TempFile gaiConf_{"precedence ::ffff:0:0/96 100\n", 0644};
};

TEST_F(WaitOnNames, EveryAddressOfTheNameIsTriedInTheResolversOrder) {
    struct Case {
        const char* label;
        std::vector<std::string> listening;
        std::vector<std::string> more;
        int status;
        std::string out;  // the line after the summary
        std::string err;
    };
    const Case cases[] = {
        {"only the IPv6 address listens",
         {"fd00::1"},
         {},
         0,
         "dual.test is up after N s (fd00::1)",
         ""},
        {"... with -6", {"fd00::1"}, {"-6"}, 0, "dual.test is up after N s (fd00::1)", ""},
        {"both listen: the first in the resolver's order answers",
         {"10.96.0.1", "fd00::1"},
         {},
         0,
         "dual.test is up after N s (10.96.0.1)",
         ""},
        {"... and -6 puts IPv6 first",
         {"10.96.0.1", "fd00::1"},
         {"-6"},
         0,
         "dual.test is up after N s (fd00::1)",
         ""},
        {"only the IPv4 address listens, with -6",
         {"10.96.0.1"},
         {"-6"},
         0,
         "dual.test is up after N s (10.96.0.1)",
         ""},
        {"an address that never answers does not hold up the next",
         {"fd00::1"},
         {"--wait", "silent.test:" + kPortText},
         0,
         "silent.test is up after N s (fd00::1)",
         ""},
        {"none listens",
         {},
         {"--timeout", "1", "--resend", "0"},
         3,
         "",
         "WakeOnLAN: dual.test did not answer in time: no connection to port 2222 within 1 s "
         "(last: 10.96.0.1: Connection refused; [fd00::1]: Connection refused)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::unique_ptr<Listener>> listeners;
        for (const std::string& address : c.listening) {
            listeners.push_back(std::make_unique<Listener>(address));
            ASSERT_TRUE(listeners.back()->ok()) << address;
        }
        UdpListener wake(true);
        ASSERT_TRUE(wake.ok());
        std::vector<std::string> more = {"--wait", "dual.test:" + kPortText};
        more.insert(more.end(), c.more.begin(), c.more.end());
        Result r = RunWakeOnLan(Args(wake, more), Options());
        EXPECT_EQ(r.status, c.status) << Describe(r);
        EXPECT_EQ(r.err, c.err);
        EXPECT_NE(Rounded(r.out).find("\n" + c.out), std::string::npos) << r.out;
        EXPECT_EQ(wake.Drain().size(), 1u);
        // Only the address that answered was connected to.
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            const bool answered =
                c.status == 0 && r.out.find("(" + c.listening[i] + ")") != std::string::npos;
            EXPECT_EQ(listeners[i]->Accepted(), answered ? 1 : 0) << c.listening[i];
        }
    }
}

TEST_F(WaitOnNames, AListenerThatAcceptsAndResetsIsUpEveryTime) {
    Listener listener("10.96.0.1");
    ASSERT_TRUE(listener.ok());
    listener.ResetEachConnection();
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        UdpListener wake(true);
        ASSERT_TRUE(wake.ok());
        Result r = RunWakeOnLan(
            Args(wake, {"--wait", "10.96.0.1:" + kPortText, "--timeout", "2", "--resend", "0"}),
            Options());
        EXPECT_EQ(r.status, 0) << Describe(r);
        EXPECT_NE(Rounded(r.out).find("10.96.0.1 is up after N s\n"), std::string::npos) << r.out;
    }
}

TEST_F(WaitOnNames, ANameIsLookedUpAgainInEachRound) {
    Rewrite(hosts_.path(), "# late.test is not known yet\n");
    UdpListener wake(true);
    ASSERT_TRUE(wake.ok());
    RunningCommand command(
        Args(wake, {"-v", "--wait", "late.test:" + kPortText, "--timeout", "30", "--resend", "0"}),
        Options());
    std::string line;
    do {
        ASSERT_TRUE(command.ReadLine(line)) << "no round failed for want of the name";
    } while (line.find("cannot find the address of 'late.test'") == std::string::npos);
    // Now the name has an address, and something listens there.
    Listener listener("fd00::1");
    ASSERT_TRUE(listener.ok());
    Rewrite(hosts_.path(), "fd00::1 late.test\n");
    Result r = command.Finish();
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_NE(r.out.find("late.test is up after "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s (fd00::1)\n"), std::string::npos) << r.out;
}

TEST_F(WaitOnNames, AResolverThatNeverAnswersIsBoundedByTheTimeout) {
    // A name server on the namespace's loopback that takes every question
    // and answers none; the resolver itself would wait 30 s.
    const int server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    UdpListener wake(true);
    ASSERT_TRUE(wake.ok());
    Result r = RunWakeOnLan(
        Args(wake, {"-v", "--wait", "slow.test:" + kPortText, "--timeout", "1", "--resend", "0"}),
        Options());
    close(server);
    EXPECT_EQ(r.status, 3) << Describe(r);
    EXPECT_EQ(r.err,
              "WakeOnLAN: slow.test did not answer in time: no connection to port 2222 within 1 s "
              "(last: cannot find the address of 'slow.test': the resolver has not answered)\n");
    // Every round the command tells of came within the second it was given.
    const std::regex round("not up after ([0-9]+) s");
    int rounds = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), round), end; it != end; ++it) {
        ++rounds;
        EXPECT_LE(std::stoi((*it)[1]), 1) << r.out;
    }
    EXPECT_GE(rounds, 1) << r.out;
}

TEST_F(WaitOnNames, ALinkLocalAddressNeedsAUsableScope) {
    Listener listener("fe80::1", "v0");
    ASSERT_TRUE(listener.ok());
    struct Case {
        std::vector<std::string> more;
        int status;
        std::string err;
        std::size_t woken;
    };
    const Case cases[] = {
        {{"--wait", "[fe80::1]:" + kPortText},
         2,
         "WakeOnLAN: --wait: 'fe80::1' is a link-local address: name its interface with "
         "--interface NAME or [ADDRESS%NAME]:PORT\n",
         0},
        {{"--wait", "[fe80::1%nosuch]:" + kPortText},
         1,
         "WakeOnLAN: --wait: there is no interface 'nosuch' for the scope of 'fe80::1%nosuch'\n",
         0},
        {{"--wait", "[fe80::1%v0]:" + kPortText}, 0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more[1]);
        UdpListener wake(true);
        ASSERT_TRUE(wake.ok());
        Result r = RunWakeOnLan(Args(wake, c.more), Options());
        EXPECT_EQ(r.status, c.status) << Describe(r);
        EXPECT_EQ(r.err, c.err);
        // Refused before anything is sent.
        EXPECT_EQ(wake.Drain().size(), c.woken);
    }
    // --interface gives the scope: the wake goes out on v0 (to an address
    // nobody there has), and the wait reaches fe80::1 through it.
    Result r = RunWakeOnLan({"-I", "v0", "--ip", "fd00::5", "-c", "1", "--wait",
                             "[fe80::1]:" + kPortText, "00:11:22:33:44:55"},
                            Options());
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_NE(Rounded(r.out).find("\nfe80::1 is up after N s\n"), std::string::npos) << r.out;
}

}  // namespace
