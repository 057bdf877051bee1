// SPDX-License-Identifier: GPL-3.0-or-later
// Writing output on a thread of its own while packets are still to be sent:
// a reader that is slow, or never reads, then holds back nothing but itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace wol {

class OutputThread {
  public:
    OutputThread() = default;
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;
    ~OutputThread() { finish(); }

    // Queues `text` for `fd`, in order with everything queued before (for
    // any descriptor). Starts the thread when first needed; without one (the
    // system would not give it) the text is written here and now.
    void post(int fd, std::string&& text);
    // errno of the first failed write to `fd`, 0 while none failed.
    int error(int fd);
    // Writes what is queued, however long that takes, and ends the thread.
    void finish();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::pair<int, std::string>> queue_;
    std::map<int, int> errors_;
    bool ending_ = false;
    bool started_ = false;
    std::thread thread_;
};

// Writes all of `text` to `fd` (again after EINTR and short writes): 0, or
// the errno of the write that failed.
int WriteAll(int fd, std::string_view text);

}  // namespace wol
