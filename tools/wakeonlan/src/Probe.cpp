// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Probe.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <map>

#include "ControlMessage.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Works out which IPv4 neighbours of this machine can be probed and sends one UDP datagram to each
// of them. PlanProbe turns a list of interfaces into address ranges, with RangeOf doing the
// arithmetic for one address, and SendProbes then walks the ranges of that plan. Range bounds are
// kept in host byte order so that they can be counted through, while a range's source stays in
// network byte order, ready for the socket calls. Trouble comes back as text in the plan or the
// result, next to whatever could still be done.
std::string Dotted(std::uint32_t hostOrder) {
    in_addr address{htonl(hostOrder)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

long MsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

void SleepUs(unsigned us) {
    // nanosleep refuses a nanosecond field of 1000000000 or more, so us has to stay below one
    // second.
    timespec wait{0, static_cast<long>(us) * 1000L};
    // An interrupted nanosleep writes the time left into wait, so the next turn sleeps only the
    // rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// The range of one address of an interface, or false when it has none.
bool RangeOf(const Interface& interface, const Ipv4Address& address, ProbeRange& range,
             std::vector<std::string>& notes) {
    const std::uint32_t own = ntohl(address.address.s_addr);
    // An address without a netmask counts as a /32 and so gives no range.
    const std::uint32_t mask = address.netmask ? ntohl(address.netmask->s_addr) : 0xffffffffu;
    const unsigned prefix = static_cast<unsigned>(std::popcount(mask));
    if (prefix >= 32) {
        return false;  // a /32: nobody else is on it
    }
    const std::uint32_t network = own & mask;
    const std::uint32_t broadcast = network | ~mask;
    range.interface = interface.name;
    range.ifindex = interface.index;
    range.source = address.address;
    // A /31 holds just two addresses and both are hosts, so neither end is cut off as below.
    if (prefix == 31) {
        range.first = network;
        range.last = broadcast;
        range.network = network;
        range.prefix = prefix;
        return true;
    }
    std::uint32_t first = network + 1;
    std::uint32_t last = broadcast - 1;
    range.network = network;
    range.prefix = prefix;
    if (prefix < kLargestProbedPrefix) {
        const std::uint32_t blockMask = ~0u << (32 - kLargestProbedPrefix);
        const std::uint32_t block = own & blockMask;
        // If the block is the first of its subnet, it starts at the network address, and max keeps
        // first one above it. The min below does the same for the broadcast address in the last
        // block. In a block between them both ends are ordinary hosts and stay in.
        first = std::max(first, block);
        last = std::min(last, block | ~blockMask);
        range.network = block;
        range.prefix = kLargestProbedPrefix;
        notes.push_back("interface " + Quote(interface.name, 32) + ": " + Dotted(network) + "/" +
                        std::to_string(prefix) + " is larger than /" +
                        std::to_string(kLargestProbedPrefix) + "; probing only " + Dotted(block) +
                        "/" + std::to_string(kLargestProbedPrefix) + ", around " + Dotted(own));
    }
    range.first = first;
    range.last = last;
    return true;
}

// At most kMaxProbedAddresses in all: the ranges past them are cut, or left
// out, with a note.
void LimitAddresses(ProbePlan& plan) {
    std::size_t left = kMaxProbedAddresses;
    std::vector<ProbeRange> kept;
    for (ProbeRange& range : plan.ranges) {
        const std::size_t all = range.count();
        if (all <= left) {
            left -= all;
            kept.push_back(std::move(range));
            continue;
        }
        const std::string limit =
            "probing at most " + std::to_string(kMaxProbedAddresses) + " addresses in all: ";
        if (left == 0) {
            plan.notes.push_back(limit + range.describe() + " left out");
            continue;
        }
        // The first `left` addresses of the range, its own not counted.
        const std::uint32_t own = ntohl(range.source.s_addr);
        std::uint32_t last = range.first + static_cast<std::uint32_t>(left) - 1;
        if (own >= range.first && own <= last) {
            ++last;
        }
        range.last = std::min(range.last, last);
        plan.notes.push_back(limit + range.describe() + " cut to " + std::to_string(range.count()) +
                             " of its " + std::to_string(all));
        left -= range.count();
        kept.push_back(std::move(range));
    }
    plan.ranges = std::move(kept);
}

}  // namespace

std::size_t ProbeRange::count() const {
    const std::uint32_t own = ntohl(source.s_addr);
    const std::size_t all = static_cast<std::size_t>(last - first) + 1;
    return own >= first && own <= last ? all - 1 : all;
}

std::string ProbeRange::describe() const {
    return Dotted(network) + "/" + std::to_string(prefix) + " on " + Escape(interface);
}

ProbePlan PlanProbe(std::span<const Interface> interfaces, const std::string& only,
                    std::span<const std::string> routed) {
    ProbePlan plan;
    bool named = false;
    for (const Interface& interface : interfaces) {
        if (!only.empty() && interface.name != only) {
            continue;
        }
        named = true;
        const bool candidate = interface.up && !interface.loopback && !interface.pointToPoint &&
                               !interface.ipv4.empty();
        if (only.empty() && candidate &&
            std::find(routed.begin(), routed.end(), interface.name) == routed.end()) {
            plan.notes.push_back(
                "not probing interface " + Quote(interface.name, 32) +
                ": no default route goes through it (name it with -I to probe it)");
            continue;
        }
        std::string why;
        if (!interface.up) {
            why = "is down";
        } else if (interface.loopback) {
            why = "is a loopback interface";
        } else if (interface.pointToPoint) {
            why = "is a point-to-point link";
        } else if (interface.ipv4.empty()) {
            why = "has no IPv4 address";
        }
        if (!why.empty()) {
            if (!only.empty()) {
                plan.error = "cannot probe interface " + Quote(only, 32) + ": it " + why;
            }
            continue;
        }
        std::size_t before = plan.ranges.size();
        for (const Ipv4Address& address : interface.ipv4) {
            ProbeRange range;
            if (!RangeOf(interface, address, range, plan.notes)) {
                continue;
            }
            const bool seen = std::any_of(plan.ranges.begin() + static_cast<long>(before),
                                          plan.ranges.end(), [&](const ProbeRange& r) {
                                              return r.first == range.first && r.last == range.last;
                                          });
            if (!seen) {
                plan.ranges.push_back(range);
            }
        }
        if (!only.empty() && plan.ranges.size() == before) {
            plan.error = "cannot probe interface " + Quote(only, 32) +
                         ": its IPv4 addresses are /32 ones, with no neighbours";
        }
    }
    if (!only.empty() && !named) {
        plan.error = "there is no interface " + Quote(only, 32);
    }
    LimitAddresses(plan);
    return plan;
}

ProbeResult SendProbes(const ProbePlan& plan) {
    ProbeResult result;
    std::map<int, std::size_t> failures;  // errno: datagrams
    int fd = -1;
    std::size_t onSocket = 0;
    std::size_t due = 0;
    for (const ProbeRange& range : plan.ranges) {
        due += range.count();
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool stopped = false;
    for (const ProbeRange& range : plan.ranges) {
        for (std::uint64_t host = range.first; host <= range.last; ++host) {
            if (htonl(static_cast<std::uint32_t>(host)) == range.source.s_addr) {
                continue;
            }
            if (MsSince(start) >= kProbeSendLimitMs) {
                stopped = true;
                break;
            }
            // A datagram to an address whose MAC is being asked for waits in
            // the kernel, counted against its socket's send buffer, until
            // the answer comes or the question fails (3 s): a socket of
            // their own for every few keeps the rest from waiting for room.
            if (fd < 0 || onSocket == kProbesPerSocket) {
                if (fd >= 0) {
                    close(fd);
                }
                fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
                onSocket = 0;
                if (fd < 0) {
                    result.problems.push_back(std::string("cannot open a UDP socket: ") +
                                              ErrorText(errno));
                    return result;
                }
            }
            ++onSocket;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(kProbePort);
            to.sin_addr.s_addr = htonl(static_cast<std::uint32_t>(host));
            // Out of the interface of the subnet, from its address there.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
            msghdr message{};
            message.msg_name = &to;
            message.msg_namelen = sizeof to;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            in_pktinfo info{};
            info.ipi_ifindex = static_cast<int>(range.ifindex);
            info.ipi_spec_dst = range.source;
            PutControlMessage(CMSG_FIRSTHDR(&message), IPPROTO_IP, IP_PKTINFO, info);
            if (sendmsg(fd, &message, MSG_DONTWAIT) < 0) {
                ++failures[errno];
            } else {
                ++result.sent;
            }
            SleepUs(kProbeSpacingUs);
        }
        if (stopped) {
            break;
        }
    }
    if (fd >= 0) {
        close(fd);
    }
    if (stopped) {
        std::size_t failed = 0;
        for (const auto& [error, count] : failures) {
            failed += count;
        }
        const std::size_t unsent = due - result.sent - failed;
        result.problems.push_back(
            "probing stopped after " + std::to_string(kProbeSendLimitMs / 1000) + " s with " +
            std::to_string(unsent) + " address" + (unsent == 1 ? "" : "es") + " not probed");
    }
    for (const auto& [error, count] : failures) {
        result.problems.push_back("cannot send " + std::to_string(count) + " probe" +
                                  (count == 1 ? "" : "s") + ": " + ErrorText(error));
    }
    return result;
}

}  // namespace wol
