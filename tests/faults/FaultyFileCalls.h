// File calls that pass through to real ones, except for the fault they are told to make: a
// chosen kind of call failing, the n-th call of any kind failing once, or the writes of a save
// stopping at a chosen byte. Every call is counted, so a test can go through all of them.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileCalls.h"

namespace faults {

enum class Call {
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
    explicit FaultyFileCalls(platform::FileCalls& real) : real_(real) {}

    // Every call of this kind fails with `error`, after `callsBefore` that work.
    void failCall(Call call, int error, int callsBefore = 0) {
        reset();
        failing_ = call;
        error_ = error;
        callsBefore_ = callsBefore;
    }
    // The call with this number (0 for the first after this), whatever its kind, fails once.
    void failNthCall(int n, int error) {
        reset();
        nth_ = n;
        error_ = error;
    }
    // Writes move `bytes` bytes in all, the one that reaches the limit being cut short there;
    // the next one fails with `error`, or returns 0 (no progress, no reason) for error 0.
    void failWritesAfter(std::uint64_t bytes, int error) {
        reset();
        writeLimit_ = bytes;
        error_ = error;
    }
    void heal() { reset(); }

    // The calls made since the last fault was set, in order.
    const std::vector<Call>& calls() const { return calls_; }
    // The kind of call the fault hit, if it did.
    std::optional<Call> failed() const { return failed_; }

    int open(const char* path, int flags, mode_t mode) override {
        const Call call = (flags & O_CREAT) != 0 ? Call::Create : Call::Open;
        return fails(call) ? -1 : real_.open(path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        return fails(Call::Read) ? -1 : real_.read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* buffer, std::size_t size) override {
        if (fails(Call::Write)) {
            return -1;
        }
        if (writeLimit_) {
            if (written_ == *writeLimit_) {
                failed_ = Call::Write;
                if (error_ == 0) {
                    return 0;
                }
                errno = error_;
                return -1;
            }
            size = std::min<std::uint64_t>(size, *writeLimit_ - written_);
        }
        const ssize_t result = real_.write(fd, buffer, size);
        if (result > 0) {
            written_ += static_cast<std::uint64_t>(result);
        }
        return result;
    }
    int fsync(int fd) override { return fails(Call::Fsync) ? -1 : real_.fsync(fd); }
    int close(int fd) override {
        // Like Linux: the descriptor is gone even when close reports an error.
        const int result = real_.close(fd);
        return fails(Call::Close) ? -1 : result;
    }
    int fchmod(int fd, mode_t mode) override {
        return fails(Call::Fchmod) ? -1 : real_.fchmod(fd, mode);
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return fails(Call::Fchown) ? -1 : real_.fchown(fd, owner, group);
    }
    int fstat(int fd, struct stat* info) override {
        return fails(Call::Fstat) ? -1 : real_.fstat(fd, info);
    }
    int stat(const char* path, struct stat* info) override {
        return fails(Call::Stat) ? -1 : real_.stat(path, info);
    }
    int lstat(const char* path, struct stat* info) override {
        return fails(Call::Lstat) ? -1 : real_.lstat(path, info);
    }
    ssize_t readlink(const char* path, char* buffer, std::size_t size) override {
        return fails(Call::Readlink) ? -1 : real_.readlink(path, buffer, size);
    }
    int rename(const char* from, const char* to) override {
        return fails(Call::Rename) ? -1 : real_.rename(from, to);
    }
    int link(const char* from, const char* to) override { return real_.link(from, to); }
    int unlink(const char* path) override { return fails(Call::Unlink) ? -1 : real_.unlink(path); }
    int listDirectory(const char* path,
                      const std::function<void(std::string_view name)>& visit) override {
        return fails(Call::ListDirectory) ? -1 : real_.listDirectory(path, visit);
    }
    int kill(pid_t pid, int signal) override {
        return fails(Call::Kill) ? -1 : real_.kill(pid, signal);
    }
    pid_t getpid() override { return real_.getpid(); }

  private:
    void reset() {
        failing_.reset();
        nth_.reset();
        writeLimit_.reset();
        failed_.reset();
        calls_.clear();
        written_ = 0;
        callsBefore_ = 0;
        error_ = 0;
    }

    bool fails(Call call) {
        const int number = static_cast<int>(calls_.size());
        calls_.push_back(call);
        bool fail = false;
        if (failing_ == call) {
            fail = callsBefore_-- <= 0;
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
    std::optional<Call> failing_;
    std::optional<int> nth_;
    std::optional<std::uint64_t> writeLimit_;
    std::optional<Call> failed_;
    std::vector<Call> calls_;
    std::uint64_t written_ = 0;
    int callsBefore_ = 0;
    int error_ = 0;
};

inline const char* CallName(Call call) {
    switch (call) {
        case Call::Open:
            return "open";
        case Call::Create:
            return "create";
        case Call::Read:
            return "read";
        case Call::Write:
            return "write";
        case Call::Fsync:
            return "fsync";
        case Call::Close:
            return "close";
        case Call::Fchmod:
            return "fchmod";
        case Call::Fchown:
            return "fchown";
        case Call::Fstat:
            return "fstat";
        case Call::Stat:
            return "stat";
        case Call::Lstat:
            return "lstat";
        case Call::Readlink:
            return "readlink";
        case Call::Rename:
            return "rename";
        case Call::Unlink:
            return "unlink";
        case Call::ListDirectory:
            return "list directory";
        case Call::Kill:
            return "kill";
    }
    return "?";
}

}  // namespace faults
