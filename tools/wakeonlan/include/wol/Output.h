// SPDX-License-Identifier: GPL-3.0-or-later
// Buffered output to a file descriptor, without iostreams (their start-up cost
// is a good part of a run this short), and the command's one reporter of
// problems, warnings and notes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "wol/ExitStatus.h"
#include "wol/OutputThread.h"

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

    // From now on what is flushed is written by `thread` (nullptr: here
    // again); a failed write is then known a little later.
    void sendThrough(OutputThread* thread) {
        if (thread_ != nullptr && error_ == 0) {
            error_ = thread_->error(fd_);
        }
        thread_ = thread;
    }

  private:
    static constexpr std::size_t kLimit = 64 * 1024;
    int fd_;
    bool lineBuffered_;
    int error_ = 0;
    int closedError_ = 0;
    OutputThread* thread_ = nullptr;
    std::string buffer_;
};

// How many problems of one kind are told (as many as bad list entries).
inline constexpr std::size_t kMaxProblemsTold = 100;

// Every message of the command goes through here: a line "WakeOnLAN: TEXT"
// on standard error, after what standard output holds so far (so that the
// two keep their order on a terminal), and the exit status that the problems
// add up to: the highest of them.
class Reporter {
  public:
    Reporter(Writer& out, Writer& err) : out_(out), err_(err) {}
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    // Warnings and notes are not shown from now on (-q).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    bool quiet() const { return quiet_; }

    // A line, whatever the status.
    void tell(std::string_view text);
    // A problem: told, and the status raised to `status` at least.
    void problem(int status, std::string_view text) {
        raise(status);
        if (capped_ && cappedTold_++ >= kMaxProblemsTold) {
            ++cappedHidden_;
            return;
        }
        tell(text);
    }
    // "warning: TEXT", unless quiet.
    void warning(std::string_view text);
    // A note, unless quiet; the same note only once in a run.
    void note(const std::string& text);

    // Problems of one kind that may come by the thousand (a destination
    // each): between these two only the first kMaxProblemsTold are told, and
    // the rest, counted, in one line "N more `what` not shown" at the end.
    void beginCapped(std::string what);
    void endCapped();

    void raise(int status) { status_ = std::max(status_, status); }
    // Sets the status, whatever it was (the outcome of --wait).
    void setStatus(int status) { status_ = status; }
    int status() const { return status_; }

    Writer& out() { return out_; }
    // Both outputs written by `thread` (see Writer::sendThrough).
    void sendThrough(OutputThread* thread) {
        out_.sendThrough(thread);
        err_.sendThrough(thread);
    }

  private:
    Writer& out_;
    Writer& err_;
    bool quiet_ = false;
    int status_ = kExitOk;
    std::set<std::string> notesShown_;
    bool capped_ = false;
    std::string cappedWhat_;
    std::size_t cappedTold_ = 0;
    std::size_t cappedHidden_ = 0;
};

}  // namespace wol
