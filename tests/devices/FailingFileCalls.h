#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/FileCalls.h"

enum class FileCall { None, Open, Read, Write, Fsync, Close, Fchmod, Rename };

// Which call fails, how, and when.
struct InjectedFailure {
    FileCall call = FileCall::None;
    int error = 0;
    // Calls of that kind that succeed before the failing ones.
    int callsBefore = 0;
    // Read and Write only: bytes that get through first; the call that reaches the limit is cut
    // short there, the next one fails.
    std::uint64_t bytesBefore = 0;
    // How many calls fail, after which the call works again; -1 for all.
    int times = -1;
};

// The real calls, except for one kind that fails as told.
class FailingFileCalls : public platform::PosixFileCalls {
  public:
    explicit FailingFileCalls(InjectedFailure failure) : failure_(failure) {}

    int open(const char* path, int flags, mode_t mode) override {
        return failsNow(FileCall::Open) ? -1 : PosixFileCalls::open(path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        if (failsTransfer(FileCall::Read, size)) {
            return -1;
        }
        return count(PosixFileCalls::read(fd, buffer, size));
    }
    ssize_t write(int fd, const void* buffer, std::size_t size) override {
        if (failsTransfer(FileCall::Write, size)) {
            return -1;
        }
        return count(PosixFileCalls::write(fd, buffer, size));
    }
    int fsync(int fd) override {
        return failsNow(FileCall::Fsync) ? -1 : PosixFileCalls::fsync(fd);
    }
    int close(int fd) override {
        // Like Linux: the descriptor is gone even when close reports an error.
        const int result = PosixFileCalls::close(fd);
        return failsNow(FileCall::Close) ? -1 : result;
    }
    int fchmod(int fd, mode_t mode) override {
        return failsNow(FileCall::Fchmod) ? -1 : PosixFileCalls::fchmod(fd, mode);
    }
    int rename(const char* from, const char* to) override {
        return failsNow(FileCall::Rename) ? -1 : PosixFileCalls::rename(from, to);
    }

  private:
    bool failsNow(FileCall call) {
        if (call != failure_.call || calls_++ < failure_.callsBefore || failure_.times == 0) {
            return false;
        }
        if (failure_.times > 0) {
            --failure_.times;
        }
        errno = failure_.error;
        return true;
    }

    // Lets a transfer through up to the byte limit (cutting it short there), then fails.
    bool failsTransfer(FileCall call, std::size_t& size) {
        if (call != failure_.call) {
            return false;
        }
        if (transferred_ < failure_.bytesBefore) {
            const std::uint64_t left = failure_.bytesBefore - transferred_;
            if (size > left) {
                size = static_cast<std::size_t>(left);
            }
            return false;
        }
        return failsNow(call);
    }

    ssize_t count(ssize_t result) {
        if (result > 0) {
            transferred_ += static_cast<std::uint64_t>(result);
        }
        return result;
    }

    InjectedFailure failure_;
    int calls_ = 0;
    std::uint64_t transferred_ = 0;
};

// The real calls, but no write takes more than a few bytes at a time.
class ShortWriteFileCalls : public platform::PosixFileCalls {
  public:
    explicit ShortWriteFileCalls(std::size_t chunk) : chunk_(chunk) {}
    ssize_t write(int fd, const void* buffer, std::size_t size) override {
        return PosixFileCalls::write(fd, buffer, size < chunk_ ? size : chunk_);
    }

  private:
    std::size_t chunk_;
};
