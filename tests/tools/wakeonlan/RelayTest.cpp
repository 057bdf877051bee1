// SPDX-License-Identifier: GPL-3.0-or-later
// Waking through a relay, short of running ssh: the quoting of every remote word (checked
// against the real /bin/sh), relay texts, the configuration's keys, which devices go through
// which relay in how many runs, and ssh's arguments. The runs themselves: relay_test.sh.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "wol/Config.h"
#include "wol/Entries.h"
#include "wol/Options.h"
#include "wol/RelayPlan.h"
#include "wol/RelayRuns.h"
#include "wol/ShellQuote.h"

extern char** environ;

namespace {

// What /bin/sh makes of `line` as words: each printed with a zero byte after it.
std::string WordsOfShell(const std::string& line) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string script = "printf '%s\\0' " + line;
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        joined += word;
        joined += '\0';
    }
    return joined;
}

TEST(ShellQuote, Table) {
    const struct {
        std::string word;
        std::string quoted;
    } cases[] = {
        {"aa:bb:cc:dd:ee:ff", "aa:bb:cc:dd:ee:ff"},
        {"--password-file", "--password-file"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$(touch x)", "'$(touch x)'"},
        {"`id`", "'`id`'"},
        {"a;b", "'a;b'"},
        {"FOO=bar", "'FOO=bar'"},  // not an assignment as a first word
        {"~", "'~'"},
        {"line\nfeed", "'line\nfeed'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wol::ShellQuote(c.word), c.quoted) << c.word;
    }
}

// Random words of every byte but zero, quoted and read back by the real shell: the same bytes.
TEST(ShellQuote, TheShellReadsBackEveryWord) {
    std::mt19937 random(26);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> words;
        for (int w = 0; w < 8; ++w) {
            std::string word;
            const int size = static_cast<int>(random() % 12);
            for (int i = 0; i < size; ++i) {
                // Mostly the characters a shell treats specially.
                const std::string_view special = "'\"\\$`;|&<>(){}[]*?!~#= \t\n";
                word += random() % 2 ? special[random() % special.size()]
                                     : static_cast<char>(1 + random() % 255);
            }
            words.push_back(word);
        }
        EXPECT_EQ(WordsOfShell(wol::ShellCommandLine(words)), Joined(words));
    }
}

TEST(RelayTarget, Texts) {
    const struct {
        std::string text;
        std::string user, host;
        int port;  // -1: none; -2: refused
    } cases[] = {
        {"home", "", "home", -1},
        {"pi@10.0.0.2", "pi", "10.0.0.2", -1},
        {"root@nas.example:2222", "root", "nas.example", 2222},
        {"[fe80::1%eth0]:22", "", "fe80::1%eth0", 22},
        {"u@2001:db8::5", "u", "2001:db8::5", -1},
        {"-oProxyCommand=x", "", "", -2},
        {"-l@home", "", "", -2},
        {"home;id", "", "", -2},
        {"ho me", "", "", -2},
        {"home:", "", "", -2},
        {"home:70000", "", "", -2},
        {"[::1", "", "", -2},
        {"", "", "", -2},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto target = wol::ParseRelayTarget(c.text, error);
        if (c.port == -2) {
            EXPECT_FALSE(target) << c.text;
            EXPECT_NE(error, "") << c.text;
            continue;
        }
        ASSERT_TRUE(target) << c.text << ": " << error;
        EXPECT_EQ(target->user, c.user);
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port ? int(*target->port) : -1, c.port) << c.text;
    }
}

wol::ConfigFile Config(const std::string& text, bool isPrivate = true) {
    wol::ConfigFile file;
    std::string error;
    wol::ConfigParseOptions options;
    options.isPrivate = isPrivate;
    EXPECT_TRUE(wol::ParseConfig(text, "c.conf", options, file, error)) << error;
    return file;
}

