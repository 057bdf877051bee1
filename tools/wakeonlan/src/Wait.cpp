// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Wait.h"

#include <net/if.h>
#include <netinet/in.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "wol/AddressText.h"
#include "wol/Connect.h"
#include "wol/ExitStatus.h"
#include "wol/Numbers.h"
#include "wol/Output.h"
#include "wol/Rounds.h"
#include "wol/Text.h"

namespace wol {
namespace {

// The time one round's attempts may take, and the pace of the rounds: a round that fails sooner
// sleeps until this much has passed.
constexpr long long kAttemptIntervalMs = 1000;
// How long an attempt is kept open while others wait for a descriptor: an
// answer on a local network comes within milliseconds, across the world
// within a few hundred.
constexpr long long kShortestAttemptMs = 20;
constexpr long long kLongestAttemptMs = 250;

// Sleeps the whole time even when signals interrupt it: nanosleep writes the time still left into
// the same struct, and the loop goes on with that. 1500 ms becomes 1 s and 500000000 ns. Zero or
// less returns at once, so callers may pass a time already past.
void SleepMs(long long ms) {
    if (ms <= 0) {
        return;
    }
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// Rounds to the nearest whole second by adding a half and cutting off: 2.4 gives "2 s", 2.5 gives
// "3 s". This holds for times of zero and up.
std::string Seconds(double seconds) {
    return std::to_string(static_cast<long long>(seconds + 0.5)) + " s";
}

}  // namespace

// Milliseconds of the monotonic clock, so setting the system's time moves no deadline. The values
// mean something only against each other: a `startMs` passed to the functions below has to come
// from this clock too.
long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Splits the text into host and port and checks the form of both; nothing is looked up here.
// "nas:22" gives host "nas" and port 22, "[ADDRESS]:22" gives the address without its brackets,
// and "nas" alone leaves `portGiven` as it was. On failure `error` holds the whole message,
// quoting the text as it was given.
std::optional<WaitTarget> ParseWaitTarget(std::string_view text, std::string& error) {
    WaitTarget target;
    std::string_view host = text;
    std::optional<std::string_view> port;  // the text after the host's ':', if any
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        // The check for npos has to come first: npos + 1 wraps to 0, and `rest` would be the
        // entire text.
        const std::string_view rest =
            close == std::string_view::npos ? std::string_view() : host.substr(close + 1);
        // After the bracket there may be nothing or a ':', so "[ADDRESS]22" is refused.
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
        // The port is cut off before `host` is shortened, as both come from the same view. "nas:"
        // gives an empty port, which still counts as given and goes to ReadPort.
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    target.host = std::string(host);
    if (port) {
        const std::optional<std::uint16_t> number = ReadPort(*port);
        if (!number) {
            error = "--wait needs " + NumberRange(kPortNumber, "port") + " after ':', not " +
                    Quote(text);
            return std::nullopt;
        }
        target.port = *number;
        target.portGiven = true;
    }
    std::string problem;
    // The parsed result is thrown away; only whether the host can be read matters here. The empty
    // host is tested first, so ":22" fails without a further reason in the message.
    if (target.host.empty() || !ParseAddressText(target.host, problem)) {
        error = "--wait needs an IP address or host name, not " + Quote(text);
        if (!problem.empty()) {
            error += ": " + problem;
        }
        return std::nullopt;
    }
    return target;
}

// Sorts the target into one of two cases. A literal address is stored in `settings.address`, and
// the rounds then need no look-up; for a host name that field is left alone and the result is a
// success, so each round looks the name up.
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
    // A literal address needs no look-up, so this one finds nothing and asks nobody.
    const HostLookup none = [](const std::string&, bool) { return HostAddresses{}; };
    Resolution resolution = ResolveAddress(settings.target.host, false, none, target);
    if (resolution.status != kExitOk) {
        resolution.error = "--wait: " + resolution.error;
        return resolution;
    }
    // A link-local address exists on every link, so without a scope the kernel cannot know which
    // interface to use. A scope written in the address itself is kept; only a missing one is
    // filled from `settings.scope`.
    if (target.addressIsIpv6 && IN6_IS_ADDR_LINKLOCAL(&target.address6.sin6_addr) &&
        target.address6.sin6_scope_id == 0) {
        if (settings.scope == 0) {
            return {kExitUsage, "--wait: " + Quote(settings.target.host) +
                                    " is a link-local address: name its interface with "
                                    "--interface NAME or [ADDRESS%NAME]:PORT"};
        }
        target.address6.sin6_scope_id = settings.scope;
    }
    // The storage starts zeroed and takes only the bytes of the family's own struct. The port is
    // not set here: Endpoints writes it into each copy.
    sockaddr_storage address{};
    if (target.addressIsIpv6) {
        std::memcpy(&address, &target.address6, sizeof target.address6);
    } else {
        std::memcpy(&address, &target.address4, sizeof target.address4);
    }
    settings.address = address;
    return {};
}

// The scope has to be set before the check, which uses it for link-local addresses. if_nametoindex
// gives 0 for a name it does not know, and 0 is treated below as no interface named.
Resolution PrepareWait(WaitSettings& settings, bool ipv6First,
                       const std::optional<std::string>& interface) {
    settings.ipv6First = ipv6First;
    if (interface) {
        settings.scope = if_nametoindex(interface->c_str());
    }
    return CheckWaitTarget(settings);
}

namespace {

// The addresses to try in one round, and why others were left out.
struct RoundAddresses {
    // Empty when there is nothing to try in this round.
    std::vector<sockaddr_storage> addresses;
    // May be set even when there are addresses, if only some were left out.
    std::string problem;  // the look-up's, or what was left out
};

// Gives the fixed address if there is one, else asks the resolver anew, for at most `limitMs`. A
// failed or late look-up is no error of the whole wait: its reason goes into `problem`, and the
// next round asks again.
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
    // A copy on purpose: the scope is written into it, while `found` is const.
    for (sockaddr_storage address : found.all) {
        if (address.ss_family == AF_INET6) {
            auto* six = reinterpret_cast<sockaddr_in6*>(&address);
            if (IN6_IS_ADDR_LINKLOCAL(&six->sin6_addr) && six->sin6_scope_id == 0) {
                // Only this address is skipped, the others are still tried. Several such reasons
                // are joined with "; ".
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
        // Stable, so that within each family the resolver's order of preference remains: v4a, v6a,
        // v4b, v6b becomes v6a, v6b, v4a, v4b.
        std::stable_partition(round.addresses.begin(), round.addresses.end(),
                              [](const sockaddr_storage& a) { return a.ss_family == AF_INET6; });
    }
    // Tests what the resolver gave, not what is left: if all addresses were skipped, the reasons
    // collected above stay in `problem`.
    if (found.all.empty()) {
        round.problem = "cannot find an IP address for " + host;
    }
    return round;
}

// The endpoints of a round: each address on each port, the ports of one
// address together.
std::vector<sockaddr_storage> Endpoints(const WaitSettings& settings,
                                        const std::vector<sockaddr_storage>& addresses) {
    const std::vector<std::uint16_t> single = {settings.target.port};
    // The target's own port counts only when there is no list of ports, so there is at least one
    // port and any address yields an endpoint.
    const std::vector<std::uint16_t>& ports = settings.ports.empty() ? single : settings.ports;
    std::vector<sockaddr_storage> endpoints;
    endpoints.reserve(addresses.size() * ports.size());
    for (const sockaddr_storage& address : addresses) {
        for (const std::uint16_t port : ports) {
            // Addresses A and B with ports 22 and 80 give A:22, A:80, B:22, B:80. The port field
            // sits in a different struct for each family and is kept in network byte order.
            sockaddr_storage endpoint = address;
            if (endpoint.ss_family == AF_INET6) {
                reinterpret_cast<sockaddr_in6*>(&endpoint)->sin6_port = htons(port);
            } else {
                reinterpret_cast<sockaddr_in*>(&endpoint)->sin_port = htons(port);
            }
            endpoints.push_back(endpoint);
        }
    }
    return endpoints;
}

std::uint16_t PortOf(const sockaddr_storage& endpoint) {
    return ntohs(endpoint.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6&>(endpoint).sin6_port
                     : reinterpret_cast<const sockaddr_in&>(endpoint).sin_port);
}

// How many reasons a message lists; the rest are counted.
constexpr std::size_t kMaxReasons = 100;

// "Connection refused" for an address given as such on one port; otherwise
// each endpoint tried with its reason, the first kMaxReasons of them.
std::string Reasons(const WaitSettings& settings, const std::vector<sockaddr_storage>& endpoints,
                    const std::string& problem, const ConnectOutcome& outcome) {
    // An empty list means the target's single port, so it counts as one port as well.
    const bool onePort = settings.ports.size() <= 1;
    // The address is already in the line the caller builds, so the bare reason is enough. An
    // endpoint that was not tried has no reason to show and falls through to the list.
    if (settings.address && onePort && !outcome.errors.empty() &&
        outcome.errors.front() != kNotTried) {
        return ConnectError(outcome.errors.front());
    }
    std::string reasons;
    std::size_t listed = 0;
    std::size_t more = 0;
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        // `errors` is read by the index of `endpoints`, so the caller must pass the endpoints in
        // the very order ConnectToEach got them, after any rotation.
        if (outcome.errors[i] == kNotTried) {
            continue;
        }
        // Counting goes on past the limit: 250 failed endpoints give 100 reasons and "; and 150
        // more".
        if (listed == kMaxReasons) {
            ++more;
            continue;
        }
        ++listed;
        const sockaddr_storage& address = endpoints[i];
        std::string shown =
            address.ss_family == AF_INET6 ? "[" + AddressOnly(address) + "]" : AddressOnly(address);
        if (!onePort) {
            shown += " port " + std::to_string(PortOf(address));
        }
        reasons += (reasons.empty() ? "" : "; ") + shown + ": " + ConnectError(outcome.errors[i]);
    }
    if (more > 0) {
        reasons += "; and " + std::to_string(more) + " more";
    }
    // What the look-up left out comes last, and stands alone if no endpoint was tried.
    if (!problem.empty()) {
        reasons += (reasons.empty() ? "" : "; ") + problem;
    }
    return reasons;
}

// No list and target port 22 give "port 22"; a list of 22 and 80 gives "ports 22, 80". A list of
// one port wins over the target's port.
std::string PortsText(const WaitSettings& settings) {
    if (settings.ports.size() <= 1) {
        return "port " +
               std::to_string(settings.ports.empty() ? settings.target.port : settings.ports[0]);
    }
    std::string text = "ports ";
    for (std::size_t i = 0; i < settings.ports.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(settings.ports[i]);
    }
    return text;
}

}  // namespace

// Repeats rounds until one succeeds, the deadline passes or `settings.stopped` says so. A round
// finds the addresses, tries to connect, asks for a neighbour answer, reports progress, sleeps out
// its second and sends again if that is due. Everything runs on the calling thread, `resend` and
// `progress` included. Time counts from `startMs`, which may lie before the call.
WaitResult WaitUntilUp(const WaitSettings& given, const WaitLookup& lookUp,
                       const std::function<void()>& resend, long long startMs,
                       const std::function<void(const std::string&)>& progress) {
    const long long deadline = startMs + static_cast<long long>(given.timeoutSeconds) * 1000;
    const long long resendEvery = static_cast<long long>(given.resendSeconds) * 1000;
    // -1 means that nothing is sent again.
    long long nextResend = resendEvery > 0 ? startMs + resendEvery : -1;
    const std::string shown = Escape(given.target.host);
    WaitResult result;
    auto elapsed = [&] { return static_cast<double>(NowMs() - startMs) / 1000.0; };
    // A copy, since the check below may store an address in it; the caller's settings stay as they
    // are.
    WaitSettings settings = given;
    if (!settings.address) {
        const Resolution checked = CheckWaitTarget(settings);
        if (checked.status != kExitOk) {
            result.status = checked.status;
            result.message = checked.error;
            return result;
        }
    }
    std::string lastProblem;
    // Where the next round begins: one that could not try every endpoint in
    // its time leaves the rest to the next.
    std::size_t firstOfRound = 0;
    for (;;) {
        // A name may resolve only once the device is up (mDNS), or resolve
        // to other addresses by then: it is looked up again in each round.
        const long long left = deadline - NowMs();
        // The only place where a stop is noticed, so a round already begun runs to its end, its
        // sleep included.
        if (left <= 0 || (settings.stopped && settings.stopped())) {
            break;
        }
        const RoundAddresses round = AddressesToTry(
            settings, lookUp, static_cast<int>(std::min<long long>(left, kLookupLimitMs)));
        // Measured after the look-up, so a slow resolver does not eat into the time for
        // connecting.
        const long long attemptEnd = std::min(NowMs() + kAttemptIntervalMs, deadline);
        if (!round.addresses.empty()) {
            std::vector<sockaddr_storage> endpoints = Endpoints(settings, round.addresses);
            // The name may now give fewer addresses than in the last round; a start beyond the end
            // goes back to 0.
            firstOfRound = firstOfRound < endpoints.size() ? firstOfRound : 0;
            std::rotate(endpoints.begin(),
                        endpoints.begin() + static_cast<std::ptrdiff_t>(firstOfRound),
                        endpoints.end());
            // Each attempt is given as long as every endpoint can still be
            // tried before the deadline, a window of them at a time.
            const long long fit = (deadline - NowMs()) * static_cast<long long>(AttemptWindow()) /
                                  static_cast<long long>(endpoints.size());
            const ConnectOutcome outcome =
                ConnectToEach(endpoints, attemptEnd, settings.refusedIsUp,
                              std::clamp(fit, kShortestAttemptMs, kLongestAttemptMs));
            if (outcome.answered >= 0) {
                const sockaddr_storage& answered =
                    endpoints[static_cast<std::size_t>(outcome.answered)];
                result.status = kExitOk;
                result.elapsedSeconds = elapsed();
                result.message = shown + " is up after " + Seconds(result.elapsedSeconds);
                // Tells what the first part of the line does not: which address a name led to, and
                // which of several ports answered. For a literal address with one port nothing is
                // added.
                std::string detail = settings.address ? "" : AddressOnly(answered);
                if (settings.ports.size() > 1) {
                    detail += (detail.empty() ? "" : " ") + std::string("port ") +
                              std::to_string(PortOf(answered));
                }
                if (!detail.empty()) {
                    result.message += " (" + detail + ")";
                }
                return result;
            }
            // `started` counts from the rotated beginning, so the old offset is added. With 10
            // endpoints and 4 started per round, the rounds begin at 0, 4, 8 and then 12 % 10 = 2.
            // A round that started them all puts the next one back to 0.
            firstOfRound = outcome.started < endpoints.size()
                               ? (firstOfRound + outcome.started) % endpoints.size()
                               : 0;
            lastProblem = Reasons(settings, endpoints, round.problem, outcome);
        } else {
            lastProblem = round.problem;
        }
        // Asked only after the connections have failed, so a real connection decides the message
        // when both would do. It is passed the milliseconds since `startMs`.
        if (settings.neighbourAnswer && settings.neighbourAnswer(NowMs() - startMs)) {
            result.status = kExitOk;
            result.elapsedSeconds = elapsed();
            result.message = shown + " is up after " + Seconds(result.elapsedSeconds) +
                             " (its neighbour entry answered)";
            return result;
        }
        if (progress) {
            progress(shown + " " + PortsText(settings) + ": not up after " + Seconds(elapsed()) +
                     ": " + lastProblem);
        }
        if (NowMs() >= deadline) {
            break;
        }
        // A refusal comes back almost at once; without this sleep the loop would run through
        // rounds with no pause. If the attempts took their full time, the value is zero or less
        // and there is no wait.
        SleepMs(attemptEnd - NowMs());
        // Looked at once per round, so a copy may go out somewhat later than its time, but none is
        // begun after the deadline.
        if (nextResend >= 0 && NowMs() >= nextResend && NowMs() < deadline) {
            resend();
            // Skips the times already missed, so that they are not made up for in a burst. With 5
            // s between copies and the clock at 11 s, a time of 5 s moves on to 15 s.
            while (nextResend <= NowMs()) {
                nextResend += resendEvery;
            }
        }
    }
    // Reached at the deadline and also after a stop; a watch that was stopped has its result
    // dropped by WaitForDevice.
    result.status = kExitNotUp;
    result.elapsedSeconds = elapsed();
    result.message = shown + " did not answer in time: no connection to " + PortsText(settings) +
                     (settings.neighbourAnswer ? " and no neighbour answer" : "") + " within " +
                     std::to_string(settings.timeoutSeconds) + " s" +
                     (lastProblem.empty() ? "" : " (last: " + lastProblem + ")");
    return result;
}

namespace {

// WaitUntilUp on a thread of its own, so that its attempts go on while the
// first round's copies are still being sent. The resends and the lines it
// has for -v are left to the thread that owns the output (finish).
class WaitWatcher {
  public:
    WaitWatcher(const WaitSettings& settings, const WaitLookup& lookUp, long long startMs,
                bool verbose)
        : settings_(settings), startMs_(startMs) {
        // With no interval WaitUntilUp never calls the empty `resend` it is given below. The real
        // interval is kept in `resendSeconds_` for finish.
        settings_.resendSeconds = 0;
        settings_.stopped = [this] { return stop_.load(); };
        resendSeconds_ = settings.resendSeconds;
        try {
            // `lookUp` is captured by copy, so the thread does not depend on the caller's
            // reference. It starts only after the settings are complete, and they are not changed
            // from then on.
            thread_ = std::thread([this, lookUp, verbose] {
                WaitResult result;
                try {
                    result = WaitUntilUp(
                        settings_, lookUp, [] {}, startMs_,
                        verbose ? std::function<void(const std::string&)>(
                                      [this](const std::string& line) {
                                          // This runs on the watching thread: the line is only
                                          // queued, and finish writes it out.
                                          const std::lock_guard<std::mutex> held(lock_);
                                          lines_.push_back(line);
                                          changed_.notify_one();
                                      })
                                : std::function<void(const std::string&)>());
                } catch (...) {
                    // An exception leaving a thread's function would end the program, so it is
                    // kept and thrown again in finish.
                    failure_ = std::current_exception();
                }
                // `done_` is set after the result and the failure are in place, under the lock
                // that finish holds when it reads it.
                const std::lock_guard<std::mutex> held(lock_);
                result_ = std::move(result);
                done_ = true;
                changed_.notify_one();
            });
        } catch (const std::system_error&) {
            // No thread: the caller waits on its own.
        }
    }
    ~WaitWatcher() { stop(); }
    // The thread and the `stopped` callback hold `this`, so the object must stay where it is.
    WaitWatcher(const WaitWatcher&) = delete;
    WaitWatcher& operator=(const WaitWatcher&) = delete;

