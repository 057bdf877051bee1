// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Output.h"

#include <unistd.h>

#include <cerrno>

namespace wol {

bool Writer::flush() {
    if (!buffer_.empty() && closedError_ != 0 && error_ == 0) {
        error_ = closedError_;
    }
    std::size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
        const ssize_t written = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            break;
        }
        done += static_cast<std::size_t>(written);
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
    if (!quiet_ && notesShown_.insert(text).second) {
        tell(text);
    }
}

}  // namespace wol
