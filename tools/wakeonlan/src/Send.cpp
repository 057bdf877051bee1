#include "wol/Send.h"

#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wol/Packet.h"

namespace wol {
namespace {

constexpr std::size_t kBatch = 1024;      // UIO_MAXIOV: the most sendmmsg takes at once
constexpr std::size_t kGsoSegments = 64;  // UDP_MAX_SEGMENTS of older kernels
constexpr std::size_t kGsoBatch = 64;     // messages of kGsoSegments: 4096 packets a call

}  // namespace

Sender::~Sender() {
    if (udp4_ >= 0 && ownUdp4_) {
        close(udp4_);
    }
    if (udp6_ >= 0) {
        close(udp6_);
    }
    if (raw_ >= 0) {
        close(raw_);
    }
}

int Sender::openSocket(Destination::Kind kind, int& error) {
    int* fd = nullptr;
    int* saved = nullptr;
    int domain = AF_INET;
    int type = SOCK_DGRAM | SOCK_CLOEXEC;
    switch (kind) {
        case Destination::Kind::Udp4:
            fd = &udp4_;
            saved = &udp4Error_;
            break;
        case Destination::Kind::Udp6:
            fd = &udp6_;
            saved = &udp6Error_;
            domain = AF_INET6;
            break;
        case Destination::Kind::Raw:
            fd = &raw_;
            saved = &rawError_;
            domain = AF_PACKET;
            type = SOCK_RAW | SOCK_CLOEXEC;
            break;
    }
    if (*fd >= 0 || *saved != 0) {
        error = *saved;
        return *fd;
    }
    // Protocol 0 on the packet socket: it only sends, and receives nothing.
    *fd = socket(domain, type, 0);
    if (*fd < 0) {
        *saved = errno;
        error = errno;
        return -1;
    }
    if (kind == Destination::Kind::Udp4) {
        int on = 1;
        if (setsockopt(*fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            *saved = errno;
            error = errno;
            close(*fd);
            *fd = -1;
            return -1;
        }
    }
    return *fd;
}

void Sender::fail(const Destination& destination, int error, std::size_t packets) {
    std::string where = destination.describe();
    for (SendFailure& f : failures_) {
        if (f.error == error && f.destination == where) {
            f.packets += packets;
            return;
        }
    }
    SendFailure failure{where, error, packets, std::string()};
    if (destination.kind == Destination::Kind::Raw && (error == EPERM || error == EACCES)) {
        failure.hint =
            "raw frames need the CAP_NET_RAW capability: run as root or give the program "
            "cap_net_raw, or send over UDP without --raw";
    }
    failures_.push_back(std::move(failure));
}

namespace {

// What every packet to one destination shares: its address and the control
// messages (the interface, and for UDP GSO the size of each datagram).
struct Header {
    const void* name = nullptr;
    socklen_t nameSize = 0;
    sockaddr_ll link{};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in6_pktinfo)) +
                                           CMSG_SPACE(sizeof(std::uint16_t))] = {};
    std::size_t pktinfoSize = 0;  // bytes of `control` used by the PKTINFO message
    std::size_t gsoSize = 0;      // bytes used with the UDP_SEGMENT message too

    void set(const Destination& d, std::size_t packetSize) {
        std::memset(control, 0, sizeof control);
        auto* c = reinterpret_cast<cmsghdr*>(control);
        switch (d.kind) {
            case Destination::Kind::Udp4:
                name = &d.v4;
                nameSize = sizeof d.v4;
                if (d.ifindex) {
                    c->cmsg_level = IPPROTO_IP;
                    c->cmsg_type = IP_PKTINFO;
                    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
                    in_pktinfo info{};
                    info.ipi_ifindex = static_cast<int>(d.ifindex);
                    info.ipi_spec_dst = d.source;
                    std::memcpy(CMSG_DATA(c), &info, sizeof info);
                    pktinfoSize = CMSG_SPACE(sizeof(in_pktinfo));
                }
                break;
            case Destination::Kind::Udp6:
                name = &d.v6;
                nameSize = sizeof d.v6;
                if (d.ifindex) {
                    c->cmsg_level = IPPROTO_IPV6;
                    c->cmsg_type = IPV6_PKTINFO;
                    c->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
                    in6_pktinfo info{};
                    info.ipi6_ifindex = d.ifindex;
                    std::memcpy(CMSG_DATA(c), &info, sizeof info);
                    pktinfoSize = CMSG_SPACE(sizeof(in6_pktinfo));
                }
                break;
            case Destination::Kind::Raw:
                link.sll_family = AF_PACKET;
                link.sll_protocol = htons(kEtherTypeWakeOnLan);
                link.sll_ifindex = static_cast<int>(d.ifindex);
                link.sll_halen = 6;
                std::memcpy(link.sll_addr, d.rawDestination.bytes.data(), 6);
                name = &link;
                nameSize = sizeof link;
                return;
        }
        auto* g = reinterpret_cast<cmsghdr*>(control + pktinfoSize);
        g->cmsg_level = SOL_UDP;
        g->cmsg_type = UDP_SEGMENT;
        g->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
        auto segment = static_cast<std::uint16_t>(packetSize);
        std::memcpy(CMSG_DATA(g), &segment, sizeof segment);
        gsoSize = pktinfoSize + CMSG_SPACE(sizeof(std::uint16_t));
    }
};

// How long a send may wait for a full queue to drain before its packets
// count as failed: a stuck device must not hold the command for ever.
constexpr int kStallLimitMs = 1000;

