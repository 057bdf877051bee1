// SPDX-License-Identifier: GPL-3.0-or-later
// --wait: the real command waking a loopback address and waiting for a TCP
// listener on loopback that this test starts when it chooses.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Process.h"

namespace {

using woltest::Describe;
using woltest::Result;
using woltest::RunningCommand;
using woltest::RunWakeOnLan;
using woltest::UdpListener;

// A TCP port on 127.0.0.1 that refuses connections until Listen().
class LatePort {
  public:
    // Binds without listening, and the kernel answers a connect to such a port with a refusal.
    // Binding also reserves the number, so the test can name the port in its arguments long before
    // anything listens there. port_ is set only when every call succeeded, so the early return
    // leaves it 0, which ok() reports.
    LatePort() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        // sin_port stays 0 from the braces, which asks the kernel for a free port; getsockname()
        // below then tells which one it chose.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~LatePort() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool ok() const { return port_ != 0; }
    // Nothing has to call accept(): once the socket listens, the kernel completes handshakes by
    // itself and queues up to the backlog, which is enough for a connection attempt to succeed.
    bool Listen() { return listen(fd_, 8) == 0; }
    std::string Target() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Builds the arguments shared by the tests that wait: one packet to the listener on loopback, then
// a wait for the port of `port`. `more` follows these defaults, so a row can give an option again,
// as the row with "-c 3" does after the "-c 1" here and then expects three packets. The MAC comes
// last.
std::vector<std::string> Wake(const UdpListener& packets, const LatePort& port,
                              std::vector<std::string> more) {
    std::vector<std::string> args = {"--ip", "127.0.0.1", "--port", packets.portText(),
                                     "-c",   "1",         "--wait", port.Target()};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("00:11:22:33:44:55");
    return args;
}

TEST(Wait, UpWhenTheListenerStartsLateWithTheWakeSentAgainMeanwhile) {
    UdpListener packets;
    LatePort port;
    ASSERT_TRUE(packets.ok() && port.ok());
    RunningCommand command(Wake(packets, port, {"--timeout", "30", "--resend", "1"}));
    std::string line;
    // The summary line is read while the command still runs and the port still refuses, which
    // shows that it is printed before the wait ends.
    ASSERT_TRUE(command.ReadLine(line));
    EXPECT_EQ(line,
              "Sent 1 packet for 00:11:22:33:44:55 to 127.0.0.1 port " + packets.portText() + ".");
    // The wake, then the same wake again a second later: the device is
    // still not up, and now it comes up.
    ASSERT_EQ(packets.ReceiveCount(2).size(), 2u);
    // Listening starts only after two packets have arrived, so the first attempts are certain to
    // be refused and the resend is certain to have happened.
    ASSERT_TRUE(port.Listen());
    Result r = command.Finish();
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(r.out.starts_with("127.0.0.1 is up after ")) << r.out;
    EXPECT_TRUE(r.out.ends_with(" s\n")) << r.out;
    // The second wake comes about a second after the first and the port opens only after that, so
    // an elapsed time of 0 s would be wrong.
    EXPECT_NE(r.out, "127.0.0.1 is up after 0 s\n");
}

TEST(Wait, Outcomes) {
    struct Case {
        const char* label;
        bool listening;
        std::vector<std::string> more;
        int status;
        std::string out;  // after the summary line
        std::string err;
        // Wakes that must reach the listener, copies included; 0 for the dry run.
        std::size_t packets;
    };
    const Case cases[] = {
        {"up at once", true, {}, 0, "127.0.0.1 is up after 0 s\n", "", 1},
        {"quiet", true, {"-q"}, 0, "", "", 1},
        // --timeout counts from the first packet, and so do the attempts: the
        // copies still to come hold up neither.
        {"the attempts begin with the first copy",
         true,
         {"-c", "3", "-d", "1000", "--timeout", "1", "--resend", "0"},
         0,
         "127.0.0.1 is up after 0 s\n",
         "",
         3},
        {"not in time",
         false,
         {"--timeout", "1", "--resend", "0"},
         3,
         "",
         " did not answer in time: no connection to port PORT within 1 s (last: Connection "
         "refused)\n",
         1},
        {"a dry run only tells", false, {"-n"}, 0, "then wait", "", 0},
        {"verbose: each attempt",
         false,
         {"-v", "--timeout", "1", "--resend", "0"},
         3,
         ": not up after 0 s: Connection refused\n",
         " did not answer in time: no connection to port PORT within 1 s (last: Connection "
         "refused)\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row gets its own listener and port, so neither packets nor a listening state carry
        // over from the row before.
        UdpListener packets;
        LatePort port;
        ASSERT_TRUE(packets.ok() && port.ok());
        if (c.listening) {
            ASSERT_TRUE(port.Listen());
        }
        Result r = RunWakeOnLan(Wake(packets, port, c.more));
        EXPECT_EQ(r.status, c.status) << Describe(r);
        std::string err = c.err;
        if (!err.empty()) {
            const std::string target = port.Target();
            err.replace(err.find("PORT"), 4, target.substr(target.find(':') + 1));
            err = "WakeOnLAN: 127.0.0.1" + err;
        }
        EXPECT_EQ(r.err, err);
        // Looks for a part of the output, since the summary line stands before it; standard error
        // above is compared whole.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(packets.Receive(c.packets ? 300 : 0).size(), c.packets);
    }
}

TEST(Wait, NothingSentMeansNoWait) {
    LatePort port;
    ASSERT_TRUE(port.ok());
    // The port listens, so a wait would succeed at once and print that the address is up. The
    // empty output below therefore shows that no wait took place.
    ASSERT_TRUE(port.Listen());
    Result r = RunWakeOnLan({"--ip", "127.0.0.1", "--interface", "no-such-if0", "-c", "1", "--wait",
                             port.Target(), "00:11:22:33:44:55"});
    EXPECT_EQ(r.status, 1) << Describe(r);
    EXPECT_NE(r.err.find("nothing was sent: not waiting for 127.0.0.1"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(Wait, HelpNamesExitStatus3) {
    Result help = RunWakeOnLan({"--help"});
    EXPECT_NE(help.out.find("--wait HOST[:PORT]"), std::string::npos);
    EXPECT_NE(help.out.find("3 --wait"), std::string::npos) << help.out;
}

}  // namespace
