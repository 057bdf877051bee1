// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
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
    if (home == nullptr || home[0] != '/') {
        // A service or `env -i` may leave HOME out; the user's home is still known.
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (data != nullptr && data[0] == '/') {
        environment.dataFolder = data;
    } else if (home != nullptr && home[0] == '/') {
        environment.dataFolder = std::filesystem::path(home) / ".local" / "share";
    }
    // Relative entries are to be ignored; none at all means /etc/xdg.
    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view dirs = configDirs != nullptr ? configDirs : "";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') {
            environment.configFolders.emplace_back(dir);
        }
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    if (environment.configFolders.empty()) {
        environment.configFolders.emplace_back("/etc/xdg");
    }
    if (const char* path = std::getenv("PATH")) {
        environment.commandPath = path;
    }
    return environment;
}