TEST(RelayConfig, KeysAndRefusals) {
    const struct {
        std::string text;
        std::string error;  // a part of it; empty: accepted
    } cases[] = {
        {"via = pi@home\nvia-command = etherwake -i br-lan\nvia-ip = 10.0.0.255\n"
         "via-interface = eth1\n",
         ""},
        {"via = home;reboot\n", "c.conf:1: via: relay 'home;reboot'"},
        {"via-command = -x\n", "via-command must start with a command"},
        {"via = home\naddress = 10.0.0.255\n", "via and address exclude each other"},
        {"[00:11:22:33:44:55]\nvia = home\nraw = yes\ninterface = eth0\n", "via and interface"},
        {"via-interface = a/b\n", "via-interface:"},
        {"vias = home\n", "unknown key 'vias'"},
    };
    for (const auto& c : cases) {
        wol::ConfigFile file;
        std::string error;
        const bool ok = wol::ParseConfig(c.text, "c.conf", {}, file, error);
        EXPECT_EQ(ok, c.error.empty()) << c.text << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
}

struct Planned {
    wol::RelayPlan plan;
    std::vector<mac::MacAddress> local;
};

Planned Plan(std::vector<std::string_view> args, const std::vector<wol::ConfigFile>& files,
             std::vector<std::string> macs) {
    const wol::ParsedCommandLine parsed = wol::ParseCommandLine(args);
    EXPECT_EQ(parsed.error, "");
    wol::EntryList entries;
    for (const std::string& text : macs) {
        entries.macs.push_back(*mac::ParseMac(text));
    }
    Planned planned;
    planned.plan = wol::TakeRelayed(entries, parsed.options, files);
    planned.local = entries.macs;
    return planned;
}

// Another program on the relay takes the MACs only: what the command line asks of it is
// refused by name, and the configuration's general keys (meant for WakeOnLAN) are not passed.
TEST(RelayPlan, AnotherRelayCommandTakesOnlyTheMacs) {
    const std::vector<wol::ConfigFile> files = {
        Config("count = 2\n[00:00:00:00:00:03]\nvia = lab\nvia-command = etherwake -i br-lan\n")};
    const Planned quiet = Plan({"x"}, files, {"00:00:00:00:00:03"});
    ASSERT_EQ(quiet.plan.error, "");
    EXPECT_EQ(quiet.plan.runs.at(0).command,
              (std::vector<std::string>{"etherwake", "-i", "br-lan", "00:00:00:00:00:03"}));
    const Planned refused = Plan({"-c", "5", "x"}, files, {"00:00:00:00:00:03"});
    EXPECT_NE(
        refused.plan.error.find("--count cannot be passed to via-command 'etherwake -i br-lan'"),
        std::string::npos)
        << refused.plan.error;
}

TEST(RelayPlan, GroupsByRelayAndOptions) {
    const std::vector<wol::ConfigFile> files = {
        Config("[00:00:00:00:00:01]\nvia = pi@home\nvia-interface = br0\n"
               "[00:00:00:00:00:02]\nvia = pi@home\nvia-interface = br0\npassword = 1.2.3.4\n"
               "[00:00:00:00:00:03]\nvia = lab\nvia-command = etherwake -i br-lan\n"
               "[00:00:00:00:00:05]\nvia = pi@home\nvia-interface = br0\n")};
    const Planned p = Plan({"x"}, files,
                           {"00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03",
                            "00:00:00:00:00:04", "00:00:00:00:00:05"});
    ASSERT_EQ(p.plan.error, "");
    ASSERT_EQ(p.local.size(), 1u);
    EXPECT_EQ(mac::FormatMac(p.local[0]), "00:00:00:00:00:04");
    ASSERT_EQ(p.plan.runs.size(), 3u);
    const auto& home = p.plan.runs[0];
    EXPECT_EQ(home.target.text, "pi@home");
    EXPECT_EQ(home.command, (std::vector<std::string>{"WakeOnLAN", "--interface", "br0", "--",
                                                      "00:00:00:00:00:01", "00:00:00:00:00:05"}));
    EXPECT_EQ(p.plan.runs[1].command,
              (std::vector<std::string>{"WakeOnLAN", "--interface", "br0", "--password-file", "-",
                                        "--", "00:00:00:00:00:02"}));
    EXPECT_EQ(p.plan.runs[1].password, 1u);
    EXPECT_EQ(p.plan.runs[2].command,
              (std::vector<std::string>{"etherwake", "-i", "br-lan", "00:00:00:00:00:03"}));
}

TEST(RelayPlan, CommandLineOptionsGoToTheRelayOrAreRefused) {
    const Planned p = Plan(
        {"--via", "home", "-i", "10.0.0.255", "-p", "7", "--wait", "nas", "--timeout", "5", "x"},
        {}, {"00:00:00:00:00:01"});
    ASSERT_EQ(p.plan.error, "");
    EXPECT_TRUE(p.plan.waits);
    EXPECT_EQ(p.plan.connectTimeout, 5u);
    EXPECT_EQ(p.plan.runs.at(0).command,
              (std::vector<std::string>{"WakeOnLAN", "--port", "7", "--ip", "10.0.0.255", "--wait",
                                        "nas:22", "--timeout", "5", "--resend", "10", "--",
                                        "00:00:00:00:00:01"}));
    for (std::vector<std::string_view> args :
         {std::vector<std::string_view>{"--via", "home", "-6", "x"},
          {"--via", "home", "--raw", "-I", "eth0", "x"},
          {"--via", "home", "--neighbours"}}) {
        const wol::ParsedCommandLine parsed = wol::ParseCommandLine(args);
        EXPECT_NE(parsed.error.find(std::string(args[2]) + " does not go through a relay"),
                  std::string::npos)
            << parsed.error;
    }
    // A relay from the configuration refuses them as well, before anything is sent.
    const std::vector<wol::ConfigFile> files = {Config("via = home\n")};
    const wol::ParsedCommandLine parsed =
        wol::ParseCommandLine(std::vector<std::string_view>{"-6", "x"});
    wol::EntryList entries;
    entries.macs.push_back(*mac::ParseMac("00:00:00:00:00:01"));
    EXPECT_NE(wol::TakeRelayed(entries, parsed.options, files).error.find("-6 does not go"),
              std::string::npos);
}

TEST(RelayPlan, ManyDevicesShareRunsWithinTheCommandLimit) {
    std::vector<std::string> macs;
    for (int i = 0; i < 12000; ++i) {
        char text[18];
        std::snprintf(text, sizeof text, "02:00:00:00:%02x:%02x", i / 256, i % 256);
        macs.emplace_back(text);
    }
    const Planned few = Plan({"--via", "home", "x"}, {},
                             std::vector<std::string>(macs.begin(), macs.begin() + 1000));
    EXPECT_EQ(few.plan.runs.size(), 1u);
    const Planned many = Plan({"--via", "home", "x"}, {}, macs);
    ASSERT_EQ(many.plan.runs.size(), 3u);
    std::size_t devices = 0;
    for (const wol::RelayRun& run : many.plan.runs) {
        EXPECT_LE(wol::ShellCommandLine(run.command).size(), wol::kMaxRelayCommandBytes);
        devices += run.devices;
    }
    EXPECT_EQ(devices, macs.size());
}

TEST(RelayRuns, SshArguments) {
    wol::RelayRun run;
    std::string error;
    run.target = *wol::ParseRelayTarget("pi@home:2222", error);
    run.command = {"WakeOnLAN", "--", "00:00:00:00:00:01"};
    EXPECT_EQ(wol::ShellCommandLine(wol::SshArguments(run, 4, true)),
              "ssh -T -x -a -o 'BatchMode=yes' -o 'ClearAllForwardings=yes' -o "
              "'PermitLocalCommand=no' -o 'ConnectTimeout=4' -o 'StrictHostKeyChecking=yes' -l pi "
              "-p 2222 -- home 'WakeOnLAN -- 00:00:00:00:00:01'");
    const auto args = wol::SshArguments(run, 4, false);
    EXPECT_EQ(std::count(args.begin(), args.end(), "StrictHostKeyChecking=yes"), 0);
    // The user's own choice in ~/.ssh/config stands.
    EXPECT_TRUE(wol::LeavesHostKeyCheckingUnset("user pi\nstricthostkeychecking ask\n"));
    EXPECT_FALSE(wol::LeavesHostKeyCheckingUnset("stricthostkeychecking accept-new\n"));
    EXPECT_FALSE(wol::LeavesHostKeyCheckingUnset("stricthostkeychecking false\n"));
}

TEST(RelayRuns, PasswordLine) {
    EXPECT_EQ(wol::PasswordLine(*wol::ParsePassword("1.2.3.4")), "1.2.3.4\n");
    EXPECT_EQ(wol::PasswordLine(*wol::ParsePassword("AA-bb-0c-dd-ee-ff")), "aa:bb:0c:dd:ee:ff\n");
}

}  // namespace
