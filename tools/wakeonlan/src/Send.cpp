// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Send.h"

#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ControlMessage.h"
#include "wol/Packet.h"

namespace wol {
namespace {

constexpr std::size_t kBatch = 1024;  // UIO_MAXIOV: the most sendmmsg takes at once
constexpr std::size_t kSlot = kEthernetHeaderSize + kMagicSize + 6;  // the largest frame
// Sockets of one kind: each has a send buffer of its own for the packets
// that wait for a neighbour.
constexpr std::size_t kMaxSockets = 64;
// As much as the system lets an unprivileged socket have (it caps the value
// at net.core.wmem_max): packets waiting for a neighbour fill it.
constexpr int kSendBuffer = 4 << 20;
// Without a retry time, how long refusals may be waited out in a row.
constexpr long kStallLimitMs = 1000;

long MsUntil(const timespec& when) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (when.tv_sec - now.tv_sec) * 1000L + (when.tv_nsec - now.tv_nsec) / 1000000L;
}

timespec MsFromNow(long ms) {
    timespec when{};
    clock_gettime(CLOCK_MONOTONIC, &when);
    when.tv_sec += ms / 1000;
    when.tv_nsec += (ms % 1000) * 1000000L;
    if (when.tv_nsec >= 1000000000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1000000000L;
    }
    return when;
}

// What every packet to one destination shares: its address and the control
// message that chooses the interface.
struct Header {
    Destination destination;  // with the item's port
    sockaddr_ll link{};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    const void* name = nullptr;
    socklen_t nameSize = 0;
    std::size_t pktinfoSize = 0;  // bytes of `control` used by the PKTINFO message

    void set(const Destination& to, std::uint16_t port) {
        destination = WithPort(to, port);
        const Destination& d = destination;
        std::memset(control, 0, sizeof control);
        pktinfoSize = 0;
        switch (d.kind) {
            case Destination::Kind::Udp4:
                name = &d.v4;
                nameSize = sizeof d.v4;
                if (d.ifindex) {
                    in_pktinfo info{};
                    info.ipi_ifindex = static_cast<int>(d.ifindex);
                    info.ipi_spec_dst = d.source;
                    pktinfoSize = PutControlMessage(control, IPPROTO_IP, IP_PKTINFO, info);
                }
                break;
            case Destination::Kind::Udp6:
                name = &d.v6;
                nameSize = sizeof d.v6;
                if (d.ifindex) {
                    in6_pktinfo info{};
                    info.ipi6_ifindex = d.ifindex;
                    pktinfoSize = PutControlMessage(control, IPPROTO_IPV6, IPV6_PKTINFO, info);
                }
                break;
            case Destination::Kind::Raw:
                link = sockaddr_ll{};
                link.sll_family = AF_PACKET;
                link.sll_protocol = htons(kEtherTypeWakeOnLan);
                link.sll_ifindex = static_cast<int>(d.ifindex);
                link.sll_halen = 6;
                std::memcpy(link.sll_addr, d.rawDestination.bytes.data(), 6);
                name = &link;
                nameSize = sizeof link;
                break;
        }
    }
};

// One message of a sendmmsg call: one packet, of items[item].macs[mac].
struct Message {
    std::size_t item;
    std::size_t mac;
};

}  // namespace

Destination WithPort(const Destination& destination, std::uint16_t port) {
    Destination d = destination;
    if (port != 0) {
        d.v4.sin_port = htons(port);
        d.v6.sin6_port = htons(port);
    }
    return d;
}

Sender::~Sender() {
    for (Pool* pool : {&udp4_, &udp6_, &raw_}) {
        for (std::size_t i = 0; i < pool->fds.size(); ++i) {
            if (i > 0 || !pool->keepFirst) {
                close(pool->fds[i]);
            }
        }
    }
}

void Sender::UseIpv4Socket(int fd) {
    udp4_.fds.insert(udp4_.fds.begin(), fd);
    udp4_.full.insert(udp4_.full.begin(), false);
    udp4_.current = 0;
    udp4_.keepFirst = true;
}

Sender::Pool& Sender::poolFor(Destination::Kind kind) {
    switch (kind) {
        case Destination::Kind::Udp4:
            return udp4_;
        case Destination::Kind::Udp6:
            return udp6_;
        case Destination::Kind::Raw:
            break;
    }
    return raw_;
}

