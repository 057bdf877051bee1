// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Environment.h"

#include <cstdlib>
#include <system_error>

Environment ProcessEnvironment() {
    Environment environment;
    std::error_code error;
    // The folder of the executable itself, wherever it was started from and
    // through whatever link.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    environment.programDir = error ? std::filesystem::path() : self.parent_path();
    // A relative $XDG_DATA_HOME is to be ignored, as if it were not set.
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data != nullptr && data[0] == '/') {
        environment.dataFolder = data;
    } else if (home != nullptr && home[0] == '/') {
        environment.dataFolder = std::filesystem::path(home) / ".local" / "share";
    }
    if (const char* path = std::getenv("PATH")) {
        environment.commandPath = path;
    }
    return environment;
}
