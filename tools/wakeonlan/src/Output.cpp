#include "wol/Output.h"

#include <unistd.h>
#include <cerrno>

namespace wol {

bool Writer::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return !failed_;
}

}  // namespace wol
