// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/OutputThread.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace wol {

// Output is written in the order it was posted by one background thread, which the first post
// starts. Callers and the thread share the queue, the flags and the first error per descriptor
// under mutex_, while the writing itself happens outside it. When no thread can be started, post
// writes in the caller instead. finish lets the thread drain the queue, then joins it.
int WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // write may take only part of the text, so the next round continues after the bytes
        // already taken.
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

void OutputThread::post(int fd, std::string&& text) {
    {
        std::lock_guard lock(mutex_);
        if (!started_ && !ending_) {
            try {
                thread_ = std::thread(&OutputThread::run, this);
                started_ = true;
            } catch (const std::system_error&) {
                ending_ = true;  // no thread to be had: write here from now on
            }
        }
        if (started_) {
            queue_.emplace_back(fd, std::move(text));
            queued_.notify_one();
            return;
        }
        if (errors_[fd] != 0) {
            return;
        }
    }
    const int failed = WriteAll(fd, text);
    std::lock_guard lock(mutex_);
    if (failed != 0) {
        errors_[fd] = failed;
    }
}

int OutputThread::error(int fd) {
    std::lock_guard lock(mutex_);
    const auto it = errors_.find(fd);
    return it == errors_.end() ? 0 : it->second;
}

void OutputThread::finish() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        queued_.notify_one();
    }
    // The join happens without the mutex, since run needs it to take the remaining entries and to
    // return.
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    started_ = false;
}

void OutputThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // ending, and everything written
        }
        std::pair<int, std::string> next = std::move(queue_.front());
        queue_.pop_front();
        if (errors_[next.first] != 0) {
            continue;  // the rest of a failed output is dropped, as a Writer drops it
        }
        // Unlocked during the write, so a slow descriptor blocks neither post nor error.
        lock.unlock();
        const int failed = WriteAll(next.first, next.second);
        lock.lock();
        if (failed != 0) {
            errors_[next.first] = failed;
        }
    }
}

}  // namespace wol
