// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Resolve.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "wol/AddressText.h"
#include "wol/ExitStatus.h"
#include "wol/Text.h"

namespace wol {
namespace {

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

HostAddresses FromError(int error, int systemError) {
    HostAddresses failed;
    const bool noName = error == EAI_NONAME
#ifdef EAI_NODATA
                        || error == EAI_NODATA
#endif
                        || error == EAI_ADDRFAMILY;
    failed.outcome = noName ? HostAddresses::Outcome::NoSuchName : HostAddresses::Outcome::Failed;
    failed.reason =
        error == EAI_SYSTEM && systemError != 0 ? ErrorText(systemError) : gai_strerror(error);
    return failed;
}

}  // namespace

// One look-up, run by getaddrinfo on a thread of its own, so that its
// error number is the one that thread saw. The thread and the caller share
// it; one that is given up on ends with its thread.
struct RepeatedLookup::Request {
    std::string name;
    int family = AF_UNSPEC;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    int error = 0;
    int systemError = 0;
    addrinfo* result = nullptr;

    ~Request() {
        if (result != nullptr) {
            freeaddrinfo(result);
        }
    }
};

namespace {

// A look-up needs little stack (the resolver's helpers get by with less);
// what the default would reserve for each is what a short address space
// lacks.
constexpr std::size_t kLookupStack = 512 * 1024;

void* RunLookup(void* argument) {
    using Request = RepeatedLookup::Request;
    const std::shared_ptr<Request> request(
        std::move(*static_cast<std::shared_ptr<Request>*>(argument)));
    delete static_cast<std::shared_ptr<Request>*>(argument);
    addrinfo hints{};
    hints.ai_family = request->family;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    const int error = getaddrinfo(request->name.c_str(), nullptr, &hints, &result);
    int systemError = errno;
    if (error == EAI_SYSTEM && systemError == 0) {
        // The resolver lost the number on its way (it does when a file or
        // socket could not be opened): the one left to find out is that.
        const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (probe >= 0) {
            close(probe);
        } else {
            systemError = errno;
        }
    }
    const std::lock_guard<std::mutex> held(request->lock);
    request->error = error;
    request->systemError = systemError;
    request->result = result;
    request->done = true;
    request->ended.notify_all();
    return nullptr;
}

// Starts `request` on a detached thread that takes no signals (they stay
// the main thread's). A thread that cannot be had is out of memory: its
// stack could not be mapped.
void StartLookup(const std::shared_ptr<RepeatedLookup::Request>& request) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        throw std::bad_alloc();
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, PTHREAD_STACK_MIN + kLookupStack);
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    auto* handed = new std::shared_ptr<RepeatedLookup::Request>(request);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, RunLookup, handed);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        delete handed;
        throw std::bad_alloc();
    }
}

}  // namespace

RepeatedLookup::RepeatedLookup(std::string host, int family)
    : host_(std::move(host)), family_(family) {}

RepeatedLookup::~RepeatedLookup() = default;

HostAddresses RepeatedLookup::next(int limitMs) {
    if (!running_) {
        auto request = std::make_shared<Request>();
        request->name = host_;
        request->family = family_;
        StartLookup(request);
        running_ = std::move(request);
    }
    {
        std::unique_lock<std::mutex> held(running_->lock);
        running_->ended.wait_for(held, std::chrono::milliseconds(std::max(limitMs, 0)),
                                 [this] { return running_->done; });
        if (!running_->done) {
            HostAddresses late;
            late.outcome = HostAddresses::Outcome::TimedOut;
            return late;
        }
    }
    const std::shared_ptr<Request> ended = std::move(running_);
    if (ended->error == EAI_MEMORY ||
        (ended->error == EAI_SYSTEM && ended->systemError == ENOMEM)) {
        throw std::bad_alloc();
    }
    if (ended->error != 0) {
        return FromError(ended->error, ended->systemError);
    }
    return FromList(ended->result);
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
