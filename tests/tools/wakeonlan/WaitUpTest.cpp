// SPDX-License-Identifier: GPL-3.0-or-later
// --wait-up: a device given by its MAC only, watched where the command finds
// it, in a network namespace of the test's own. v0 holds 10.96.0.1, which
// refuses every port (up: its own TCP answered); 10.96.0.2 is nobody's (never
// up). The command sees the test's /etc/ethers, hosts and nsswitch.conf (an
// overlay on /etc in a mount namespace of its own); its wake goes to ::1.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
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

// Serves as the operand, in the section, ethers and neighbour entries, and as the hardware address
// given to v1 in the last test. The 02 in its first byte marks it as locally administered.
constexpr const char* kMac = "02:00:00:00:00:2a";

// Makes elapsed times comparable: "is up after 3 s" becomes "is up after N s". A limit such as
// "within 1 s" lacks the word "after" and stays as it is, so rows still check it exactly.
std::string Rounded(const std::string& out) {
    static const std::regex seconds("after [0-9]+ s");
    return std::regex_replace(out, seconds, "after N s");
}

class WaitUp : public testing::Test {
  protected:
    void SetUp() override {
        // A skip or a failed assertion in SetUp() keeps the test body from running, so the tests
        // can rely on v0 and the three files being there.
        if (!space_.unavailable().empty()) {
            GTEST_SKIP() << space_.unavailable();
        }
        ASSERT_TRUE(space_.AddPair("v0", "v1", {"10.96.0.1/24"})) << space_.error();
        Write("hosts", "10.96.0.1 up.test\n10.96.0.2 silent.test\n");
        // Names are looked up in the hosts file only, so no DNS server takes part and nowhere.test
        // has no address on any machine.
        Write("nsswitch.conf", "hosts: files\n");
        Write("ethers", "");
    }

    // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end
    // of the statement and the text is complete before the command starts.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(etc_ / name, std::ios::trunc) << text;
    }

    // The command waking ::1, then waiting for kMac as `more` says.
    Result Run(const std::vector<std::string>& more, const std::string& config = "",
               std::vector<std::string> operands = {kMac}) {
        // -v is needed for the "watching" lines the rows look for. One copy and no resend make the
        // expected count exactly one packet per run. Options from `more` come before the operands.
        std::vector<std::string> args = {"-v", "--ip", "::1",       "-p",       wake_.portText(),
                                         "-c", "1",    "--wait-up", "--resend", "0"};
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), operands.begin(), operands.end());
        // Must live until the command has finished, since the environment passes only its path; it
        // is removed on return.
        TempFile configFile(config, 0600, "config");
        RunOptions options;
        options.env = {{"WAKEONLAN_CONFIG", configFile.path()}};
        options.etcOverlay = etc_.path().string();
        return RunWakeOnLan(args, options);
    }

    // Members are built in this order, so space_ exists before wake_ opens its socket. The order
    // matters because a socket stays in the network namespace it was created in.
    NetworkNamespace space_;
    TemporaryFolder etc_;
    UdpListener wake_{true};
};

