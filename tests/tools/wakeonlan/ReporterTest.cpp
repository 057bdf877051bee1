// SPDX-License-Identifier: GPL-3.0-or-later
// The command's one reporter: its lines come after what standard output
// holds, -q silences warnings and notes but never problems, a note is told
// once, and the status is the highest of the problems.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "wol/ExitStatus.h"
#include "wol/Output.h"

namespace {

// Standard output and standard error on one pipe, as on a terminal.
struct Pipe {
    Pipe() {
        if (pipe(fds) != 0) {
            fds[0] = fds[1] = -1;
        }
    }
    ~Pipe() {
        for (int fd : fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    int fds[2];
};

class Reporting : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_GE(pipe_.fds[0], 0); }
    // What the pipe holds once both writers are flushed; nothing can be
    // written after.
    std::string written() {
        out_.flush();
        err_.flush();
        close(pipe_.fds[1]);
        pipe_.fds[1] = -1;
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = read(pipe_.fds[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    Pipe pipe_;
    wol::Writer out_{pipe_.fds[1]};
    wol::Writer err_{pipe_.fds[1], true};
    wol::Reporter reporter_{out_, err_};
};

TEST_F(Reporting, ALineComesAfterTheOutputBeforeIt) {
    out_ << "sent 00:11:22:33:44:55\n";
    reporter_.problem(wol::kExitSendFailed, "cannot send to 127.0.0.1 port 9");
    out_ << "Sent 1 packet.\n";
    EXPECT_EQ(written(),
              "sent 00:11:22:33:44:55\nWakeOnLAN: cannot send to 127.0.0.1 port 9\n"
              "Sent 1 packet.\n");
}

TEST_F(Reporting, TheStatusIsTheHighestOfTheProblems) {
    reporter_.problem(wol::kExitUsage, "bad line");
    reporter_.problem(wol::kExitSendFailed, "cannot send");
    reporter_.tell("a line of its own");
    EXPECT_EQ(reporter_.status(), wol::kExitUsage);
    EXPECT_EQ(written(),
              "WakeOnLAN: bad line\nWakeOnLAN: cannot send\nWakeOnLAN: a line of its own\n");
}

TEST_F(Reporting, QuietSilencesWarningsAndNotesButNotProblems) {
    reporter_.warning("shown");
    reporter_.note("skipped eth1: no broadcast address");
    reporter_.note("skipped eth1: no broadcast address");  // told once
    reporter_.setQuiet(true);
    reporter_.warning("not shown");
    reporter_.note("skipped eth2: down");
    reporter_.problem(wol::kExitUsage, "still told");
    EXPECT_EQ(written(),
              "WakeOnLAN: warning: shown\nWakeOnLAN: skipped eth1: no broadcast address\n"
              "WakeOnLAN: still told\n");
}

}  // namespace
