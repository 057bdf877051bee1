// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Trace.h"

namespace platform {
class FileCalls;
class Requester;
}  // namespace platform

struct Program;

// Everything the program takes from outside, passed in so that tests and the
// benchmark harness can stand in for the system.
struct Environment {
    // PROGDIR: the folder that holds the program.
    std::filesystem::path programDir;
    // The user's data folder, where the list lives when the program folder is not the user's
    // to write; empty: the list stays in the program folder.
    std::filesystem::path dataFolder;
    // The system's configuration folders, most important first, where an installed copy finds
    // the administrator's starting list; empty: none.
    std::vector<std::filesystem::path> configFolders;
    // Where the wake command is looked up before the program folder.
    std::string commandPath;
    // The user's preferred languages; the system's when empty.
    std::vector<std::string> preferredLanguages;
    // Libraries and classes to treat as missing.
    std::set<std::string> missingLibraries;
    platform::Trace trace;
    platform::Requester* requester = nullptr;  // null: real dialogs
    platform::FileCalls* files = nullptr;      // null: the system's file calls
    // Called once when the event loop is about to begin.
    std::function<void(Program&)> whenRunning;
};

// The environment of this process: its own folder from /proc/self/exe, the user's data
// folder ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share, with the home from
// $HOME or else the user database), the configuration folders ($XDG_CONFIG_DIRS' absolute
// entries, else /etc/xdg) and the PATH it was started with.
Environment ProcessEnvironment();