class Stall {
  public:
    // Waits a little for `fd` to take more; false once the limit is spent.
    bool waitFor(int fd, int error) {
        if (waitedMs_ >= kStallLimitMs) {
            return false;
        }
        timespec before{};
        clock_gettime(CLOCK_MONOTONIC, &before);
        if (error == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, kStallLimitMs - waitedMs_);
        } else {
            poll(nullptr, 0, 1);  // ENOBUFS: the device queue, which poll cannot watch
        }
        timespec after{};
        clock_gettime(CLOCK_MONOTONIC, &after);
        const long elapsedMs =
            (after.tv_sec - before.tv_sec) * 1000L + (after.tv_nsec - before.tv_nsec) / 1000000L;
        waitedMs_ += static_cast<int>(std::max(1L, elapsedMs));
        return true;
    }

  private:
    int waitedMs_ = 0;
};

bool GsoRefused(int error) {
    return error == EIO || error == EINVAL || error == ENOPROTOOPT || error == EOPNOTSUPP ||
           error == EMSGSIZE;
}

}  // namespace

void Sender::send(const Destination& destination, std::span<const mac::MacAddress> macs,
                  const Password* password,
                  const std::function<void(const mac::MacAddress&)>* onSent) {
    if (macs.empty()) {
        return;
    }
    int error = 0;
    int fd = openSocket(destination.kind, error);
    if (fd < 0) {
        fail(destination, error, macs.size());
        return;
    }
    const bool raw = destination.kind == Destination::Kind::Raw;
    const std::size_t payload = kMagicSize + (password ? password->size : 0);
    const std::size_t frame = (raw ? kEthernetHeaderSize : 0) + payload;
    Header header;
    header.set(destination, payload);

    // UDP GSO: one message carries up to kGsoSegments datagrams of the same
    // size, which the kernel (or the NIC) splits; a receiver still gets one
    // datagram per packet. Without it (raw frames, a kernel or device that
    // refuses it, WAKEONLAN_NO_GSO set), one message per packet.
    const bool gso = !raw && gsoAllowed_ && macs.size() > 1;
    const std::size_t perMessage = gso ? kGsoSegments : 1;
    const std::size_t messagesNeeded = (macs.size() + perMessage - 1) / perMessage;
    const std::size_t batch = std::min(messagesNeeded, gso ? kGsoBatch : kBatch);
    // Kept from call to call: a large buffer freed and taken again would be
    // fresh pages to fault in each time.
    std::vector<std::uint8_t>& buffers = buffers_;
    if (buffers.size() < batch * perMessage * frame) {
        buffers.resize(batch * perMessage * frame);
    }
    std::vector<iovec> iovecs(batch);
    std::vector<mmsghdr> messages(batch);
    std::vector<std::size_t> counts(batch);

    std::size_t next = 0;  // first MAC not yet in a message
    while (next < macs.size()) {
        std::size_t n = 0;  // messages in this call
        std::size_t firstMac = next;
        for (; n < batch && next < macs.size(); ++n) {
            std::size_t count = std::min(perMessage, macs.size() - next);
            std::uint8_t* start = buffers.data() + n * perMessage * frame;
            for (std::size_t k = 0; k < count; ++k) {
                std::uint8_t* p = start + k * frame;
                if (raw) {
                    BuildEthernetHeader(destination.FrameDestination(macs[next + k]),
                                        destination.rawSource, p);
                    p += kEthernetHeaderSize;
                }
                BuildMagicPacket(macs[next + k], password, p);
            }
            iovecs[n] = iovec{start, count * frame};
            msghdr& h = messages[n].msg_hdr;
            h = msghdr{};
            h.msg_name = const_cast<void*>(header.name);
            h.msg_namelen = header.nameSize;
            h.msg_iov = &iovecs[n];
            h.msg_iovlen = 1;
            std::size_t controlSize = gso && count > 1 ? header.gsoSize : header.pktinfoSize;
            h.msg_control = controlSize ? header.control : nullptr;
            h.msg_controllen = controlSize;
            messages[n].msg_len = 0;
            counts[n] = count;
            next += count;
        }

        std::size_t done = 0;
        std::size_t macIndex = firstMac;
        Stall stall;
        while (done < n) {
            // Never blocks: a queue that stays full is waited for, but only
            // so long (see Stall).
            int r =
                sendmmsg(fd, messages.data() + done, static_cast<unsigned>(n - done), MSG_DONTWAIT);
            if (r < 0) {
                int e = errno;
                if (e == EINTR) {
                    continue;
                }
                if ((e == ENOBUFS || e == EAGAIN) && stall.waitFor(fd, e)) {
                    continue;
                }
                if (gso && counts[done] > 1 && GsoRefused(e)) {
                    // This kernel or device cannot segment: send the rest
                    // one message per packet, and do so from now on.
                    gsoAllowed_ = false;
                    send(destination, macs.subspan(macIndex), password, onSent);
                    return;
                }
                fail(destination, e, counts[done]);
                macIndex += counts[done];
                ++done;
                continue;
            }
            stall = Stall();
            for (int m = 0; m < r; ++m) {
                if (onSent) {
                    for (std::size_t k = 0; k < counts[done]; ++k) {
                        (*onSent)(macs[macIndex + k]);
                    }
                }
                sent_ += counts[done];
                macIndex += counts[done];
                ++done;
            }
        }
    }
}

}  // namespace wol
