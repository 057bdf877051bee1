// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Where commands are looked up: the absolute directories of a search path (PATH),
// then the program's own folder. Empty and relative entries are skipped, so nothing is
// ever run from the working directory.
struct CommandSearch {
    std::string path;
    std::filesystem::path programDir;
};

// Runs a command with its argument vector and waits for its end. No shell is
// involved, so every argument reaches the command as it is. Standard input is
// /dev/null. Returns the command's exit status, or -1 when it could not be
// found or started.
int Execute(const std::vector<std::string>& arguments, const CommandSearch& search);

// What ExecuteWhileHandlingEvents returns for a command still running when the wait was given
// up.
inline constexpr int kCommandLeftRunning = -2;

// Runs a command as Execute does, with the same arguments, environment and standard streams, but
// the program's events are handled while it runs (signals, the session bus, timers, the
// windows that are awake). Returns its exit status, -1 when it could not be found or started or
// did not exit normally, or kCommandLeftRunning as soon as `stopWaiting` says so, checked after
// every event: the command is then left to finish on its own, and the system reaps it once the
// program has ended.
int ExecuteWhileHandlingEvents(const std::vector<std::string>& arguments,
                               const CommandSearch& search,
                               const std::function<bool()>& stopWaiting);

// How a command run in the background ended.
struct BackgroundEnd {
    bool started = false;        // false: found nowhere, or could not be started
    int status = -1;             // its exit status; -1 when it did not exit normally
    std::string firstErrorLine;  // the first line it wrote to standard error, if any
    std::chrono::milliseconds took{0};
};

// Starts a command in the background, as Execute would but with its standard error read by the
// program, and returns at once. `ended` runs from the event loop once the command has ended.
// Commands still running when the application goes are ended with it.
void RunInBackground(const std::vector<std::string>& arguments, const CommandSearch& search,
                     std::function<void(const BackgroundEnd&)> ended);

// The full path of a command, empty when it is found nowhere.
std::filesystem::path FindCommand(const std::string& name, const CommandSearch& search);

}  // namespace platform
