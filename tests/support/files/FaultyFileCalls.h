// SPDX-License-Identifier: GPL-3.0-or-later
// The one fault double of the file calls for every test: the real calls, except for the fault
// it is told to make: a chosen kind of call failing (after some that work, for a number of
// times or for good), the n-th call of any kind failing once, reads or writes stopping at a
// chosen byte, or writes that move only a few bytes at a time. Every call is counted, so a test
// can go through all of them.
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileCalls.h"

enum class FileCall {
    Open,    // opening for reading (the list, a directory)
    Create,  // opening with O_CREAT (the temporary file)
    Read,
    Write,
    Fsync,
    Close,
    Fchmod,
    Fchown,
    Fstat,
    Stat,
    Lstat,
    Readlink,
    Rename,
    Unlink,
    ListDirectory,
    Kill,
};

class FaultyFileCalls : public platform::FileCalls {
  public:
    explicit FaultyFileCalls(platform::FileCalls& real = platform::DefaultFileCalls())
        : real_(real) {}

    // Calls of this kind fail with `error`, after `callsBefore` that work: `times` of them, or
    // all for -1; later ones work again.
    void failCall(FileCall call, int error, int callsBefore = 0, int times = -1) {
        reset();
        failing_ = call;
        error_ = error;
        callsBefore_ = callsBefore;
        times_ = times;
    }
    // The call with this number (0 for the first after this), whatever its kind, fails once.
    void failNthCall(int n, int error) {
        reset();
        nth_ = n;
        error_ = error;
    }
    // Writes move `bytes` bytes in all, the one that reaches the limit being cut short there;
    // the next ones fail with `error`, or return 0 (no progress, no reason) for error 0: `times`
    // of them, or all for -1, after which writes work again.
    void failWritesAfter(std::uint64_t bytes, int error, int times = -1) {
        reset();
        writeLimit_ = bytes;
        error_ = error;
        times_ = times;
    }
    // The same for reads.
    void failReadsAfter(std::uint64_t bytes, int error, int times = -1) {
        reset();
        readLimit_ = bytes;
        error_ = error;
        times_ = times;
    }
    // No write moves more than `bytes` at a time; nothing fails.
    void shortenWritesTo(std::size_t bytes) {
        reset();
        writeChunk_ = bytes;
    }
    void heal() { reset(); }

    // The calls made since the last fault was set, in order.
    const std::vector<FileCall>& calls() const { return calls_; }
    // The kind of call the fault hit, if it did.
    std::optional<FileCall> failed() const { return failed_; }

