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
    if (const char* path = std::getenv("PATH")) {
        environment.commandPath = path;
    }
    return environment;
}