    // Stays true after the watch has ended, until the thread is joined, so a device that answered
    // during the first round still gets its result through finish.
    bool running() const { return thread_.joinable(); }

    // Waits for the thread, which sees the flag only at its next round. A second call, such as the
    // destructor's after an explicit stop or after finish, finds nothing to join.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Until the watch ends: sends the round again every resendSeconds after
    // startMs, and hands each line it has to `progress`.
    WaitResult finish(const std::function<void()>& resend,
                      const std::function<void(const std::string&)>& progress) {
        const long long every = static_cast<long long>(resendSeconds_) * 1000;
        const long long deadline =
            startMs_ + static_cast<long long>(settings_.timeoutSeconds) * 1000;
        long long nextResend = every > 0 ? startMs_ + every : -1;
        while (nextResend >= 0 && nextResend <= NowMs()) {
            nextResend += every;  // a first round longer than the interval
        }
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            // Lines are written before `done_` is looked at, so the last ones are not lost.
            while (!lines_.empty()) {
                const std::string line = std::move(lines_.front());
                lines_.erase(lines_.begin());
                // Output may be slow; without the lock the watching thread can go on adding lines
                // meanwhile.
                held.unlock();
                progress(line);
                held.lock();
            }
            if (done_) {
                break;
            }
            if (nextResend >= 0 && NowMs() >= nextResend) {
                // Sending may take long, and the watch must be able to finish meanwhile. At or
                // past the deadline the copy is left out, but its time still moves on.
                held.unlock();
                if (NowMs() < deadline) {
                    resend();
                }
                held.lock();
                while (nextResend <= NowMs()) {
                    nextResend += every;
                }
                // Lines or the end of the watch may have come while the lock was open, and their
                // notification is gone; they are looked for again before any wait.
                continue;
            }
            // Sleeps until the next copy is due, or for a second when none is planned. An early
            // wake-up does no harm, as the loop tests everything again.
            const auto until =
                std::chrono::steady_clock::now() +
                std::chrono::milliseconds(nextResend >= 0 ? nextResend - NowMs() : 1000);
            changed_.wait_until(held, until);
        }
        held.unlock();
        // join throws if there is no thread, so finish may be called only while running() is true,
        // and once. Afterwards nobody else touches `failure_` and `result_`.
        thread_.join();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return result_;
    }

