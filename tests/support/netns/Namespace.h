// SPDX-License-Identifier: GPL-3.0-or-later
// A network namespace of the test's own, with veth pairs: what is sent there
// cannot leave the machine. Needs CAP_SYS_ADMIN (unshare -n) and the `ip`
// command; a test skips when either is missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace woltest {

class NetworkNamespace {
  public:
    // Moves this process into a fresh namespace with only lo, which is set up.
    NetworkNamespace();
    // Back to the namespace the process came from; the new one and its
    // interfaces go away with it.
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    // Empty when the namespace is ready; otherwise why not (skip the test).
    const std::string& unavailable() const { return unavailable_; }

    // Runs `ip ARGS...` inside; false (and `error()` says why) on failure.
    bool Ip(const std::vector<std::string>& args);
    // A veth pair `name` (the sending end) and `peer`, both up, with
    // `addresses` ("10.96.0.1/24", "10.97.0.1/24 brd +") on `name`.
    bool AddPair(const std::string& name, const std::string& peer,
                 const std::vector<std::string>& addresses);
    const std::string& error() const { return error_; }

  private:
    int home_ = -1;
    std::string unavailable_;
    std::string error_;
};

// One frame as it arrived on an interface.
struct Frame {
    std::vector<std::uint8_t> bytes;
    // For a UDP frame: its destination, as "10.96.0.255:9" or "[ff02::1]:9";
    // else "".
    std::string udpDestination;
    std::vector<std::uint8_t> Payload() const;  // the UDP payload, or the bytes after Ethernet
    std::uint16_t etherType() const;
};

// Every frame that arrives on one interface (AF_PACKET), from its creation.
class FrameCapture {
  public:
    explicit FrameCapture(const std::string& interface);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;
    bool ok() const { return fd_ >= 0; }
    // The UDP frames to `port`, and the Wake-on-LAN frames (0x0842),
    // that are queued: call it after the command has ended. Waits (up to
    // 2 s) only while fewer than `expected` have come.
    std::vector<Frame> Drain(std::size_t expected = 0, std::uint16_t port = 9);

  private:
    int fd_ = -1;
};

}  // namespace woltest
