// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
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

// The full path of a command, empty when it is found nowhere.
std::filesystem::path FindCommand(const std::string& name, const CommandSearch& search);

}  // namespace platform
