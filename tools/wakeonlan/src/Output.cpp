// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Output.h"

namespace wol {

// Buffered text goes to its descriptor either through the output thread or by a direct write, and
// messages go to err_ after out_ has been flushed, so earlier output is handed on first. The first
// error sticks: from then on text is dropped and flush returns false. With a thread, true only
// means the text was queued; a write failure shows in a later flush.
bool Writer::flush() {
    if (!buffer_.empty() && closedError_ != 0 && error_ == 0) {
        error_ = closedError_;
    }
    if (thread_ != nullptr && error_ == 0) {
        error_ = thread_->error(fd_);
    }
    if (error_ == 0 && !buffer_.empty()) {
        if (thread_ != nullptr) {
            thread_->post(fd_, std::move(buffer_));
        } else {
            error_ = WriteAll(fd_, buffer_);
        }
    }
    buffer_.clear();
    return error_ == 0;
}

void Reporter::tell(std::string_view text) {
    out_.flush();
    err_ << "WakeOnLAN: " << text << '\n';
}

void Reporter::warning(std::string_view text) {
    if (!quiet_) {
        out_.flush();
        err_ << "WakeOnLAN: warning: " << text << '\n';
    }
}

void Reporter::beginCapped(std::string what) {
    capped_ = true;
    cappedWhat_ = std::move(what);
    cappedTold_ = 0;
    cappedHidden_ = 0;
}

void Reporter::endCapped() {
    capped_ = false;
    if (cappedHidden_ > 0) {
        tell(std::to_string(cappedHidden_) + " more " + cappedWhat_ + " not shown");
    }
}

void Reporter::note(const std::string& text) {
    // The set remembers each text, so a repeated note is told once.
    if (!quiet_ && notesShown_.insert(text).second) {
        tell(text);
    }
}

}  // namespace wol
