// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Resolve.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "wol/AddressText.h"
#include "wol/ExitStatus.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Turns the address settings into a Target to send to, with a time limit on looking up host names.
// TargetFor picks the mode and calls ResolveAddress only when an address was given; that one reads
// the text as IPv4, IPv6 or a name, and passes names to the look-up function it was handed.
// RepeatedLookup runs a look-up in the resolver's own thread, so a caller can stop waiting while
// it goes on, and LookUpHost wraps it for a single use. Failures travel as a Resolution with an
// exit status and a text, and an empty one means success.
long MillisecondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s is 1000 - 800 =
    // 200 ms.
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// Keeps the distinct addresses in the resolver's order, and apart from them the first one of each
// family.
HostAddresses FromList(const addrinfo* list) {
    HostAddresses found;
    for (const addrinfo* item = list; item != nullptr; item = item->ai_next) {
        if ((item->ai_family != AF_INET && item->ai_family != AF_INET6) ||
            item->ai_addrlen > sizeof(sockaddr_storage)) {
            continue;
        }
        // Zeroed first, because the comparison below covers the whole storage and not only the
        // bytes copied in.
        sockaddr_storage copy{};
        std::memcpy(&copy, item->ai_addr, item->ai_addrlen);
        const bool seen = std::any_of(found.all.begin(), found.all.end(), [&](const auto& known) {
            return std::memcmp(&known, &copy, sizeof copy) == 0;
        });
        if (!seen) {
            found.all.push_back(copy);
        }
        if (item->ai_family == AF_INET && !found.ipv4) {
            sockaddr_in address{};
            std::memcpy(&address, item->ai_addr, sizeof address);
            found.ipv4 = address;
        } else if (item->ai_family == AF_INET6 && !found.ipv6) {
            sockaddr_in6 address{};
            std::memcpy(&address, item->ai_addr, sizeof address);
            found.ipv6 = address;
        }
    }
    // Set even if no entry was usable; ResolveAddress handles a result with neither an IPv4 nor an
    // IPv6 address.
    found.outcome = HostAddresses::Outcome::Found;
    return found;
}

// Tells a name without an address from a look-up that went wrong, as ResolveAddress gives the two
// different exit statuses. systemError matters only for EAI_SYSTEM.
HostAddresses FromError(int error, int systemError) {
    HostAddresses failed;
    const bool noName = error == EAI_NONAME
#ifdef EAI_NODATA
                        || error == EAI_NODATA
#endif
                        || error == EAI_ADDRFAMILY;
    failed.outcome = noName ? HostAddresses::Outcome::NoSuchName : HostAddresses::Outcome::Failed;
    failed.reason = error == EAI_SYSTEM ? ErrorText(systemError) : gai_strerror(error);
    return failed;
}

}  // namespace

// One asynchronous look-up. Its fields belong to the resolver's thread until
// the look-up has ended, so one that is given up on is never freed.
struct RepeatedLookup::Request {
    // The control block points into this string and at the hints, so a Request must stay at one
    // address while the look-up runs.
    std::string name;
    addrinfo hints{};
    gaicb control{};
};

RepeatedLookup::RepeatedLookup(std::string host, int family)
    : host_(std::move(host)), family_(family) {}

RepeatedLookup::~RepeatedLookup() {
    // A request in progress may be freed only if gai_cancel really took it back. Otherwise
    // release() drops the ownership without freeing, since the resolver may still write to it.
    if (running_ && gai_error(&running_->control) == EAI_INPROGRESS &&
        gai_cancel(&running_->control) != EAI_CANCELED) {
        running_.release();  // still in the resolver's hands
    }
}

// Waits up to limitMs for the running look-up and starts one if there is none. After a time-out
// the request stays in running_, so the next call goes on waiting for the same one; after an
// answer or an error the next call starts afresh.
HostAddresses RepeatedLookup::next(int limitMs) {
    if (!running_) {
        auto request = std::make_unique<Request>();
        request->name = host_;
        request->hints.ai_family = family_;
        request->hints.ai_socktype = SOCK_DGRAM;
        request->control.ar_name = request->name.c_str();
        request->control.ar_request = &request->hints;
        gaicb* list[1] = {&request->control};
        const int started = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
        // running_ is still empty here, so a later call can try to start again.
        if (started != 0) {
            return FromError(started, errno);
        }
        running_ = std::move(request);
    }
    gaicb* list[1] = {&running_->control};
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        // Worked out anew each turn, so early wake-ups cannot stretch the wait beyond the limit.
        // With a limit of 0 the state is checked without any waiting.
        const long left = limitMs - MillisecondsSince(start);
        if (gai_error(&running_->control) != EAI_INPROGRESS || left <= 0) {
            break;
        }
        // 2500 ms left become 2 s and 500000000 ns.
        const timespec wait{left / 1000, (left % 1000) * 1000000L};
        gai_suspend(list, 1, &wait);  // ends early on completion or a signal
    }
    // Asked once more, so a look-up that ends just at the limit still counts as answered.
    const int error = gai_error(&running_->control);
    if (error == EAI_INPROGRESS) {
        HostAddresses late;
        late.outcome = HostAddresses::Outcome::TimedOut;
        return late;
    }
    // Taken out of running_ before the returns below, so that each of them leaves the object ready
    // for a new look-up and frees the request.
    const std::unique_ptr<Request> ended = std::move(running_);
    if (error != 0) {
        return FromError(error, errno);
    }
    HostAddresses found = FromList(ended->control.ar_result);
    // FromList has copied the addresses, so the resolver's list can go.
    freeaddrinfo(ended->control.ar_result);
    return found;
}

