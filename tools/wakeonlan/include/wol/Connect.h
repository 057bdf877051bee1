// SPDX-License-Identifier: GPL-3.0-or-later
// TCP connection attempts to every address of a host at once, each started a
// little after the one before it (as ssh and curl try the addresses of a
// name): whether the host answers, not what it says.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wol {

// How long after one attempt the next address is tried when the first has
// not failed by then (a failure starts the next at once).
inline constexpr long long kNextAddressDelayMs = 250;

// An attempt that was never started, for want of time.
inline constexpr int kNotTried = -1;

struct ConnectOutcome {
    // The address that answered, or -1 when none did in time.
    int answered = -1;
    // Per address: 0, the errno that says why it did not answer (ETIMEDOUT:
    // nothing came back in time), or kNotTried, in the order given.
    std::vector<int> errors;
    // How many of the addresses were tried, from the first on.
    std::size_t started = 0;
};

// Tries `port` on `addresses` (AF_INET or AF_INET6, their port ignored) in
// their order until one answers or `untilMs` (NowMs()) has come. A completed
// handshake is an answer, even when the peer resets the connection at once.
ConnectOutcome ConnectToAny(std::span<const sockaddr_storage> addresses, std::uint16_t port,
                            long long untilMs);

// The same for `endpoints` with their ports set; with `refusedIsAnswer` a
// refused connection is an answer too (the host's own TCP said no). No more
// attempts are open at once than the descriptors the process may still open
// allow (AttemptWindow, and fewer when opening one fails for want of
// descriptors): the rest wait for a place, and when the window is full the
// oldest attempt that has had `minAttemptMs` gives its place up, so that
// every endpoint is reached in time however many there are.
ConnectOutcome ConnectToEach(std::span<const sockaddr_storage> endpoints, long long untilMs,
                             bool refusedIsAnswer = false, long long minAttemptMs = 200);

// How many attempts may be open at once: a quarter of the descriptors
// RLIMIT_NOFILE allows, at least one and at most 256.
std::size_t AttemptWindow();

// "192.168.1.5", "fe80::1%eth0": the address without its port.
std::string AddressOnly(const sockaddr_storage& address);

// The reason an attempt failed, as people read it: "no answer" for
// ETIMEDOUT, else strerror.
std::string ConnectError(int error);

}  // namespace wol
