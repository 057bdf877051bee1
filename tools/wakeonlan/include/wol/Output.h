// SPDX-License-Identifier: GPL-3.0-or-later
// Buffered output to a file descriptor, without iostreams (their start-up cost
// is a good part of a run this short).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wol {

class Writer {
  public:
    explicit Writer(int fd, bool lineBuffered = false) : fd_(fd), lineBuffered_(lineBuffered) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { flush(); }

    Writer& operator<<(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kLimit || (lineBuffered_ && !text.empty() && text.back() == '\n')) {
            flush();
        }
        return *this;
    }
    Writer& operator<<(char c) { return *this << std::string_view(&c, 1); }
    Writer& operator<<(unsigned long value) {
        return *this << std::string_view(std::to_string(value));
    }

    // Writes what is buffered; false if a write failed (the rest is dropped).
    bool flush();
    bool failed() const { return error_ != 0; }
    int Error() const { return error_; }  // errno of the first failed write

    // Every write fails with `error` from now on: for a descriptor that was
    // closed when the command started, and now only holds /dev/null's place.
    void failWrites(int error) { closedError_ = error; }

  private:
    static constexpr std::size_t kLimit = 64 * 1024;
    int fd_;
    bool lineBuffered_;
    int error_ = 0;
    int closedError_ = 0;
    std::string buffer_;
};

}  // namespace wol
