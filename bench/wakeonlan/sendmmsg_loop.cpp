// SPDX-License-Identifier: GPL-3.0-or-later
// Baseline for the many-MAC benchmark: sends the magic packets of COUNT MACs
// (02:00:00:xx:xx:xx for i = 0 .. COUNT-1, the same as many-macs.sh writes)
// to 127.0.0.1:PORT with sendmmsg, 1024 messages per call, and nothing else:
// no file, no parsing, no configuration. Loopback only, by construction.
// One packet per message, as WakeOnLAN sends them; with "gso", each message
// carries 64 packets as UDP GSO segments (one frame to a packet-socket
// listener on loopback, a bridge or a veth), for comparison.
//
//   wol-bench-sendmmsg COUNT [PORT [gso]]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Sends COUNT wake packets in rounds: each pass of the outer loop fills up to 1024 messages in
// buffers allocated once, then hands them to the kernel until all of that round has been accepted.
// The counter i runs across all rounds and supplies each packet's MAC, so the last round and its
// last message may be partly filled. Bad arguments end with status 2, socket or send errors with
// 1.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wol-bench-sendmmsg COUNT [PORT]\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const int port = argc > 2 ? std::atoi(argv[2]) : 9;
    const bool gso = argc > 3 && std::strcmp(argv[3], "gso") == 0;
    const std::size_t perMessage = gso ? 64 : 1;
    // Text that is not a number parses as 0, so it is rejected here along with zero and negative
    // values.
    if (count <= 0 || port <= 0 || port > 65535)
        return 2;

    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    constexpr std::size_t kBatch = 1024, kSize = 102;
    // Aligned because it is written through a cmsghdr pointer. The segment size never changes, so
    // one block serves every message that needs it.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(std::uint16_t))] = {};
    auto* c = reinterpret_cast<cmsghdr*>(control);
    c->cmsg_level = SOL_UDP;
    c->cmsg_type = UDP_SEGMENT;
    c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
    std::uint16_t segment = kSize;
    std::memcpy(CMSG_DATA(c), &segment, sizeof segment);

    // With gso this is 1024 * 64 * 102 = 6684672 bytes. None of the three vectors is resized
    // later, so the pointers stored in the message headers stay valid.
    std::vector<unsigned char> buffers(kBatch * perMessage * kSize);
    std::vector<iovec> iov(kBatch);
    std::vector<mmsghdr> msgs(kBatch);
    unsigned long i = 0;
    while (i < static_cast<unsigned long>(count)) {
        std::size_t n = 0;
        for (; n < kBatch && i < static_cast<unsigned long>(count); ++n) {
            unsigned char* start = buffers.data() + n * perMessage * kSize;
            std::size_t k = 0;
            // i advances with k, so a message stops early when the count runs out: 130 packets
            // with gso make messages of 64, 64 and 2.
            for (; k < perMessage && i < static_cast<unsigned long>(count); ++k, ++i) {
                unsigned char* p = start + k * kSize;
                unsigned char mac[6] = {0x02,
                                        0,
                                        0,
                                        static_cast<unsigned char>(i >> 16),
                                        static_cast<unsigned char>(i >> 8),
                                        static_cast<unsigned char>(i)};
                std::memset(p, 0xff, 6);
                for (int r = 0; r < 16; ++r)
                    std::memcpy(p + 6 + 6 * r, mac, 6);
            }
            // The length covers just the packets written, at most 64 * 102 = 6528 bytes, so
            // leftovers from an earlier round are not sent.
            iov[n] = iovec{start, k * kSize};
            msgs[n] = mmsghdr{};
            msgs[n].msg_hdr.msg_name = &to;
            msgs[n].msg_hdr.msg_namelen = sizeof to;
            msgs[n].msg_hdr.msg_iov = &iov[n];
            msgs[n].msg_hdr.msg_iovlen = 1;
            // A lone packet needs no splitting, so it goes out as a plain datagram even with gso.
            if (gso && k > 1) {
                msgs[n].msg_hdr.msg_control = control;
                msgs[n].msg_hdr.msg_controllen = sizeof control;
            }
        }
        std::size_t done = 0;
        // sendmmsg may accept fewer messages than asked and returns how many it took, so the next
        // call resumes at the first unsent one.
        while (done < n) {
            int r = sendmmsg(fd, msgs.data() + done, static_cast<unsigned>(n - done), 0);
            if (r < 0) {
                std::perror("sendmmsg");
                return 1;
            }
            done += static_cast<std::size_t>(r);
        }
    }
    close(fd);
    return 0;
}
