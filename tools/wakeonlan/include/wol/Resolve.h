// SPDX-License-Identifier: GPL-3.0-or-later
// From the text of an address to where the packets go: a literal address at
// once, a host name through a look-up that is passed in, so that every
// outcome is tested without a resolver or a network.
#pragma once

#include <netinet/in.h>

#include <sys/socket.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wol/Config.h"
#include "wol/Plan.h"

namespace wol {

// What a host-name look-up found.
struct HostAddresses {
    enum class Outcome {
        Found,       // ipv4 and ipv6 hold the first address of each family found
        NoSuchName,  // the name does not exist (or has no address of the family)
        Failed,      // the resolver failed, perhaps for a while
        TimedOut,    // no answer within the limit
    };
    Outcome outcome = Outcome::Failed;
    std::string reason;  // NoSuchName, Failed: the resolver's words
    std::optional<sockaddr_in> ipv4;
    std::optional<sockaddr_in6> ipv6;
    // Found: every address, each once, in the resolver's order (AF_INET or
    // AF_INET6, port 0).
    std::vector<sockaddr_storage> all;
};

// Looks up `host`, IPv6 addresses only when `ipv6Only` is set.
using HostLookup = std::function<HostAddresses(const std::string& host, bool ipv6Only)>;

// How long a host name may take: the command's caller (Dorvale) waits for it.
inline constexpr int kLookupLimitMs = 2000;

// The system's resolver (getaddrinfo, on a thread of its own) given at most
// `limitMs`. A look-up that has not ended by then is left to finish on its
// own thread, which ends with the process. Memory running out, for the
// resolver or for the thread, is std::bad_alloc.
HostAddresses LookUpHost(const std::string& host, bool ipv6Only, int limitMs = kLookupLimitMs);

// `lookUp` asked once for each host name (and family): every later question
// gets the first answer, so that many list lines or sections naming one host
// cost one look-up. For the names of one run's destinations; --wait, which
// asks again each round, uses the look-up itself.
// Safe to call from several threads at once.
HostLookup OncePerName(HostLookup lookUp);

// Asks `once` (from OncePerName) for every name given, several at the same
// time (at most kLookupsTogether), so that names that all go unanswered cost
// about kLookupLimitMs for each kLookupsTogether of them, not each.
inline constexpr std::size_t kLookupsTogether = 16;
void AskTogether(const HostLookup& once, std::vector<std::pair<std::string, bool>> names);

// One name looked up again and again, one look-up at a time: a look-up that
// has not ended when `next` stops waiting for it is waited for again by the
// following call instead of being asked anew, so that a resolver that never
// answers is not asked ever more often.
class RepeatedLookup {
  public:
    // `family`: AF_UNSPEC, AF_INET or AF_INET6.
    RepeatedLookup(std::string host, int family);
    ~RepeatedLookup();
    RepeatedLookup(const RepeatedLookup&) = delete;
    RepeatedLookup& operator=(const RepeatedLookup&) = delete;

    // The outcome of the running look-up (started now if none is running),
    // waited for at most `limitMs`; TimedOut when it has not ended by then.
    HostAddresses next(int limitMs);

    struct Request;  // shared with the look-up's thread

  private:
    std::string host_;
    int family_;
    std::shared_ptr<Request> running_;
};

// The outcome of ResolveAddress: the exit status it calls for and, unless
// that is kExitOk, the message.
struct Resolution {
    int status = 0;
    std::string error;
};

// Sets target.mode to Mode::Address and fills the address from `text`: an
// IPv4 address, an IPv6 address ([ADDRESS] and ADDRESS%SCOPE too) or a host
// name, looked up with `lookUp` (IPv4 preferred; with `ipv6Only`, IPv6 only).
Resolution ResolveAddress(std::string_view text, bool ipv6Only, const HostLookup& lookUp,
                          Target& target);

// The target of the settings that apply to a device: a raw frame, an
// address (resolved as ResolveAddress does), the IPv6 all-nodes group or the
// broadcast. A link-local IPv6 address needs an interface or a scope.
Resolution TargetFor(const Resolved& settings, const HostLookup& lookUp, Target& target);

}  // namespace wol