// After a time-out the destructor of lookUp cancels the request or leaves it to the resolver, so
// this returns without waiting for it.
HostAddresses LookUpHost(const std::string& host, bool ipv6Only, int limitMs) {
    RepeatedLookup lookUp(host, ipv6Only ? AF_INET6 : AF_UNSPEC);
    return lookUp.next(limitMs);
}

// Sets the mode and either address4 or address6. The target may be partly filled on failure, so it
// is to be used only when the status is kExitOk.
Resolution ResolveAddress(std::string_view text, bool ipv6Only, const HostLookup& lookUp,
                          Target& target) {
    std::string error;
    const std::optional<AddressText> parsed = ParseAddressText(text, error);
    if (!parsed) {
        return {kExitUsage, error};
    }
    const std::string& host = parsed->host;
    target.mode = Mode::Address;
    if (parsed->kind == AddressText::Kind::Ipv4) {
        if (ipv6Only) {
            return {kExitUsage, "-6 (ipv6) was given, but " + Quote(host) + " is an IPv4 address"};
        }
        inet_pton(AF_INET, host.c_str(), &target.address4.sin_addr);
        target.address4.sin_family = AF_INET;
        target.addressIsIpv6 = false;
        return {};
    }
    if (parsed->kind == AddressText::Kind::Ipv6) {
        inet_pton(AF_INET6, host.c_str(), &target.address6.sin6_addr);
        target.address6.sin6_family = AF_INET6;
        target.addressIsIpv6 = true;
        const std::string& scope = parsed->scope;
        if (!scope.empty()) {
            unsigned long number = 0;
            // A numeric scope is taken as the interface index itself, anything else as a name.
            // if_nametoindex gives 0 for an unknown name, so the check below catches that and a
            // scope of 0 alike.
            const unsigned index = ParseUnsigned(scope, 0xffffffffUL, number)
                                       ? static_cast<unsigned>(number)
                                       : if_nametoindex(scope.c_str());
            if (index == 0) {
                return {kExitSendFailed, "there is no interface " + Quote(scope, 32) +
                                             " for the scope of " + Quote(text)};
            }
            target.address6.sin6_scope_id = index;
        }
        return {};
    }
    const HostAddresses found = lookUp(host, ipv6Only);
    switch (found.outcome) {
        case HostAddresses::Outcome::Found:
            break;
        // A name that does not exist counts as a usage error, while a failed or late look-up
        // counts as a sending failure.
        case HostAddresses::Outcome::NoSuchName:
            return {kExitUsage, "cannot find the address of " + Quote(host) + ": " + found.reason};
        case HostAddresses::Outcome::Failed:
            return {kExitSendFailed,
                    "cannot find the address of " + Quote(host) + ": " + found.reason};
        case HostAddresses::Outcome::TimedOut:
            // The limit is not passed to lookUp, so this text fits only a function that waits
            // kLookupLimitMs.
            return {kExitSendFailed, "cannot find the address of " + Quote(host) +
                                         ": no answer within " +
                                         std::to_string(kLookupLimitMs / 1000) + " s"};
    }
    // IPv4 wins when the name has both kinds, unless IPv6 alone was asked for.
    if (found.ipv4 && !ipv6Only) {
        target.address4 = *found.ipv4;
        target.addressIsIpv6 = false;
    } else if (found.ipv6) {
        target.address6 = *found.ipv6;
        target.addressIsIpv6 = true;
    } else {
        return {kExitSendFailed, "cannot find an IP address for " + Quote(host)};
    }
    return {};
}

Resolution TargetFor(const Resolved& settings, const HostLookup& lookUp, Target& target) {
    target.port = settings.port;
    target.interface = settings.interface;
    target.unicast = settings.unicast;
    // Raw mode comes first, so an address in the settings is then neither parsed nor looked up.
    if (settings.raw) {
        target.mode = Mode::Raw;
        return {};
    }
    if (settings.address.empty()) {
        target.mode = settings.ipv6 ? Mode::AllNodes : Mode::Broadcast;
        return {};
    }
    Resolution resolution = ResolveAddress(settings.address, settings.ipv6, lookUp, target);
    if (resolution.status != kExitOk) {
        return resolution;
    }
    const in6_addr& address = target.address6.sin6_addr;
    const bool linkLocal = IN6_IS_ADDR_LINKLOCAL(&address) || IN6_IS_ADDR_MC_LINKLOCAL(&address);
    // An address such as fe80::1 can exist on every link, so the interface has to come from
    // somewhere: fe80::1%eth0 passes by its scope, and a plain fe80::1 passes when the interface
    // setting is filled. address6 counts only if addressIsIpv6 is set.
    if (target.addressIsIpv6 && target.address6.sin6_scope_id == 0 && settings.interface.empty() &&
        linkLocal) {
        return {kExitUsage, Quote(settings.address) +
                                " is a link-local address: name its interface with "
                                "--interface NAME or ADDRESS%NAME"};
    }
    return {};
}

}  // namespace wol