TEST_F(WaitUp, EachPlaceInItsOrder) {
    struct Case {
        const char* label;
        std::string config;
        std::string ethers;
        std::vector<std::vector<std::string>> neighbours;  // `ip neigh add` arguments
        std::vector<std::string> more;
        std::vector<std::string> operands;
        int status;
        std::string watching;  // the -v line that names the place
        std::string last;      // the line that ends standard output, or standard error
    };
    const std::string mac = kMac;
    // The words after "ip neigh replace". This entry ties the MAC to the silent address, so a row
    // that must prefer another place would time out if it used this one.
    const std::vector<std::string> stale = {"10.96.0.2", "lladdr", mac,    "dev",
                                            "v0",        "nud",    "stale"};
    // The same MAC at the address that answers. As a permanent entry it does not age, so it is
    // still there when the command reads the tables.
    const std::vector<std::string> here = {"10.96.0.1", "lladdr", mac,        "dev",
                                           "v0",        "nud",    "permanent"};
    const Case cases[] = {
        {"the section's host, before every other place",
         "[" + mac + "]\nhost = 10.96.0.1\n",
         mac + " 10.96.0.2\n",
         {stale},
         {"--name", "silent.test"},
         {mac},
         0,
         "watching " + mac + " at 10.96.0.1, from its configuration section",
         "10.96.0.1 is up after N s (port 22)"},
        {"the section's host with its port: that port only",
         "[" + mac + "]\nhost = 10.96.0.2:2222\n",
         mac + " 10.96.0.1\n",
         {},
         {"--timeout", "1"},
         {mac},
         3,
         "waiting up to 1 s for 10.96.0.2 port 2222",
         "WakeOnLAN: 10.96.0.2 did not answer in time: no connection to port 2222 and no "
         "neighbour answer within 1 s (last: no answer)"},
        {"/etc/ethers with an address, before the neighbour tables",
         "",
         "# devices\n" + mac + " 10.96.0.1\n",
         {stale},
         {},
         {mac},
         0,
         "watching " + mac + " at 10.96.0.1, from /etc/ethers",
         "10.96.0.1 is up after N s (port 22)"},
        {"/etc/ethers with a name that has an address",
         "",
         mac + " up.test\n",
         {},
         {},
         {mac},
         0,
         "watching " + mac + " at up.test, from /etc/ethers",
         "up.test is up after N s (10.96.0.1 port 22)"},
        {"/etc/ethers with a name that has none: the neighbour tables",
         "",
         mac + " nowhere.test\n",
         {here},
         {},
         {mac},
         0,
         "watching " + mac + " at 10.96.0.1, from the neighbour tables",
         "10.96.0.1 is up after N s (port 22)"},
        {"the address the neighbour tables heard last",
         "",
         "",
         {here},
         {"--name", "silent.test"},
         {mac},
         0,
         "watching " + mac + " at 10.96.0.1, from the neighbour tables",
         "10.96.0.1 is up after N s (port 22)"},
        {"last, --name",
         "",
         "",
         {},
         {"--name=up.test"},
         {mac},
         0,
         "watching " + mac + " at up.test, from its name",
         "up.test is up after N s (10.96.0.1 port 22)"},
        {"last, the name of its list line",
         "",
         "",
         {},
         {"-f", "LIST"},
         {},
         0,
         "watching " + mac + " at up.test, from its name",
         "up.test is up after N s (10.96.0.1 port 22)"},
        {"a name that is no host name is not watched",
         "",
         "",
         {},
         {"--name", "Living room"},
         {mac},
         4,
         "",
         "WakeOnLAN: --wait-up: no address to watch " + mac +
             " at: no section for it has a host key, /etc/ethers does not name it, the "
             "neighbour tables do not know it, and its name 'Living room' is no host name; "
             "nothing was sent"},
        {"nowhere at all",
         "",
         "02:00:00:00:00:01 other\n",
         {},
         {},
         {mac},
         4,
         "",
         "WakeOnLAN: --wait-up: no address to watch " + mac +
             " at: no section for it has a host key, /etc/ethers does not name it, the "
             "neighbour tables do not know it, and it has no name (give one with --name "
             "NAME); nothing was sent"},
    };
    // The path of this file is known only at run time, so the row that needs it writes LIST, which
    // the loop replaces.
    const TempFile list("up.test| " + mac + "\n", 0644, "list");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write("ethers", c.ethers);
        ASSERT_TRUE(space_.Ip({"neigh", "flush", "dev", "v0", "nud", "all"}));
        for (const std::vector<std::string>& entry : c.neighbours) {
            std::vector<std::string> args = {"neigh", "replace"};
            args.insert(args.end(), entry.begin(), entry.end());
            ASSERT_TRUE(space_.Ip(args)) << space_.error();
        }
        std::vector<std::string> more = c.more;
        for (std::string& word : more) {
            word = word == "LIST" ? list.path() : word;
        }
        const Result r = Run(more, c.config, c.operands);
        // 125 stands for a run without its own mount namespace. The overlay on /etc would then be
        // absent, so the results would say nothing about the ethers and hosts files written here.
        if (r.status == 125) {
            GTEST_SKIP() << "no private mount namespace";
        }
        EXPECT_EQ(r.status, c.status) << Describe(r);
        const std::string out = Rounded(r.out);
        // Rows that end with status 4 find no address, so they have no such line to expect.
        if (!c.watching.empty()) {
            EXPECT_NE(out.find(c.watching + "\n"), std::string::npos) << out;
        }
        if (c.status == 0) {
            // The leading line feed makes `last` match a whole final line and not just the tail of
            // one; the -v lines stand before it.
            EXPECT_TRUE(out.ends_with("\n" + c.last + "\n")) << out;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err, c.last + "\n");
        }
        // Status 4 is told before anything is sent.
        EXPECT_EQ(wake_.Drain().size(), c.status == 4 ? 0u : 1u);
    }
}

