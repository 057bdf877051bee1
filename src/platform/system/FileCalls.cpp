// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

// Hands each call straight to the POSIX or Linux function behind it and returns its result with
// errno as that function left it, so callers test for -1 and then read errno. The leading :: picks
// the system's function; without it a method would call itself. The directory walk alone adds work
// of its own: it filters names and keeps errno meaningful across its steps. DefaultFileCalls gives
// out one shared object of this kind.
int PosixFileCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t PosixFileCalls::read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

ssize_t PosixFileCalls::write(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}

int PosixFileCalls::fsync(int fd) {
    return ::fsync(fd);
}

int PosixFileCalls::close(int fd) {
    return ::close(fd);
}

int PosixFileCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int PosixFileCalls::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

int PosixFileCalls::fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}

int PosixFileCalls::stat(const char* path, struct stat* info) {
    return ::stat(path, info);
}

int PosixFileCalls::lstat(const char* path, struct stat* info) {
    return ::lstat(path, info);
}

ssize_t PosixFileCalls::readlink(const char* path, char* buffer, std::size_t size) {
    return ::readlink(path, buffer, size);
}

int PosixFileCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

// The kernel checks and renames in one step: when the target exists the call fails with EEXIST and
// both files stay as they were.
int PosixFileCalls::renameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// With AT_SYMLINK_FOLLOW, a symbolic link given as the source yields a hard link to the file it
// points to, not to the link itself.
int PosixFileCalls::link(const char* from, const char* to) {
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int PosixFileCalls::unlink(const char* path) {
    return ::unlink(path);
}

// The name given to the visitor points into the directory entry, which the next readdir may
// overwrite, so a visitor that keeps a name must copy it.
int PosixFileCalls::listDirectory(const char* path,
                                  const std::function<void(std::string_view name)>& visit) {
    DIR* directory = ::opendir(path);
    if (directory == nullptr) {
        return -1;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            visit(name);
        }
        // The visitor may have changed errno; without this reset its leftover would look like a
        // failed read at the end of the directory.
        errno = 0;
    }
    // Null from readdir means the end or an error, and only errno tells which. It is saved here
    // because closedir may change it.
    const int readError = errno;
    ::closedir(directory);
    if (readError != 0) {
        errno = readError;
        return -1;
    }
    return 0;
}

int PosixFileCalls::kill(pid_t pid, int signal) {
    return ::kill(pid, signal);
}

pid_t PosixFileCalls::getpid() {
    return ::getpid();
}

FileCalls& DefaultFileCalls() {
    static PosixFileCalls calls;
    return calls;
}

}  // namespace platform