    int open(const char* path, int flags, mode_t mode) override {
        const FileCall call = (flags & O_CREAT) != 0 ? FileCall::Create : FileCall::Open;
        return fails(call) ? -1 : real_.open(path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        if (fails(FileCall::Read)) {
            return -1;
        }
        if (readLimit_) {
            if (read_ == *readLimit_) {
                return stopTransfer(FileCall::Read, readLimit_);
            }
            size = std::min<std::uint64_t>(size, *readLimit_ - read_);
        }
        const ssize_t result = real_.read(fd, buffer, size);
        if (result > 0) {
            read_ += static_cast<std::uint64_t>(result);
        }
        return result;
    }
    ssize_t write(int fd, const void* buffer, std::size_t size) override {
        if (fails(FileCall::Write)) {
            return -1;
        }
        if (writeLimit_) {
            if (written_ == *writeLimit_) {
                return stopTransfer(FileCall::Write, writeLimit_);
            }
            size = std::min<std::uint64_t>(size, *writeLimit_ - written_);
        }
        if (writeChunk_) {
            size = std::min(size, *writeChunk_);
        }
        const ssize_t result = real_.write(fd, buffer, size);
        if (result > 0) {
            written_ += static_cast<std::uint64_t>(result);
        }
        return result;
    }
    int fsync(int fd) override { return fails(FileCall::Fsync) ? -1 : real_.fsync(fd); }
    int close(int fd) override {
        // Like Linux: the descriptor is gone even when close reports an error.
        const int result = real_.close(fd);
        return fails(FileCall::Close) ? -1 : result;
    }
    int fchmod(int fd, mode_t mode) override {
        return fails(FileCall::Fchmod) ? -1 : real_.fchmod(fd, mode);
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return fails(FileCall::Fchown) ? -1 : real_.fchown(fd, owner, group);
    }
    int fstat(int fd, struct stat* info) override {
        return fails(FileCall::Fstat) ? -1 : real_.fstat(fd, info);
    }
    int stat(const char* path, struct stat* info) override {
        return fails(FileCall::Stat) ? -1 : real_.stat(path, info);
    }
    int lstat(const char* path, struct stat* info) override {
        return fails(FileCall::Lstat) ? -1 : real_.lstat(path, info);
    }
    ssize_t readlink(const char* path, char* buffer, std::size_t size) override {
        return fails(FileCall::Readlink) ? -1 : real_.readlink(path, buffer, size);
    }
    int rename(const char* from, const char* to) override {
        return fails(FileCall::Rename) ? -1 : real_.rename(from, to);
    }
    int renameNoReplace(const char* from, const char* to) override {
        return fails(FileCall::Rename) ? -1 : real_.renameNoReplace(from, to);
    }
    int link(const char* from, const char* to) override { return real_.link(from, to); }
    int unlink(const char* path) override {
        return fails(FileCall::Unlink) ? -1 : real_.unlink(path);
    }
    int listDirectory(const char* path,
                      const std::function<void(std::string_view name)>& visit) override {
        return fails(FileCall::ListDirectory) ? -1 : real_.listDirectory(path, visit);
    }
    int kill(pid_t pid, int signal) override {
        return fails(FileCall::Kill) ? -1 : real_.kill(pid, signal);
    }
    pid_t getpid() override { return real_.getpid(); }

  private:
    void reset() {
        failing_.reset();
        nth_.reset();
        writeLimit_.reset();
        readLimit_.reset();
        writeChunk_.reset();
        failed_.reset();
        calls_.clear();
        written_ = 0;
        read_ = 0;
        callsBefore_ = 0;
        times_ = -1;
        error_ = 0;
    }

    // A read or write at its limit: fails, and once it has failed `times` times the limit goes.
    ssize_t stopTransfer(FileCall call, std::optional<std::uint64_t>& limit) {
        failed_ = call;
        if (times_ > 0 && --times_ == 0) {
            limit.reset();
        }
        if (error_ == 0) {
            return 0;
        }
        errno = error_;
        return -1;
    }

    bool fails(FileCall call) {
        const int number = static_cast<int>(calls_.size());
        calls_.push_back(call);
        bool fail = false;
        if (failing_ == call) {
            fail = callsBefore_-- <= 0 && times_ != 0;
            if (fail && times_ > 0) {
                --times_;
            }
        } else if (nth_ == number) {
            fail = true;
        }
        if (fail) {
            failed_ = call;
            errno = error_;
        }
        return fail;
    }

    platform::FileCalls& real_;
    std::optional<FileCall> failing_;
    std::optional<int> nth_;
    std::optional<std::uint64_t> writeLimit_;
    std::optional<std::uint64_t> readLimit_;
    std::optional<std::size_t> writeChunk_;
    std::optional<FileCall> failed_;
    std::vector<FileCall> calls_;
    std::uint64_t written_ = 0;
    std::uint64_t read_ = 0;
    int callsBefore_ = 0;
    int times_ = -1;
    int error_ = 0;
};

inline const char* CallName(FileCall call) {
    switch (call) {
        case FileCall::Open:
            return "open";
        case FileCall::Create:
            return "create";
        case FileCall::Read:
            return "read";
        case FileCall::Write:
            return "write";
        case FileCall::Fsync:
            return "fsync";
        case FileCall::Close:
            return "close";
        case FileCall::Fchmod:
            return "fchmod";
        case FileCall::Fchown:
            return "fchown";
        case FileCall::Fstat:
            return "fstat";
        case FileCall::Stat:
            return "stat";
        case FileCall::Lstat:
            return "lstat";
        case FileCall::Readlink:
            return "readlink";
        case FileCall::Rename:
            return "rename";
        case FileCall::Unlink:
            return "unlink";
        case FileCall::ListDirectory:
            return "list directory";
        case FileCall::Kill:
            return "kill";
    }
    return "?";
}
