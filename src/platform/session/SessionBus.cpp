// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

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

// The user's own runtime folder and bus socket, as libdbus asks of them (lstat, so that no link
// leads elsewhere, and the owner the user): a folder or a socket of another user's would hand
// the scripting port, and every look-up on the bus, to that user's bus.
bool UsersOwnRuntimeFolder(const std::string& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool UsersOwnSocket(const std::string& socket) {
    struct stat info {};
    return ::lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::getuid();
}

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
        if (UsersOwnRuntimeFolder(runtime) && UsersOwnSocket(socket)) {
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
