// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Wait.h"

#include <net/if.h>
#include <netinet/in.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wol/AddressText.h"
#include "wol/Connect.h"
#include "wol/ExitStatus.h"
#include "wol/Numbers.h"
#include "wol/Output.h"
#include "wol/Rounds.h"
#include "wol/Text.h"

namespace wol {
namespace {

// The length of one round's connection attempt, and so the pace of the rounds when a device
// refuses at once.
constexpr long long kAttemptIntervalMs = 1000;

void SleepMs(long long ms) {
    if (ms <= 0) {
        return;
    }
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time still left into `wait` when a signal interrupts it, so the loop
    // sleeps the rest and not the whole time again.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

std::string Seconds(double seconds) {
    // Rounds to the nearest second for times that are not negative: 12.4 gives "12 s", 12.5 gives
    // "13 s".
    return std::to_string(static_cast<long long>(seconds + 0.5)) + " s";
}

}  // namespace

// The monotonic clock does not jump when the system time is set. A startMs given to WaitUntilUp
// must come from this clock, as the two are subtracted.
long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Splits the host from the port, then checks each. "nas:22" gives nas and 22, "[::1]:22" gives ::1
// and 22, and a bare "::1" is all host. Without a port, target.port keeps its default.
std::optional<WaitTarget> ParseWaitTarget(std::string_view text, std::string& error) {
    WaitTarget target;
    std::string_view host = text;
    std::optional<std::string_view> port;  // the text after the host's ':', if any
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        const std::string_view rest =
            close == std::string_view::npos ? std::string_view() : host.substr(close + 1);
        // After the closing bracket there may be nothing or a ':' with the port; "[::1]22" is
        // refused.
        if (close == std::string_view::npos || (!rest.empty() && !rest.starts_with(':'))) {
            error = "--wait needs HOST[:PORT], not " + Quote(text);
            return std::nullopt;
        }
        if (!rest.empty()) {
            port = rest.substr(1);
        }
        // `close` counts from the opening bracket at 0: in "[::1]:22" it is 4, so the three
        // characters from 1 on are the host.
        host = host.substr(1, close - 1);
    } else if (std::count(host.begin(), host.end(), ':') == 1) {
        // More colons than one: an IPv6 address, which takes a port only in brackets.
        const std::size_t colon = host.find(':');
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    target.host = std::string(host);
    // "nas:" does have a port, an empty one, so it goes to ReadPort instead of silently taking the
    // default.
    if (port) {
        const std::optional<std::uint16_t> number = ReadPort(*port);
        if (!number) {
            error = "--wait needs " + NumberRange(kPortNumber, "port") + " after ':', not " +
                    Quote(text);
            return std::nullopt;
        }
        target.port = *number;
    }
    std::string problem;
    // An empty host is caught before ParseAddressText runs; `problem` is then empty and the
    // message ends without a reason.
    if (target.host.empty() || !ParseAddressText(target.host, problem)) {
        error = "--wait needs an IP address or host name, not " + Quote(text);
        if (!problem.empty()) {
            error += ": " + problem;
        }
        return std::nullopt;
    }
    return target;
}

// Fills settings.address when the host is an IP address. For a host name it succeeds and leaves
// the address unset, which is what tells AddressesToTry to look the name up in each round.
Resolution CheckWaitTarget(WaitSettings& settings) {
    std::string error;
    const std::optional<AddressText> parsed = ParseAddressText(settings.target.host, error);
    if (!parsed) {
        return {kExitUsage, "--wait: " + error};
    }
    if (parsed->kind == AddressText::Kind::HostName) {
        return {};
    }
    Target target;
    // ResolveAddress wants a look-up, but names have already returned above, so this one finds
    // nothing and asks no resolver.
    const HostLookup none = [](const std::string&, bool) { return HostAddresses{}; };
    Resolution resolution = ResolveAddress(settings.target.host, false, none, target);
    if (resolution.status != kExitOk) {
        resolution.error = "--wait: " + resolution.error;
        return resolution;
    }
    // The same link-local address can exist on several links, so connecting needs the interface
    // index as its scope. A scope written in the address itself is kept; settings.scope only fills
    // in a missing one.
    if (target.addressIsIpv6 && IN6_IS_ADDR_LINKLOCAL(&target.address6.sin6_addr) &&
        target.address6.sin6_scope_id == 0) {
        if (settings.scope == 0) {
            return {kExitUsage, "--wait: " + Quote(settings.target.host) +
                                    " is a link-local address: name its interface with "
                                    "--interface NAME or [ADDRESS%NAME]:PORT"};
        }
        target.address6.sin6_scope_id = settings.scope;
    }
    // sockaddr_storage has room for either family; its ss_family, copied with the rest, tells
    // later code which one it holds.
    sockaddr_storage address{};
    if (target.addressIsIpv6) {
        std::memcpy(&address, &target.address6, sizeof target.address6);
    } else {
        std::memcpy(&address, &target.address4, sizeof target.address4);
    }
    settings.address = address;
    return {};
}

Resolution PrepareWait(WaitSettings& settings, bool ipv6First,
                       const std::optional<std::string>& interface) {
    settings.ipv6First = ipv6First;
    // Must come before CheckWaitTarget, which reads the scope. if_nametoindex gives 0 for an
    // unknown name, the same as no interface: that matters only to link-local addresses, which are
    // then refused.
    if (interface) {
        settings.scope = if_nametoindex(interface->c_str());
    }
    return CheckWaitTarget(settings);
}

namespace {

// The addresses to try in one round, and why others were left out.
struct RoundAddresses {
    std::vector<sockaddr_storage> addresses;
    std::string problem;  // the look-up's, or what was left out
};

// An address fixed by CheckWaitTarget is returned at once, without a look-up. For a name,
// `problem` may be set even when there are addresses to try, as it also tells which ones were left
// out.
RoundAddresses AddressesToTry(const WaitSettings& settings, const WaitLookup& lookUp, int limitMs) {
    RoundAddresses round;
    if (settings.address) {
        round.addresses.push_back(*settings.address);
        return round;
    }
    const std::string host = Quote(settings.target.host);
    const HostAddresses found = lookUp(limitMs);
    switch (found.outcome) {
        case HostAddresses::Outcome::Found:
            break;
        case HostAddresses::Outcome::NoSuchName:
        case HostAddresses::Outcome::Failed:
            round.problem = "cannot find the address of " + host + ": " + found.reason;
            return round;
        case HostAddresses::Outcome::TimedOut:
            round.problem =
                "cannot find the address of " + host + ": the resolver has not answered";
            return round;
    }
    // Taken by value because the scope may be written into it, while `found` is const.
    for (sockaddr_storage address : found.all) {
        if (address.ss_family == AF_INET6) {
            auto* six = reinterpret_cast<sockaddr_in6*>(&address);
            if (IN6_IS_ADDR_LINKLOCAL(&six->sin6_addr) && six->sin6_scope_id == 0) {
                // Leaves out this address only; the name's other addresses are still tried.
                if (settings.scope == 0) {
                    round.problem += (round.problem.empty() ? "" : "; ") + AddressOnly(address) +
                                     ": link-local, and no --interface names its interface";
                    continue;
                }
                six->sin6_scope_id = settings.scope;
            }
        }
        round.addresses.push_back(address);
    }
    if (settings.ipv6First) {
        // Stable, so the resolver's order is kept within each family: addresses 4a, 6a, 4b, 6b
        // become 6a, 6b, 4a, 4b.
        std::stable_partition(round.addresses.begin(), round.addresses.end(),
                              [](const sockaddr_storage& a) { return a.ss_family == AF_INET6; });
    }
    if (found.all.empty()) {
        round.problem = "cannot find an IP address for " + host;
    }
    return round;
}

// "Connection refused" for an address given as such; for a name, each
// address with its reason.
std::string Reasons(const WaitSettings& settings, const RoundAddresses& round,
                    const ConnectOutcome& outcome) {
    // A given address is the only one in its round, so the first error is the one that counts, and
    // the address need not be repeated.
    if (settings.address) {
        return ConnectError(outcome.errors.front());
    }
    std::string reasons;
    // outcome.errors runs parallel to round.addresses: the same index is the same address in both.
    for (std::size_t i = 0; i < round.addresses.size(); ++i) {
        const sockaddr_storage& address = round.addresses[i];
        const std::string shown =
            address.ss_family == AF_INET6 ? "[" + AddressOnly(address) + "]" : AddressOnly(address);
        reasons += (reasons.empty() ? "" : "; ") + shown + ": " + ConnectError(outcome.errors[i]);
    }
    if (!round.problem.empty()) {
        reasons += (reasons.empty() ? "" : "; ") + round.problem;
    }
    return reasons;
}

}  // namespace

// Each round looks up the addresses, tries to connect until attemptEnd, sleeps what is left of
// that time, and then sends again if it is due. It ends at the first address that answers or at
// the deadline, and the last round's problem goes into the final message.
WaitResult WaitUntilUp(const WaitSettings& given, const WaitLookup& lookUp,
                       const std::function<void()>& resend, long long startMs,
                       const std::function<void(const std::string&)>& progress) {
    // Counted from startMs, not from this call, so time already spent since then comes off the
    // timeout.
    const long long deadline = startMs + static_cast<long long>(given.timeoutSeconds) * 1000;
    const long long resendEvery = static_cast<long long>(given.resendSeconds) * 1000;
    // -1 means never send again; the check at the end of each round tests for it.
    long long nextResend = resendEvery > 0 ? startMs + resendEvery : -1;
    const std::string shown = Escape(given.target.host);
    WaitResult result;
    auto elapsed = [&] { return static_cast<double>(NowMs() - startMs) / 1000.0; };
    WaitSettings settings = given;
    // Settings that PrepareWait has filled with an address skip this. A host name is checked
    // again, which is cheap, as CheckWaitTarget does not look it up.
    if (!settings.address) {
        const Resolution checked = CheckWaitTarget(settings);
        if (checked.status != kExitOk) {
            result.status = checked.status;
            result.message = checked.error;
            return result;
        }
    }
    std::string lastProblem;
    for (;;) {
        // A name may resolve only once the device is up (mDNS), or resolve
        // to other addresses by then: it is looked up again in each round.
        const long long left = deadline - NowMs();
        // Also keeps the limit handed to the look-up above zero.
        if (left <= 0) {
            break;
        }
        const RoundAddresses round = AddressesToTry(
            settings, lookUp, static_cast<int>(std::min<long long>(left, kLookupLimitMs)));
        // Set after the look-up, so a slow resolver does not shorten the attempt. With 300 ms to
        // go before the deadline, the attempt gets 300 ms.
        const long long attemptEnd = std::min(NowMs() + kAttemptIntervalMs, deadline);
        if (!round.addresses.empty()) {
            const ConnectOutcome outcome =
                ConnectToAny(round.addresses, settings.target.port, attemptEnd);
            if (outcome.answered >= 0) {
                result.status = kExitOk;
                result.elapsedSeconds = elapsed();
                result.message = shown + " is up after " + Seconds(result.elapsedSeconds);
                if (!settings.address) {
                    result.message +=
                        " (" +
                        AddressOnly(round.addresses[static_cast<std::size_t>(outcome.answered)]) +
                        ")";
                }
                return result;
            }
            lastProblem = Reasons(settings, round, outcome);
        } else {
            lastProblem = round.problem;
        }
        if (progress) {
            progress(shown + " port " + std::to_string(settings.target.port) + ": not up after " +
                     Seconds(elapsed()) + ": " + lastProblem);
        }
        if (NowMs() >= deadline) {
            break;
        }
        // A refusal can come back within a millisecond; sleeping until attemptEnd keeps the loop
        // from hammering the device. After an attempt that used its full time, SleepMs gets zero
        // or less and returns at once.
        SleepMs(attemptEnd - NowMs());
        if (nextResend >= 0 && NowMs() >= nextResend && NowMs() < deadline) {
            resend();
            // Slots missed during a long round are skipped, not made up for. With a start at 0, a
            // resend every 5000 ms and the time now 11200, one resend goes out and nextResend
            // moves from 5000 to 15000.
            while (nextResend <= NowMs()) {
                nextResend += resendEvery;
            }
        }
    }
    result.status = kExitNotUp;
    result.elapsedSeconds = elapsed();
    result.message = shown + " did not answer in time: no connection to port " +
                     std::to_string(settings.target.port) + " within " +
                     std::to_string(settings.timeoutSeconds) + " s" +
                     (lastProblem.empty() ? "" : " (last: " + lastProblem + ")");
    return result;
}

// Puts the wait between the messages around it: a dry run only describes it, and otherwise the
// result of WaitUntilUp becomes the exit status.
void WaitForDevice(const WaitSettings& settings, const WaitLookup& lookUp, Rounds& rounds,
                   long long startMs, bool dryRun, bool verbose, Reporter& reporter) {
    Writer& out = reporter.out();
    const std::string where =
        Escape(settings.target.host) + " port " + std::to_string(settings.target.port);
    if (dryRun) {
        if (!reporter.quiet()) {
            out << "then wait up to " << std::to_string(settings.timeoutSeconds) << " s for "
                << where
                << (settings.resendSeconds > 0
                        ? ", sending again every " + std::to_string(settings.resendSeconds) + " s"
                        : std::string())
                << "\n";
        }
        return;
    }
    // A device that was sent nothing has no reason to come up, so this fails at once instead of
    // running out the timeout.
    if (!rounds.anyTaken()) {
        reporter.problem(kExitSendFailed, "nothing was sent: not waiting for " + where);
        return;
    }
    if (verbose) {
        out << "waiting up to " << std::to_string(settings.timeoutSeconds) << " s for " << where
            << "\n";
    }
    out.flush();  // what was sent is known before the wait
    // Stays empty unless verbose; WaitUntilUp tests it before each call.
    std::function<void(const std::string&)> progress;
    if (verbose) {
        progress = [&out](const std::string& line) {
            out << line << '\n';
            out.flush();
        };
    }
    const WaitResult result = WaitUntilUp(
        settings, lookUp,
        [&] {
            // Runs inside the wait loop, so what the new round printed is flushed at once and does
            // not sit in the buffer until the wait ends.
            rounds.send();
            out.flush();
        },
        startMs, progress);
    // Whether the device answered is the outcome; only a usage error wins
    // over it, as it needs fixing first.
    reporter.setStatus(reporter.status() == kExitUsage ? kExitUsage : result.status);
    if (result.status == kExitOk) {
        // quiet() silences only the good news; the failure message below does not ask it.
        if (!reporter.quiet()) {
            out << result.message << "\n";
        }
        return;
    }
    reporter.tell(result.message);
}

}  // namespace wol
