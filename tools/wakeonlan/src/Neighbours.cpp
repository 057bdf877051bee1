// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Neighbours.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wol/Text.h"

namespace wol {
namespace {

// Asks the kernel over a routing netlink socket for its neighbour tables and keeps the entries
// that stand for a device. ReadNeighbours sends one dump request, then walks the messages of each
// datagram until the end marker comes. ReadEntry decodes one message into a Neighbour, and
// IsDeviceEntry decides by state, MAC and address whether it counts. Entries are appended to the
// caller's vector as they arrive, so a failure midway leaves in place those added before it.
constexpr std::uint16_t kDeviceStates =
    NUD_PERMANENT | NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE;
// The state is a bit mask, so IsDeviceEntry tests both sets: at least one bit of kDeviceStates
// must be set and none of these. A state of 0 fails the first test.
constexpr std::uint16_t kNoDeviceStates = NUD_INCOMPLETE | NUD_FAILED | NUD_NOARP;

// Owns the descriptor, so that every return path of ReadNeighbours closes it. Copying is deleted
// because two owners would close the same number twice.
class Socket {
  public:
    Socket() : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~Socket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

bool UnicastAddress(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const std::uint32_t v4 =
            ntohl(reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr);
        return v4 != 0 && v4 != INADDR_BROADCAST && !IN_MULTICAST(v4);
    }
    if (address.ss_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        return !IN6_IS_ADDR_MULTICAST(&v6) && !IN6_IS_ADDR_UNSPECIFIED(&v6);
    }
    return false;
}

// One RTM_NEWNEIGH message of the dump; false when it is not a device.
bool ReadEntry(const nlmsghdr& header, Neighbour& entry) {
    // Checked before the payload is touched, as a shorter message would have the fields below read
    // past its end.
    if (header.nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg))) {
        return false;
    }
    const auto* message = static_cast<const ndmsg*>(NLMSG_DATA(&header));
    if (message->ndm_family != AF_INET && message->ndm_family != AF_INET6) {
        return false;  // bridge forwarding entries come in the same dump
    }
    // A proxy entry is an address this host answers for on behalf of another, not a neighbour it
    // has heard from.
    if ((message->ndm_flags & NTF_PROXY) != 0) {
        return false;
    }
    // Set before the attributes are walked, since a link-local address takes its scope from it.
    entry.ifindex = static_cast<unsigned>(message->ndm_ifindex);
    entry.state = message->ndm_state;
    bool haveAddress = false;
    bool haveMac = false;
    // The bytes left for attributes, which RTA_NEXT counts down and RTA_OK checks. The two headers
    // take 16 + 12 = 28 bytes, so a message of 76 leaves 48.
    int length = static_cast<int>(header.nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
    for (const rtattr* attribute = reinterpret_cast<const rtattr*>(
             reinterpret_cast<const char*>(message) + NLMSG_ALIGN(sizeof(ndmsg)));
         RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        const void* data = RTA_DATA(attribute);
        const std::size_t size = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == NDA_DST) {
            if (message->ndm_family == AF_INET && size == sizeof(in_addr)) {
                auto& four = reinterpret_cast<sockaddr_in&>(entry.address);
                four.sin_family = AF_INET;
                std::memcpy(&four.sin_addr, data, size);
                haveAddress = true;
            } else if (message->ndm_family == AF_INET6 && size == sizeof(in6_addr)) {
                auto& six = reinterpret_cast<sockaddr_in6&>(entry.address);
                six.sin6_family = AF_INET6;
                std::memcpy(&six.sin6_addr, data, size);
                // The same link-local address can exist on several links, so without the scope it
                // would not say which interface it belongs to.
                if (IN6_IS_ADDR_LINKLOCAL(&six.sin6_addr)) {
                    six.sin6_scope_id = entry.ifindex;
                }
                haveAddress = true;
            }
        } else if (attribute->rta_type == NDA_LLADDR && size == entry.mac.bytes.size()) {
            std::memcpy(entry.mac.bytes.data(), data, size);
            haveMac = true;
        } else if (attribute->rta_type == NDA_CACHEINFO && size >= sizeof(nda_cacheinfo)) {
            nda_cacheinfo times{};
            std::memcpy(&times, data, sizeof times);
            // The kernel counts in clock ticks (USER_HZ).
            static const long ticks = sysconf(_SC_CLK_TCK);
            // Widened before the multiplication, which could overflow 32 bits. At 100 ticks a
            // second, 250 ticks give 250 * 1000 / 100 = 2500 ms.
            const auto ms = [](std::uint32_t count) {
                return static_cast<long long>(count) * 1000 / (ticks > 0 ? ticks : 100);
            };
            entry.confirmedAgoMs = ms(times.ndm_confirmed);
            // These are ages, so the smaller is the more recent event: confirmed 500 ticks ago and
            // updated 200 ago gives 2000 ms at 100 ticks a second.
            entry.seenAgoMs = ms(std::min(times.ndm_confirmed, times.ndm_updated));
        }
    }
    // Both attributes may be absent, or skipped above for a size that does not match, and then
    // there is nothing to list.
    return haveAddress && haveMac && IsDeviceEntry(entry.state, entry.mac, entry.address);
}

}  // namespace

