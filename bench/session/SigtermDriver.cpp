// SPDX-License-Identifier: GPL-3.0-or-later
// The time from SIGTERM to the end of the process, for a Dorvale that holds a given list: the
// signal reaches the event loop, the list is saved whole (written, flushed, renamed), and
// everything is released. Starts the harness once per run, waits until it is ready, sends the
// signal, and waits for its end.
//
//   sigterm_driver HARNESS FOLDER [RUNS]
//
// Prints each run's time and the minimum, median and maximum, in milliseconds; exits non-zero
// when a run did not end with status 0.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One run; the time in milliseconds, or a negative value when it failed.
double OneRun(const char* harness, const char* folder) {
    int output[2];
    if (::pipe(output) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    char* const argv[] = {const_cast<char*>(harness), const_cast<char*>(folder), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, harness, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        return -1;
    }
    std::string line;
    char c;
    while (::read(output[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    ::close(output[0]);
    if (line != "ready") {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto ended = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(ended - signalled).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HARNESS FOLDER [RUNS]\n", argv[0]);
        return 64;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double ms = OneRun(argv[1], argv[2]);
        if (ms < 0) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        std::printf("run %2d: %8.1f ms\n", run + 1, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("SIGTERM to end: min %.1f ms, median %.1f ms, max %.1f ms (%d runs)\n",
                times.front(), times[times.size() / 2], times.back(), runs);
    return 0;
}