int Sender::openSocket(Destination::Kind kind, int& error) {
    int domain = AF_INET;
    int type = SOCK_DGRAM | SOCK_CLOEXEC;
    if (kind == Destination::Kind::Udp6) {
        domain = AF_INET6;
    } else if (kind == Destination::Kind::Raw) {
        domain = AF_PACKET;
        type = SOCK_RAW | SOCK_CLOEXEC;
    }
    // Protocol 0 on the packet socket: it only sends, and receives nothing.
    const int fd = socket(domain, type, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (kind == Destination::Kind::Udp4) {
        int on = 1;
        if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            error = errno;
            close(fd);
            return -1;
        }
    }
    // Best effort: the system's own size is the fallback.
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    return fd;
}

int Sender::currentSocket(Destination::Kind kind, int& error) {
    Pool& pool = poolFor(kind);
    if (pool.fds.empty()) {
        if (pool.openError != 0) {
            error = pool.openError;
            return -1;
        }
        const int fd = openSocket(kind, error);
        if (fd < 0) {
            pool.openError = error;
            return -1;
        }
        pool.fds.push_back(fd);
        pool.full.push_back(false);
        pool.current = 0;
    }
    return pool.fds[pool.current];
}

bool Sender::nextSocket(Destination::Kind kind) {
    Pool& pool = poolFor(kind);
    pool.full[pool.current] = true;
    for (std::size_t i = 0; i < pool.fds.size(); ++i) {
        if (!pool.full[i]) {
            pool.current = i;
            return true;
        }
    }
    if (pool.fds.size() >= kMaxSockets) {
        return false;
    }
    int error = 0;
    const int fd = openSocket(kind, error);
    if (fd < 0) {
        return false;  // out of descriptors, say: the sockets there are must do
    }
    pool.fds.push_back(fd);
    pool.full.push_back(false);
    pool.current = pool.fds.size() - 1;
    return true;
}

bool Sender::waitForRoom(Destination::Kind kind, int error) {
    if (!retrySet_ && !stalling_) {
        stallUntil_ = MsFromNow(kStallLimitMs);
        stalling_ = true;
    }
    const long left = MsUntil(retrySet_ ? retryUntil_ : stallUntil_);
    if (left <= 0) {
        return false;
    }
    Pool& pool = poolFor(kind);
    if (error != EAGAIN) {
        poll(nullptr, 0, 1);  // ENOBUFS: the device queue, which poll cannot watch
        return true;
    }
    std::vector<pollfd> ready;
    for (const int fd : pool.fds) {
        ready.push_back(pollfd{fd, POLLOUT, 0});
    }
    if (poll(ready.data(), ready.size(), static_cast<int>(left)) > 0) {
        for (std::size_t i = 0; i < ready.size(); ++i) {
            if (ready[i].revents & POLLOUT) {
                pool.full[i] = false;
                pool.current = i;
            }
        }
    }
    return true;
}

void Sender::fail(const SendItem& item, int error, std::size_t packets) {
    const Destination& destination = *item.destination;
    std::string where = WithPort(destination, item.port).describe();
    auto [it, added] = failureIndex_.emplace(std::pair{where, error}, failures_.size());
    if (!added) {
        failures_[it->second].packets += packets;
        return;
    }
    SendFailure failure{std::move(where), error, packets, std::string()};
    if (destination.kind == Destination::Kind::Raw && (error == EPERM || error == EACCES)) {
        failure.hint =
            "raw frames need the CAP_NET_RAW capability: run as root or give the program "
            "cap_net_raw, or send over UDP without --raw";
    }
    failures_.push_back(std::move(failure));
}

void Sender::send(std::span<const SendItem> items, const SentCallback* onSent) {
    for (const Destination::Kind kind :
         {Destination::Kind::Udp4, Destination::Kind::Udp6, Destination::Kind::Raw}) {
        sendKind(items, kind, onSent);
    }
}

