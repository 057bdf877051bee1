// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Connect.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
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
bool Answered(int error) {
    return error == 0 || error == ECONNRESET || error == EPIPE;
}

// Runs the connection attempts side by side. fds_ and the errors have one place per address: fds_
// holds a descriptor while the attempt is under way and -1 before and after. The descriptors are
// owned here, but addresses_ only refers to the caller's array, which must outlive this object.
class Attempts {
  public:
    Attempts(std::span<const sockaddr_storage> addresses, std::uint16_t port)
        : addresses_(addresses), port_(port), fds_(addresses.size(), -1) {
        // An attempt that does not end in time, or is not started, keeps this error, which
        // ConnectError shows as "no answer".
        outcome_.errors.assign(addresses.size(), ETIMEDOUT);
    }
    ~Attempts() {
        for (const int fd : fds_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    // A copy would close the same descriptors a second time.
    Attempts(const Attempts&) = delete;
    Attempts& operator=(const Attempts&) = delete;

    // Starts the attempt on address `i`; it may end at once.
    void start(std::size_t i) {
        // A copy, because the port is written into it and the caller's addresses are read-only.
        sockaddr_storage address = addresses_[i];
        socklen_t size = 0;
        if (address.ss_family == AF_INET6) {
            reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(port_);
            size = sizeof(sockaddr_in6);
        } else {
            reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port_);
            size = sizeof(sockaddr_in);
        }
        const int fd =
            socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            outcome_.errors[i] = errno;
            return;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
            close(fd);
            decide(i, 0);
            return;
        }
        // Saved first, since close may change errno.
        const int error = errno;
        if (error == EINPROGRESS) {
            fds_[i] = fd;
            return;
        }
        close(fd);
        decide(i, error);
    }

    bool anyOpen() const {
        return std::any_of(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; });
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
            // POLLOUT says only that the attempt has ended, well or badly; SO_ERROR tells which,
            // with 0 for a completed connection.
            if (getsockopt(fds_[i], SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                error = errno;
            }
            close(fds_[i]);
            fds_[i] = -1;
            decide(i, error);
        }
    }

    bool decided() const { return outcome_.answered >= 0; }
    // Moves the outcome out, so this must be the last call.
    ConnectOutcome take() { return std::move(outcome_); }

  private:
    void decide(std::size_t i, int error) {
        // A reset after the handshake is stored as 0, like an open connection. If several attempts
        // answer in one poll, the one with the lowest index is kept.
        outcome_.errors[i] = Answered(error) ? 0 : error;
        if (Answered(error) && outcome_.answered < 0) {
            outcome_.answered = static_cast<int>(i);
        }
    }

    std::span<const sockaddr_storage> addresses_;
    std::uint16_t port_;
    std::vector<int> fds_;
    ConnectOutcome outcome_;
};

}  // namespace

// Starts the addresses one after another, leaves the earlier attempts running, and ends at the
// first answer, at `untilMs`, or when all have failed. If `untilMs` has already passed, the
// addresses are still started in turn until one answers at once, but none is waited for.
ConnectOutcome ConnectToAny(std::span<const sockaddr_storage> addresses, std::uint16_t port,
                            long long untilMs) {
    Attempts attempts(addresses, port);
    const long long begin = NowMs();
    // Every address is tried before the time is up, however many there are.
    const long long spacing =
        addresses.empty() ? 0
                          : std::clamp((untilMs - begin) / static_cast<long long>(addresses.size()),
                                       0LL, kNextAddressDelayMs);
    std::size_t next = 0;
    long long nextAt = begin;
    for (;;) {
        const long long now = NowMs();
        // With no attempt open there is nothing to wait for, so a refusal lets the next address
        // start at once.
        while (next < addresses.size() && !attempts.decided() &&
               (now >= nextAt || !attempts.anyOpen())) {
            attempts.start(next++);
            // With 10 addresses and 1000 ms at the beginning, the spacing is at most 100 ms, so
            // the last address is due after 900 ms at the latest.
            nextAt = now + spacing;
        }
        if (attempts.decided() || now >= untilMs ||
            (next == addresses.size() && !attempts.anyOpen())) {
            break;
        }
        // Sleeps no longer than until the next address is due. A signal may end the poll early;
        // the loop then reads the clock again.
        const long long wakeAt = next < addresses.size() ? std::min(nextAt, untilMs) : untilMs;
        attempts.poll(wakeAt - now);
    }
    return attempts.take();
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
