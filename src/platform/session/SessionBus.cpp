// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

namespace {

// Settles the session bus address in the process environment, where the D-Bus library looks for
// it. KeepToTheUsersSessionBus fills the variable only when it is unset or empty, and NoSessionBus
// judges whatever stands there afterwards, so the environment is all that the two share.
constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// No transport of that name exists: the library refuses it without trying anything.
constexpr std::string_view kNoBus = "disabled:";
constexpr std::string_view kUnixPath = "unix:path=";

}  // namespace

void KeepToTheUsersSessionBus() {
    const char* given = std::getenv(kAddressVariable);
    if (given != nullptr && *given != '\0') {
        return;
    }
    std::string address(kNoBus);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        // A missing path or a plain file of that name leaves the address at kNoBus.
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            address = std::string(kUnixPath) + socket;
        }
    }
    ::setenv(kAddressVariable, address.c_str(), 1);
}

bool NoSessionBus() {
    const char* address = std::getenv(kAddressVariable);
    if (address == nullptr) {
        return false;
    }
    const std::string_view text(address);
    if (text == kNoBus) {
        return true;
    }
    // A list of addresses or one with further keys can't be judged by a single path, so it counts
    // as possibly usable.
    if (!text.starts_with(kUnixPath) || text.find_first_of(",;") != std::string_view::npos) {
        return false;
    }
    std::error_code error;
    // A check that fails with an error gives false from exists, and so counts as no bus.
    return !std::filesystem::exists(std::filesystem::path(text.substr(kUnixPath.size())), error);
}

}  // namespace platform
