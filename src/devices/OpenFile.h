// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <utility>

#include "platform/FileCalls.h"

// A descriptor opened through the file calls, closed on every way out of a function.
class OpenFile {
  public:
    OpenFile(platform::FileCalls& files, int fd) : files_(files), fd_(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) {
            files_.close(fd_);
        }
    }
    int fd() const { return fd_; }
    // Closes now and reports the result; the descriptor is gone either way (Linux never leaves
    // it open, so a retry could close someone else's).
    int close() { return files_.close(std::exchange(fd_, -1)); }

  private:
    platform::FileCalls& files_;
    int fd_;
};

inline int OpenRetrying(platform::FileCalls& files, const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = files.open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
