// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Connect.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "wol/Text.h"
#include "wol/Wait.h"

namespace wol {
namespace {

// The handshake was completed: the host is up. A reset after it (a service
// that accepts and closes at once, or is still starting) says as much as an
// open connection; a refused one is a reset in answer to the first segment.
bool Completed(int error) {
    return error == 0 || error == ECONNRESET || error == EPIPE;
}

class Attempts {
  public:
    Attempts(std::span<const sockaddr_storage> endpoints, bool refusedIsAnswer,
             long long minAttemptMs)
        : endpoints_(endpoints),
          refusedIsAnswer_(refusedIsAnswer),
          minAttemptMs_(minAttemptMs),
          fds_(endpoints.size(), -1),
          startedAt_(endpoints.size(), 0) {
        outcome_.errors.assign(endpoints.size(), kNotTried);
    }
    ~Attempts() {
        for (const int fd : fds_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    Attempts(const Attempts&) = delete;
    Attempts& operator=(const Attempts&) = delete;

    // Starts the attempt on endpoint `i`; it may end at once. False when no
    // descriptor was left for it while others are open: it waits for one.
    bool start(std::size_t i, long long now) {
        const sockaddr_storage& address = endpoints_[i];
        const socklen_t size =
            address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        const int fd =
            socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            const int error = errno;
            if ((error == EMFILE || error == ENFILE) && open_ > 0) {
                return false;
            }
            outcome_.errors[i] = error;
            return true;
        }
        outcome_.errors[i] = ETIMEDOUT;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
            close(fd);
            decide(i, 0);
            return true;
        }
        const int error = errno;
        if (error == EINPROGRESS) {
            fds_[i] = fd;
            startedAt_[i] = now;
            ++open_;
            return true;
        }
        close(fd);
        decide(i, error);
        return true;
    }

    std::size_t open() const { return open_; }

    // Gives up the attempt open longest, if it has had minAttemptMs.
    bool dropOldest(long long now) {
        std::size_t oldest = fds_.size();
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            if (fds_[i] >= 0 && (oldest == fds_.size() || startedAt_[i] < startedAt_[oldest])) {
                oldest = i;
            }
        }
        if (oldest == fds_.size() || now - startedAt_[oldest] < minAttemptMs_) {
            return false;
        }
        closeAttempt(oldest);
        return true;
    }

    // When the attempt open longest may give its place up (see dropOldest).
    long long oldestDroppableAt() const {
        long long at = -1;
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            if (fds_[i] >= 0 && (at < 0 || startedAt_[i] + minAttemptMs_ < at)) {
                at = startedAt_[i] + minAttemptMs_;
            }
        }
        return at;
    }

    // Waits up to `waitMs` for open attempts to end.
    void poll(long long waitMs) {
        std::vector<pollfd> ready;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            if (fds_[i] >= 0) {
                ready.push_back(pollfd{fds_[i], POLLOUT, 0});
                which.push_back(i);
            }
        }
        const int got = ::poll(ready.data(), ready.size(), static_cast<int>(std::max(0LL, waitMs)));
        if (got <= 0) {
            return;  // a signal or the time: the caller looks at the clock
        }
        for (std::size_t k = 0; k < ready.size(); ++k) {
            if (ready[k].revents == 0) {
                continue;
            }
            const std::size_t i = which[k];
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(fds_[i], SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                error = errno;
            }
            closeAttempt(i);
            decide(i, error);
        }
    }

    bool decided() const { return outcome_.answered >= 0; }
    ConnectOutcome take(std::size_t started) {
        outcome_.started = started;
        return std::move(outcome_);
    }

  private:
    void closeAttempt(std::size_t i) {
        close(fds_[i]);
        fds_[i] = -1;
        --open_;
    }
    void decide(std::size_t i, int error) {
        const bool answered = Completed(error) || (refusedIsAnswer_ && error == ECONNREFUSED);
        outcome_.errors[i] = answered ? 0 : error;
        if (answered && outcome_.answered < 0) {
            outcome_.answered = static_cast<int>(i);
        }
    }

    std::span<const sockaddr_storage> endpoints_;
    bool refusedIsAnswer_;
    long long minAttemptMs_;
    std::vector<int> fds_;
    std::vector<long long> startedAt_;
    std::size_t open_ = 0;
    ConnectOutcome outcome_;
};

}  // namespace

std::size_t AttemptWindow() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 256;
    }
    return static_cast<std::size_t>(std::clamp<rlim_t>(limit.rlim_cur / 4, 1, 256));
}

ConnectOutcome ConnectToEach(std::span<const sockaddr_storage> endpoints, long long untilMs,
                             bool refusedIsAnswer, long long minAttemptMs) {
    Attempts attempts(endpoints, refusedIsAnswer, minAttemptMs);
    std::size_t window = AttemptWindow();
    const long long begin = NowMs();
    // Every endpoint is tried before the time is up, however many there are.
    const long long spacing =
        endpoints.empty() ? 0
                          : std::clamp((untilMs - begin) / static_cast<long long>(endpoints.size()),
                                       0LL, kNextAddressDelayMs);
    std::size_t next = 0;
    long long nextAt = begin;
    for (;;) {
        const long long now = NowMs();
        while (next < endpoints.size() && !attempts.decided() &&
               (now >= nextAt || attempts.open() == 0)) {
            if (attempts.open() >= window && !attempts.dropOldest(now)) {
                break;
            }
            if (!attempts.start(next, now)) {
                window = std::max<std::size_t>(attempts.open(), 1);  // the descriptors ran out
                if (!attempts.dropOldest(now)) {
                    break;
                }
                continue;
            }
            ++next;
            nextAt = now + spacing;
        }
        if (attempts.decided() || now >= untilMs ||
            (next == endpoints.size() && attempts.open() == 0)) {
            break;
        }
        long long wakeAt = untilMs;
        if (next < endpoints.size()) {
            wakeAt = std::min(wakeAt, attempts.open() >= window
                                          ? std::max(nextAt, attempts.oldestDroppableAt())
                                          : nextAt);
        }
        attempts.poll(wakeAt - now);
    }
    return attempts.take(next);
}

ConnectOutcome ConnectToAny(std::span<const sockaddr_storage> addresses, std::uint16_t port,
                            long long untilMs) {
    std::vector<sockaddr_storage> endpoints(addresses.begin(), addresses.end());
    for (sockaddr_storage& address : endpoints) {
        if (address.ss_family == AF_INET6) {
            reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(port);
        } else {
            reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port);
        }
    }
    return ConnectToEach(endpoints, untilMs);
}

std::string AddressOnly(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text,
                  sizeof text);
        return text;
    }
    const auto* six = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &six->sin6_addr, text, sizeof text);
    std::string shown = text;
    // The scope is needed to tell equal link-local addresses on different links apart. Scope 2 is
    // shown as "fe80::1%eth0" if that interface has the name eth0, and as "fe80::1%2" if no name
    // is found.
    if (six->sin6_scope_id != 0) {
        char name[IF_NAMESIZE] = {};
        shown += '%';
        shown += if_indextoname(six->sin6_scope_id, name) != nullptr
                     ? Escape(name)
                     : std::to_string(six->sin6_scope_id);
    }
    return shown;
}

std::string ConnectError(int error) {
    return error == ETIMEDOUT ? "no answer" : ErrorText(error);
}

}  // namespace wol
