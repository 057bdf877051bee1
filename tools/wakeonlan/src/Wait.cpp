#include "wol/Wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wol/AddressText.h"
#include "wol/ExitStatus.h"
#include "wol/Text.h"

namespace wol {
namespace {

constexpr long long kAttemptIntervalMs = 1000;

void SleepMs(long long ms) {
    if (ms <= 0) {
        return;
    }
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// One connection attempt, until `untilMs` at most. Returns 0 when the
// connection was accepted, else the errno that says why not (ETIMEDOUT when
// nothing answered in time).
int TryConnect(const Target& where, std::uint16_t port, long long untilMs) {
    sockaddr_storage address{};
    socklen_t size = 0;
    if (where.addressIsIpv6) {
        sockaddr_in6 six = where.address6;
        six.sin6_port = htons(port);
        std::memcpy(&address, &six, sizeof six);
        size = sizeof six;
    } else {
        sockaddr_in four = where.address4;
        four.sin_port = htons(port);
        std::memcpy(&address, &four, sizeof four);
        size = sizeof four;
    }
    const int fd =
        socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        error = errno;
    }
    if (error == EINPROGRESS) {
        error = ETIMEDOUT;
        for (;;) {
            const long long left = untilMs - NowMs();
            if (left <= 0) {
                break;
            }
            pollfd ready{fd, POLLOUT, 0};
            const int got = poll(&ready, 1, static_cast<int>(left));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got > 0) {
                socklen_t length = sizeof error;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            }
            break;
        }
    }
    close(fd);
    return error;
}

std::string Seconds(double seconds) {
    return std::to_string(static_cast<long long>(seconds + 0.5)) + " s";
}

}  // namespace

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::optional<WaitTarget> ParseWaitTarget(std::string_view text, std::string& error) {
    WaitTarget target;
    std::string_view host = text;
    std::optional<std::string_view> port;  // the text after the host's ':', if any
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        const std::string_view rest =
            close == std::string_view::npos ? std::string_view() : host.substr(close + 1);
        if (close == std::string_view::npos || (!rest.empty() && !rest.starts_with(':'))) {
            error = "--wait needs HOST[:PORT], not " + Quote(text);
            return std::nullopt;
        }
        if (!rest.empty()) {
            port = rest.substr(1);
        }
        host = host.substr(1, close - 1);
    } else if (std::count(host.begin(), host.end(), ':') == 1) {
        // More colons than one: an IPv6 address, which takes a port only in brackets.
        const std::size_t colon = host.find(':');
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    target.host = std::string(host);
    if (port) {
        unsigned long number = 0;
        if (!ParseUnsigned(*port, 65535, number) || number == 0) {
            error = "--wait needs a port from 1 to 65535 after ':', not " + Quote(text);
            return std::nullopt;
        }
        target.port = static_cast<std::uint16_t>(number);
    }
    std::string problem;
    if (target.host.empty() || !ParseAddressText(target.host, problem)) {
        error = "--wait needs an IP address or host name, not " + Quote(text);
        if (!problem.empty()) {
            error += ": " + problem;
        }
        return std::nullopt;
    }
    return target;
}

WaitResult WaitUntilUp(const WaitSettings& settings, const HostLookup& lookUp,
                       const std::function<void()>& resend, long long startMs,
                       const std::function<void(const std::string&)>& progress) {
    const long long deadline = startMs + static_cast<long long>(settings.timeoutSeconds) * 1000;
    const long long resendEvery = static_cast<long long>(settings.resendSeconds) * 1000;
    long long nextResend = resendEvery > 0 ? startMs + resendEvery : -1;
    const std::string shown = Escape(settings.target.host);
    std::string lastProblem;
    std::optional<Target> where;
    WaitResult result;
    for (;;) {
        const long long attemptStart = NowMs();
        const long long attemptEnd = std::min(attemptStart + kAttemptIntervalMs, deadline);
        if (!where) {
            // A name may resolve only once the device is up (mDNS): looked
            // up again on each attempt until it does.
            Target found;
            const Resolution resolution =
                ResolveAddress(settings.target.host, false, lookUp, found);
            if (resolution.status == kExitOk) {
                where = found;
            } else {
                lastProblem = resolution.error;
            }
        }
        if (where) {
            const int error = TryConnect(*where, settings.target.port, attemptEnd);
            if (error == 0) {
                result.status = kExitOk;
                result.elapsedSeconds = static_cast<double>(NowMs() - startMs) / 1000.0;
                result.message = shown + " is up after " + Seconds(result.elapsedSeconds);
                return result;
            }
            lastProblem = error == ETIMEDOUT ? "no answer" : std::strerror(error);
        }
        if (progress) {
            progress(shown + " port " + std::to_string(settings.target.port) + ": not up after " +
                     Seconds(static_cast<double>(NowMs() - startMs) / 1000.0) + ": " + lastProblem);
        }
        if (NowMs() >= deadline) {
            break;
        }
        SleepMs(attemptEnd - NowMs());
        if (nextResend >= 0 && NowMs() >= nextResend && NowMs() < deadline) {
            resend();
            while (nextResend <= NowMs()) {
                nextResend += resendEvery;
            }
        }
        if (NowMs() >= deadline) {
            break;
        }
    }
    result.status = kExitNotUp;
    result.elapsedSeconds = static_cast<double>(NowMs() - startMs) / 1000.0;
    result.message = shown + " did not answer in time: no connection to port " +
                     std::to_string(settings.target.port) + " within " +
                     std::to_string(settings.timeoutSeconds) + " s" +
                     (lastProblem.empty() ? "" : " (last: " + lastProblem + ")");
    return result;
}

}  // namespace wol