  private:
    WaitSettings settings_;
    long long startMs_;
    unsigned resendSeconds_ = 0;
    // Atomic because the watching thread reads it without taking `lock_`.
    std::atomic<bool> stop_{false};
    // Guards `lines_`, `done_` and `result_` while the thread runs.
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool done_ = false;
    WaitResult result_;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace

// Sends the first round and waits for the device at the same time, then settles the exit status
// and the closing line. A dry run also calls `firstRound`, but then only says how it would wait
// and starts no thread.
void WaitForDevice(const WaitSettings& settings, const WaitLookup& lookUp, Rounds& rounds,
                   const std::function<void()>& firstRound, long long startMs, bool dryRun,
                   bool verbose, Reporter& reporter) {
    Writer& out = reporter.out();
    const std::string where = Escape(settings.target.host) + " " + PortsText(settings);
    if (dryRun) {
        firstRound();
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
    // The attempts begin with the first copy, on a thread of their own that
    // only connects and looks up; this one sends, and writes every line.
    WaitWatcher watcher(settings, lookUp, startMs, verbose);
    firstRound();
    // With no copy taken there is nothing to wait for. The watcher is stopped first, which may
    // last until its present round ends.
    if (!rounds.anyTaken()) {
        watcher.stop();
        reporter.problem(kExitSendFailed, "nothing was sent: not waiting for " + where);
        return;
    }
    if (verbose) {
        out << "waiting up to " << std::to_string(settings.timeoutSeconds) << " s for " << where
            << "\n";
    }
    out.flush();  // what was sent is known before the wait
    // Called by finish or by WaitUntilUp, in both cases on this thread, so the rounds and the
    // output need no lock.
    const auto resend = [&] {
        rounds.send();
        out.flush();
    };
    const auto progress = [&out](const std::string& line) {
        out << line << '\n';
        out.flush();
    };
    WaitResult result;
    // In the other case WaitUntilUp gets the unchanged settings, resend interval included, and
    // does the sending itself. `startMs` is the same for both, so the time allowed is too.
    if (watcher.running()) {
        result = watcher.finish(resend, progress);
    } else {
        // No thread could be had: the attempts begin now.
        result = WaitUntilUp(settings, lookUp, resend, startMs,
                             verbose ? std::function<void(const std::string&)>(progress)
                                     : std::function<void(const std::string&)>());
    }
    // Whether the device answered is the outcome; only a usage error wins
    // over it, as it needs fixing first.
    reporter.setStatus(reporter.status() == kExitUsage ? kExitUsage : result.status);
    if (result.status == kExitOk) {
        if (!reporter.quiet()) {
            out << result.message << "\n";
        }
        return;
    }
    reporter.tell(result.message);
}

}  // namespace wol
