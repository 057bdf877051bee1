// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform {

// The POSIX calls the list file is read and written through. They keep the POSIX meaning:
// -1 (or a negative count) with errno set on failure. Tests put a double in here to make chosen
// calls fail.
class FileCalls {
  public:
    virtual ~FileCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
    virtual ssize_t write(int fd, const void* buffer, std::size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
    virtual int fstat(int fd, struct stat* info) = 0;
    virtual int stat(const char* path, struct stat* info) = 0;
    virtual int lstat(const char* path, struct stat* info) = 0;
    virtual ssize_t readlink(const char* path, char* buffer, std::size_t size) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    // rename, but failing with EEXIST where `to` is taken, whatever is there (renameat2 with
    // RENAME_NOREPLACE).
    virtual int renameNoReplace(const char* from, const char* to) = 0;
    // A second name for the file at `from`, a symbolic link there followed (linkat with
    // AT_SYMLINK_FOLLOW).
    virtual int link(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
    // Calls `visit` with the name of every entry of the directory ("." and ".." left out).
    virtual int listDirectory(const char* path,
                              const std::function<void(std::string_view name)>& visit) = 0;
    virtual int kill(pid_t pid, int signal) = 0;
    virtual pid_t getpid() = 0;
};

// The real calls.
class PosixFileCalls : public FileCalls {
  public:
    int open(const char* path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* buffer, std::size_t size) override;
    ssize_t write(int fd, const void* buffer, std::size_t size) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int fstat(int fd, struct stat* info) override;
    int stat(const char* path, struct stat* info) override;
    int lstat(const char* path, struct stat* info) override;
    ssize_t readlink(const char* path, char* buffer, std::size_t size) override;
    int rename(const char* from, const char* to) override;
    int renameNoReplace(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int listDirectory(const char* path,
                      const std::function<void(std::string_view name)>& visit) override;
    int kill(pid_t pid, int signal) override;
    pid_t getpid() override;
};

// The real calls, shared by the whole program (the class holds no state).
FileCalls& DefaultFileCalls();

}  // namespace platform
