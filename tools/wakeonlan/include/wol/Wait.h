// --wait HOST[:PORT]: after the wake, wait until the device accepts a TCP
// connection, sending the wake again now and then.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wol/Resolve.h"

namespace wol {

inline constexpr std::uint16_t kDefaultWaitPort = 22;  // ssh: what people wait for
inline constexpr unsigned kDefaultWaitTimeout = 60;
inline constexpr unsigned kDefaultResendInterval = 10;
inline constexpr unsigned kMaxWaitTimeout = 24 * 60 * 60;

struct WaitTarget {
    std::string host;  // as given, without brackets and port
    std::uint16_t port = kDefaultWaitPort;
};

// "nas", "nas:2222", "192.168.1.5:22", "[fe80::1%eth0]:22", "2001:db8::5"
// (an IPv6 address takes a port only in brackets). The host must be an
// address or a host name; the message says why not.
std::optional<WaitTarget> ParseWaitTarget(std::string_view text, std::string& error);

struct WaitSettings {
    WaitTarget target;
    unsigned timeoutSeconds = kDefaultWaitTimeout;
    unsigned resendSeconds = kDefaultResendInterval;  // 0: never
};

struct WaitResult {
    int status = 0;             // kExitOk: up; kExitNotUp: not in time
    double elapsedSeconds = 0;  // since `startMs`
    std::string message;        // "nas is up after 12 s", or why not
};

// A monotonic clock in milliseconds (CLOCK_MONOTONIC).
long long NowMs();

// Tries a TCP connection to the target about once a second until one is
// accepted or `timeoutSeconds` after `startMs` have passed; a refused or
// unanswered connection means not up yet. `resend` is called every
// `resendSeconds` after `startMs`; `progress`, when given, after each attempt
// that failed, with a line that says why ("nas port 22: not up after 3 s:
// Connection refused"). Each look-up of the host is bounded.
WaitResult WaitUntilUp(const WaitSettings& settings, const HostLookup& lookUp,
                       const std::function<void()>& resend, long long startMs,
                       const std::function<void(const std::string&)>& progress = {});

}  // namespace wol
