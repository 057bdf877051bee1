// SPDX-License-Identifier: GPL-3.0-or-later
// Each start-up failure: its exact line, the release of just what was
// acquired, in order, and an exit status that is not success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <sstream>

#include "ProgramFixture.h"

// Checks the program's start and end in two ways. Most tests run it inside the test process
// through RunningProgram, with chosen libraries missing, and compare the captured standard output,
// the exit status and the trace of what was opened and closed. The last test spawns the real
// executable with a changed copy of this environment, and so sees its true output streams and exit
// status.
extern char** environ;

namespace {

// Runs `action` with standard output going to a file, and returns what it wrote.
template <typename Action>
std::string CaptureStdout(Action action) {
    // The process id keeps test processes that run side by side from sharing the file.
    const std::string file =
        std::filesystem::temp_directory_path() / ("dorvale-stdout-" + std::to_string(::getpid()));
    // Text still in the buffer from before would otherwise end up in the file.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    action();
    // Must come before the old descriptor is put back, or buffered text of the action would go to
    // the real output and be missing from the result.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(file);
    return text.str();
}

struct FailureCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    std::set<std::string> missing;
    FailureCode code;
    const char* message;
    std::vector<std::string> trace;
};

// GoogleTest finds this by argument type and uses it in its messages, which would otherwise show
// the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.label;
}

std::string PngBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    return bytes.toStdString();
}

class StartupFailure : public testing::TestWithParam<FailureCase> {};

}  // namespace

TEST_P(StartupFailure, PrintsItsLineReleasesInOrderAndFails) {
    const FailureCase& c = GetParam();
    int status = -1;
    std::vector<std::string> trace;
    // The program lives and dies inside the action, so what it prints while being destroyed is
    // captured too. Status and trace are copied out before that.
    const std::string printed = CaptureStdout([&] {
        // A program icon, so that its release shows in the order too.
        RunningProgram running(
            {.noListFile = true, .missingLibraries = c.missing, .iconBytes = PngBytes()});
        EXPECT_EQ(running.started(), c.code);
        status = running.quit();
        trace = running.trace();
    });
    EXPECT_EQ(printed, c.message);
    EXPECT_EQ(status, 20);
    EXPECT_EQ(trace, c.trace);
}

// A library that fails to open leaves no entry, so the first trace is empty. The releases are not
// a plain reversal: in the last case muimaster.library is closed before the icon is freed,
// although the icon was opened later.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, StartupFailure,
    testing::Values(
        FailureCase{
            "NoLocale", {"locale.library"}, ErrNoLocale, "Failed to open locale.library.\n", {}},
        FailureCase{"NoToolkit",
                    {"muimaster.library"},
                    ErrNoMuiMaster,
                    "Failed to open muimaster.library.\n",
                    {"open locale.library", "open locale", "close locale", "close locale.library"}},
        FailureCase{"NoIconLibrary",
                    {"icon.library"},
                    ErrNoIcon,
                    "Failed to open icon.library.\n",
                    {"open locale.library", "open locale", "open muimaster.library",
                     "close muimaster.library", "close locale", "close locale.library"}},
        FailureCase{"NoAboutClass",
                    {"Aboutbox.mcc"},
                    ErrNoApp,
                    "Failed to create application.\n",
                    {"open locale.library", "open locale", "open muimaster.library",
                     "open icon.library", "open icon", "close muimaster.library", "free icon",
                     "close icon.library", "close locale", "close locale.library"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

TEST(NormalEnd, PrintsNothingAndReleasesEverythingInOrder) {
    int status = -1;
    std::vector<std::string> trace;
    const std::string printed = CaptureStdout([&] {
        RunningProgram running({.noListFile = true});
        // A failed ASSERT returns from the lambda only, so standard output is still restored. The
        // status then stays -1 and the checks below fail as well.
        ASSERT_EQ(running.started(), ErrNone);
        status = running.quit();
        trace = running.trace();
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(status, 0);
    // "save list" appears although there is no list file and no change. No icon bytes are given
    // here, so the icon's own open and free are absent.
    const std::vector<std::string> expected{
        "open locale.library", "open locale",  "open muimaster.library", "open icon.library",
        "create application",  "save list",    "dispose application",    "close muimaster.library",
        "close icon.library",  "close locale", "close locale.library"};
    EXPECT_EQ(trace, expected);
}

namespace {

struct ProgramRun {
    // Stays -1 if the program could not be spawned or was ended by a signal.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the real program with the given extra environment and no display.
ProgramRun RunProgram(const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Drops the inherited display settings, so that an entry from `settings` never stands
        // beside an older one of the same name. rfind from position 0 tests for a prefix.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(entry);
        }
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        // Points into the strings of `environment`, which therefore must not grow or change from
        // here until the spawn.
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const auto dir = std::filesystem::temp_directory_path();
    const std::string out = dir / ("dorvale-out-" + std::to_string(::getpid()));
    const std::string err = dir / ("dorvale-err-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv takes pointers to writable characters, so the path is copied into an array.
    char program[] = DORVALE_PATH;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    ProgramRun run;
    // posix_spawn returns an error number and not -1, so only 0 means that there is a child to
    // wait for.
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Reads and removes in one go. It runs after the wait, when the child has written everything;
    // a file that was never created gives an empty string.
    auto slurp = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove(file);
        return text.str();
    };
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

}  // namespace

TEST(RealProgram, WithoutADisplayPrintsTheToolkitLineAndNothingOfQt) {
    // First with no display named at all, then with Qt's xcb platform forced onto a named display.
    // Both must end in the same line and status as a missing toolkit library, with nothing from Qt
    // on standard error.
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{},
          std::vector<std::string>{"DISPLAY=:97", "QT_QPA_PLATFORM=xcb"}}) {
        const ProgramRun run = RunProgram(settings);
        EXPECT_EQ(run.out, "Failed to open muimaster.library.\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 20);
    }
}
