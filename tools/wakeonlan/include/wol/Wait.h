// SPDX-License-Identifier: GPL-3.0-or-later
// --wait HOST[:PORT]: after the wake, wait until the device accepts a TCP
// connection, sending the wake again now and then.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wol/Resolve.h"

namespace wol {

inline constexpr std::uint16_t kDefaultWaitPort = 22;  // ssh: what people wait for
inline constexpr unsigned kDefaultWaitTimeout = 60;
inline constexpr unsigned kDefaultResendInterval = 10;
inline constexpr unsigned kMaxWaitTimeout = 24 * 60 * 60;

struct WaitTarget {
    std::string host;  // as given, without brackets and port
    std::uint16_t port = kDefaultWaitPort;
    bool portGiven = false;
};

// "nas", "nas:2222", "192.168.1.5:22", "[fe80::1%eth0]:22", "2001:db8::5"
// (an IPv6 address takes a port only in brackets). The host must be an
// address or a host name; the message says why not.
std::optional<WaitTarget> ParseWaitTarget(std::string_view text, std::string& error);

struct WaitSettings {
    WaitTarget target;
    unsigned timeoutSeconds = kDefaultWaitTimeout;
    unsigned resendSeconds = kDefaultResendInterval;  // 0: never
    bool ipv6First = false;  // -6: a name's IPv6 addresses are tried before its IPv4 ones
    // The interface (index) of a link-local IPv6 address that comes without
    // a scope, from --interface; 0: none.
    unsigned scope = 0;
    // A target that is an address, as CheckWaitTarget found it.
    std::optional<sockaddr_storage> address;
    // --wait-up: these ports on each address instead of target.port (empty:
    // that one), a refused connection is an answer too, and so is
    // `neighbourAnswer` saying yes (asked with the time since startMs).
    std::vector<std::uint16_t> ports;
    bool refusedIsUp = false;
    std::function<bool(long long sinceStartMs)> neighbourAnswer;
    // Asked before each round: true ends the wait (not up, no message).
    std::function<bool()> stopped;
};

// Checks a target that is an address before anything is sent, and fills in
// its scope: a link-local IPv6 address needs one (ADDRESS%NAME, or
// settings.scope), and a scope must name an interface that is there.
// A host name is checked as it is looked up.
Resolution CheckWaitTarget(WaitSettings& settings);

// The addresses of the host, looked up again for each round of attempts, the
// look-up given at most `limitMs`.
using WaitLookup = std::function<HostAddresses(int limitMs)>;

struct WaitResult {
    int status = 0;             // kExitOk: up; kExitNotUp: not in time
    double elapsedSeconds = 0;  // since `startMs`
    std::string message;        // "nas is up after 12 s", or why not
};

// CheckWaitTarget for a run: -6 (`ipv6First`) and --interface (the scope of
// a link-local address) taken into account.
Resolution PrepareWait(WaitSettings& settings, bool ipv6First,
                       const std::optional<std::string>& interface);

// A monotonic clock in milliseconds (CLOCK_MONOTONIC).
long long NowMs();

// Tries a TCP connection to the target about once a second until one is
// accepted or `timeoutSeconds` after `startMs` have passed; a refused or
// unanswered connection means not up yet. A host name is looked up again in
// each round (with `lookUp`), and each round tries all of its addresses, in
// the resolver's order (the IPv6 ones first with settings.ipv6First); no
// look-up goes beyond the time left. `resend` is called every
// `resendSeconds` after `startMs`; `progress`, when given, after each round
// that failed, with a line that says why ("nas port 22: not up after 3 s:
// Connection refused").
WaitResult WaitUntilUp(const WaitSettings& settings, const WaitLookup& lookUp,
                       const std::function<void()>& resend, long long startMs,
                       const std::function<void(const std::string&)>& progress = {});

class Reporter;
class Rounds;

// --wait: sends the first round of `rounds` (`firstRound`, which also tells
// what was sent) while the attempts already begin, waits for the device
// (WaitUntilUp), sending the round again every resendSeconds after
// `startMs`, and tells the outcome, which becomes the exit status unless a
// usage error was told. A dry run only says what it would wait for; with
// nothing sent there is nothing to wait for. `verbose`: the wait and each
// failed round are told.
void WaitForDevice(const WaitSettings& settings, const WaitLookup& lookUp, Rounds& rounds,
                   const std::function<void()>& firstRound, long long startMs, bool dryRun,
                   bool verbose, Reporter& reporter);

}  // namespace wol
