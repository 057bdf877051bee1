// Sending magic packets, many per system call (sendmmsg).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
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

// Opens its sockets when first needed: UDP over IPv4 (with SO_BROADCAST),
// UDP over IPv6, AF_PACKET for raw frames. Many UDP packets to one
// destination go out with UDP GSO, 64 datagrams per message and many
// messages per sendmmsg. The interface of a destination is
// chosen per packet with IP_PKTINFO / IPV6_PKTINFO (or the scope id), which
// needs no privilege, unlike SO_BINDTODEVICE.
class Sender {
  public:
    Sender() = default;
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender();

    // Uses this IPv4 socket instead of opening one (tests; not closed).
    void UseIpv4Socket(int fd) {
        udp4_ = fd;
        ownUdp4_ = false;
    }
    // UDP GSO (UDP_SEGMENT) is used unless this is called; it is also given
    // up for good the first time the kernel refuses it.
    void disableGso() { gsoAllowed_ = false; }

    // Sends one copy of the packet of each MAC to `destination`. `onSent`,
    // when given, is called for each packet the kernel took.
    void send(const Destination& destination, std::span<const mac::MacAddress> macs,
              const Password* password, const std::function<void(const mac::MacAddress&)>* onSent);

    std::size_t sent() const { return sent_; }
    const std::vector<SendFailure>& failures() const { return failures_; }

  private:
    int openSocket(Destination::Kind kind, int& error);
    void fail(const Destination& destination, int error, std::size_t packets);

    int udp4_ = -1;
    int udp6_ = -1;
    int raw_ = -1;
    int udp4Error_ = 0;  // why the socket could not be opened, once it could not
    int udp6Error_ = 0;
    int rawError_ = 0;
    bool ownUdp4_ = true;
    bool gsoAllowed_ = true;
    std::size_t sent_ = 0;
    std::vector<SendFailure> failures_;
    std::vector<std::uint8_t> buffers_;
};

}  // namespace wol