TEST_F(WaitUp, OneDeviceOnly) {
    // The name would give an address to watch, so the refusal comes from the second MAC alone. It
    // has to come before the sending, as the empty listener shows.
    const Result r = Run({"--name", "up.test"}, "", {kMac, "02:00:00:00:00:01"});
    if (r.status == 125) {
        GTEST_SKIP() << "no private mount namespace";
    }
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.err, "WakeOnLAN: --wait-up waits for one device, and more were given\n");
    EXPECT_EQ(wake_.Drain().size(), 0u);
}

// A device that answers ARP but no TCP segment is up by its neighbour entry
// alone: a second namespace holds 10.96.0.2 as a /32 on kMac, and has no
// route back for a reset.
TEST_F(WaitUp, ANeighbourAnswerIsUp) {
    // Carries one byte from the child once it has tried to leave the namespace. Without that wait,
    // v1 could be moved while the child is still in the test's own namespace.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
        close(ready[0]);
        const char done = unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
        // The child leaves through _exit() on every path, so it never runs the destructors or the
        // test framework's exit work that it inherited through fork().
        if (write(ready[1], &done, 1) != 1) {
            _exit(1);
        }
        // A network namespace lasts while a process is in it, so the child stays asleep to keep it
        // until the Reaper kills it.
        pause();
        _exit(0);
    }
    // With the parent's copy of the write end closed, a child that dies before writing makes
    // read() return 0, which fails the assertion below; otherwise the read would block forever.
    close(ready[1]);
    char done = 'n';
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    // Ends the child on every way out from here on, as a failed ASSERT or a skip returns early and
    // the child would sleep on. waitpid() then collects it, so no zombie remains. It stands before
    // the check of `done` to cover that return too.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{other};
    ASSERT_EQ(done, 'y');
    const std::string pid = std::to_string(other);
    // Moving an interface to another namespace takes it down and drops its addresses, so v1 gets
    // its address and is brought up again over there.
    ASSERT_TRUE(space_.Ip({"link", "set", "v1", "netns", pid})) << space_.error();
    // Runs a command inside the child's network namespace through nsenter and waits for it. True
    // only when it started, exited by itself and returned 0; a command killed by a signal counts
    // as failed.
    const auto there = [&](std::vector<std::string> args) {
        std::vector<std::string> strings = {"nsenter", "-t", pid, "-n"};
        strings.insert(strings.end(), args.begin(), args.end());
        // Holds pointers into `strings`, which must not change from here until the spawn. The list
        // has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& s : strings) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        pid_t child = -1;
        // posix_spawnp() returns the error number itself, so any value but 0 means that no child
        // was started and there is nothing to wait for.
        if (posix_spawnp(&child, "nsenter", nullptr, nullptr, argv.data(), environ) != 0) {
            return false;
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // Set before v1 comes up, so its ARP replies carry kMac from the start, the MAC the command is
    // asked to watch.
    ASSERT_TRUE(there({"ip", "link", "set", "v1", "address", kMac}));
    ASSERT_TRUE(there({"ip", "addr", "add", "10.96.0.2/32", "dev", "v1"}));
    ASSERT_TRUE(there({"ip", "link", "set", "v1", "up"}));
    ASSERT_TRUE(space_.Ip({"link", "set", "v0", "up"}));
    const Result r = Run({"--name", "silent.test", "--timeout", "20"});
    if (r.status == 125) {
        GTEST_SKIP() << "no private mount namespace";
    }
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_TRUE(
        Rounded(r.out).ends_with("\nsilent.test is up after N s (its neighbour entry answered)\n"))
        << r.out;
}

}  // namespace
