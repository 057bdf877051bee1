// SPDX-License-Identifier: GPL-3.0-or-later
// Sending magic packets, many per system call (sendmmsg), to many
// destinations at once, without one full queue holding up the rest.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "mac/Mac.h"
#include "wol/Password.h"
#include "wol/Plan.h"

namespace wol {

struct SendFailure {
    std::string destination;  // Destination::describe()
    int error = 0;            // errno
    std::size_t packets = 0;  // how many packets failed so
    std::string hint;         // extra advice, e.g. about CAP_NET_RAW
};

// One copy of the packet of each MAC to one destination.
struct SendItem {
    const Destination* destination = nullptr;
    std::uint16_t port = 0;  // UDP: this port instead of the destination's own; 0 keeps it
    std::span<const mac::MacAddress> macs;
    const Password* password = nullptr;
    std::uint32_t* taken = nullptr;  // packets the kernel took are added here
    std::uint32_t tag = 0;           // the caller's, handed back to onSent
};

// Called for each packet the kernel took.
using SentCallback = std::function<void(const SendItem& item, const mac::MacAddress& mac)>;

// Opens its sockets when first needed: UDP over IPv4 (with SO_BROADCAST),
// UDP over IPv6, AF_PACKET for raw frames. Each packet is a message of its
// own (one magic packet per frame, whoever listens), and the messages to
// every destination of a batch share each sendmmsg. The interface of a
// destination is chosen per packet with IP_PKTINFO / IPV6_PKTINFO (or the
// scope id), which needs no privilege, unlike SO_BINDTODEVICE.
//
// A socket's send buffer also holds the packets that wait for a neighbour's
// address (ARP, neighbour discovery), which a sleeping host never gives:
// when it is full (EAGAIN), the packets go on through another socket of a
// small pool, so a destination that does not answer holds up no other. Only
// when every socket is full, or the device queue (ENOBUFS), are the packets
// retried, until the retry time set with retryUntil(); what is still not
// taken then counts as failed with its reason.
class Sender {
  public:
    Sender() = default;
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender();

    // Uses this IPv4 socket first instead of opening one (tests; not closed).
    void UseIpv4Socket(int fd);
    // Packets that cannot be queued are retried until then (CLOCK_MONOTONIC);
    // until it is set, for at most a second from the first refusal.
    void retryUntil(const timespec& when) {
        retryUntil_ = when;
        retrySet_ = true;
    }

    // Sends every item; `onSent`, when given, is called for each packet the
    // kernel took.
    void send(std::span<const SendItem> items, const SentCallback* onSent);
    // One item: one copy of the packet of each MAC to `destination`.
    void send(const Destination& destination, std::span<const mac::MacAddress> macs,
              const Password* password, const std::function<void(const mac::MacAddress&)>* onSent);

    std::size_t sent() const { return sent_; }
    const std::vector<SendFailure>& failures() const { return failures_; }

  private:
    struct Pool {
        std::vector<int> fds;
        std::vector<bool> full;  // EAGAIN since the last wait
        std::size_t current = 0;
        int openError = 0;       // why a socket could not be opened, once one could not
        bool keepFirst = false;  // the first socket is not ours to close
    };
    Pool& poolFor(Destination::Kind kind);
    int openSocket(Destination::Kind kind, int& error);
    int currentSocket(Destination::Kind kind, int& error);
    bool nextSocket(Destination::Kind kind);
    bool waitForRoom(Destination::Kind kind, int error);
    void fail(const SendItem& item, int error, std::size_t packets);
    void sendKind(std::span<const SendItem> items, Destination::Kind kind,
                  const SentCallback* onSent);

    Pool udp4_;
    Pool udp6_;
    Pool raw_;
    timespec retryUntil_{};
    bool retrySet_ = false;
    timespec stallUntil_{};  // without a retry time: the end of this stall's second
    bool stalling_ = false;
    std::size_t sent_ = 0;
    std::vector<SendFailure> failures_;
    std::map<std::pair<std::string, int>, std::size_t> failureIndex_;
    std::vector<std::uint8_t> buffers_;
};

// The destination as it is sent to with `port` (0: its own).
Destination WithPort(const Destination& destination, std::uint16_t port);

}  // namespace wol
