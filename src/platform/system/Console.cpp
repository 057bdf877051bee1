// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Writes a message to standard output, or to standard error where output is closed or fails.
// WriteAll goes on after short writes and interruptions until nothing is left. Standard error gets
// the whole message again, even if part of it already went out.
bool WriteAll(int fd, std::string_view message) {
    while (!message.empty()) {
        const ssize_t written = ::write(fd, message.data(), message.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        message.remove_prefix(std::size_t(written));
    }
    return true;
}

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

}  // namespace

bool PrintMessage(std::string_view message) {
    if (IsOpen(STDOUT_FILENO) && WriteAll(STDOUT_FILENO, message)) {
        return true;
    }
    return IsOpen(STDERR_FILENO) && WriteAll(STDERR_FILENO, message);
}

}  // namespace platform