void Sender::sendKind(std::span<const SendItem> items, Destination::Kind kind,
                      const SentCallback* onSent) {
    const auto mine = [&](const SendItem& item) {
        return item.destination->kind == kind && !item.macs.empty();
    };
    if (std::none_of(items.begin(), items.end(), mine)) {
        return;
    }
    int error = 0;
    int fd = currentSocket(kind, error);
    if (fd < 0) {
        for (const SendItem& item : items) {
            if (mine(item)) {
                fail(item, error, item.macs.size());
            }
        }
        return;
    }
    const bool raw = kind == Destination::Kind::Raw;
    // Only as many slots as this call has packets, up to one sendmmsg's
    // worth: a run of one packet touches one page, not a batch's.
    std::size_t wanted = 0;
    for (const SendItem& it : items) {
        if (mine(it)) {
            wanted = std::min(kBatch, wanted + it.macs.size());
        }
    }
    if (buffers_.size() < wanted * kSlot) {
        // Kept from call to call: a large buffer freed and taken again
        // would be fresh pages to fault in each time.
        buffers_.resize(wanted * kSlot);
    }
    std::vector<Header> headers;
    headers.reserve(std::min(kBatch, items.size()));
    std::vector<Message> messages;
    messages.reserve(wanted);
    std::vector<iovec> iovecs(wanted);
    std::vector<mmsghdr> msgs(wanted);

    std::size_t item = 0;  // the first MAC not yet in a message: items[item].macs[first]
    std::size_t first = 0;
    while (item < items.size()) {
        // Fill one call: at most kBatch messages, one packet each, so that
        // every receiver, a packet socket on a bridge or veth included,
        // sees one magic packet per frame. (UDP segmentation offload would
        // hand such listeners one frame holding many.)
        headers.clear();
        messages.clear();
        std::size_t lastItem = items.size();
        while (item < items.size() && messages.size() < wanted) {
            const SendItem& it = items[item];
            if (!mine(it) || first >= it.macs.size()) {
                ++item;
                first = 0;
                continue;
            }
            if (lastItem != item) {
                headers.emplace_back();
                headers.back().set(*it.destination, it.port);
                lastItem = item;
            }
            const Header& header = headers.back();
            const std::size_t n = messages.size();
            std::uint8_t* const start = buffers_.data() + n * kSlot;
            std::uint8_t* p = start;
            const mac::MacAddress& mac = it.macs[first];
            if (raw) {
                BuildEthernetHeader(header.destination.FrameDestination(mac),
                                    header.destination.rawSource, p);
                p += kEthernetHeaderSize;
            }
            BuildMagicPacket(mac, it.password, p);
            const std::size_t payload = kMagicSize + (it.password ? it.password->size : 0);
            iovecs[n] = iovec{start, (raw ? kEthernetHeaderSize : 0) + payload};
            msghdr& h = msgs[n].msg_hdr;
            h = msghdr{};
            h.msg_name = const_cast<void*>(header.name);
            h.msg_namelen = header.nameSize;
            h.msg_iov = &iovecs[n];
            h.msg_iovlen = 1;
            h.msg_control =
                header.pktinfoSize ? const_cast<unsigned char*>(header.control) : nullptr;
            h.msg_controllen = header.pktinfoSize;
            msgs[n].msg_len = 0;
            messages.push_back(Message{item, first});
            ++first;
        }
        if (messages.empty()) {
            break;
        }

        std::size_t done = 0;
        while (done < messages.size()) {
            // Never blocks: a full queue is waited for only until the retry
            // time (see waitForRoom).
            const int r = sendmmsg(fd, msgs.data() + done,
                                   static_cast<unsigned>(messages.size() - done), MSG_DONTWAIT);
            if (r < 0) {
                const int e = errno;
                if (e == EINTR) {
                    continue;
                }
                if (e == EAGAIN && nextSocket(kind)) {
                    fd = poolFor(kind).fds[poolFor(kind).current];
                    continue;
                }
                if ((e == EAGAIN || e == ENOBUFS) && waitForRoom(kind, e)) {
                    fd = poolFor(kind).fds[poolFor(kind).current];
                    continue;
                }
                fail(items[messages[done].item], e, 1);
                ++done;
                continue;
            }
            stalling_ = false;  // without a retry time, the next stall has its own second
            for (int k = 0; k < r; ++k, ++done) {
                const Message& m = messages[done];
                const SendItem& it = items[m.item];
                if (onSent) {
                    (*onSent)(it, it.macs[m.mac]);
                }
                if (it.taken) {
                    *it.taken += 1;
                }
                ++sent_;
            }
        }
    }
}

void Sender::send(const Destination& destination, std::span<const mac::MacAddress> macs,
                  const Password* password,
                  const std::function<void(const mac::MacAddress&)>* onSent) {
    const SendItem item{&destination, 0, macs, password, nullptr, 0};
    if (!onSent) {
        send(std::span(&item, 1), nullptr);
        return;
    }
    const SentCallback each = [onSent](const SendItem&, const mac::MacAddress& mac) {
        (*onSent)(mac);
    };
    send(std::span(&item, 1), &each);
}

}  // namespace wol