bool IsDeviceEntry(std::uint16_t state, const mac::MacAddress& mac,
                   const sockaddr_storage& address) {
    if ((state & kDeviceStates) == 0 || (state & kNoDeviceStates) != 0) {
        return false;
    }
    const bool zero = std::all_of(mac.bytes.begin(), mac.bytes.end(),
                                  [](std::uint8_t byte) { return byte == 0; });
    // The lowest bit of the first byte marks a group address: set in 01 and ff, clear in 52.
    const bool group = (mac.bytes[0] & 0x01) != 0;  // multicast, broadcast included
    return !zero && !group && UnicastAddress(address);
}

bool ReadNeighbours(unsigned ifindex, std::vector<Neighbour>& out, std::string& error) {
    Socket socket;
    if (socket.fd() < 0) {
        error = std::string("cannot open a netlink socket: ") + ErrorText(errno);
        return false;
    }
    struct {
        nlmsghdr header;
        ndmsg message;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    // Asks for all address families in one dump; ReadEntry drops those it does not handle, and the
    // interface is also filtered on this side.
    request.message.ndm_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(socket.fd(), &request, request.header.nlmsg_len, 0,
               reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
        error = std::string("cannot ask for the neighbour tables: ") + ErrorText(errno);
        return false;
    }
    // The kernel sends a dump in parts of at most a page or so; this holds
    // the largest it makes.
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = recv(socket.fd(), buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::string("cannot read the neighbour tables: ") + ErrorText(errno);
            return false;
        }
        if (got == 0) {
            error = "cannot read the neighbour tables: the dump ended early";
            return false;
        }
        auto length = static_cast<unsigned>(got);
        for (const auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data());
             NLMSG_OK(header, length); header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_seq != request.header.nlmsg_seq) {
                continue;
            }
            // The only successful way out: a datagram that runs out without this marker leads to
            // another recv.
            if (header->nlmsg_type == NLMSG_DONE) {
                return true;
            }
            if (header->nlmsg_type == NLMSG_ERROR) {
                // The kernel reports a negative errno, hence the minus sign. A message too short
                // to hold the number is reported as EPROTO instead of being read.
                const auto* failure = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
                error =
                    std::string("cannot read the neighbour tables: ") +
                    ErrorText(header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) ? -failure->error
                                                                                  : EPROTO);
                return false;
            }
            Neighbour entry;
            if (header->nlmsg_type == RTM_NEWNEIGH && ReadEntry(*header, entry) &&
                (ifindex == 0 || entry.ifindex == ifindex)) {
                out.push_back(entry);
            }
        }
    }
}

}  // namespace wol
