// SPDX-License-Identifier: GPL-3.0-or-later
#include "Namespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Moves the calling thread into a fresh network namespace, builds veth pairs there by running the
// ip tool, and collects the frames that arrive at an interface through a packet socket. Failures
// are kept as text or as a descriptor of -1 instead of being thrown. A capture looks its interface
// up on construction, so the pair has to exist first, and it must be open before anything is sent,
// because a packet socket holds no earlier traffic. Draining keeps frames of type 0x0842 and UDP
// datagrams for one port.
extern char** environ;

namespace woltest {
namespace {

// Only lo may be there: anything else means this is not a fresh namespace,
// and nothing may be sent.
bool OnlyLoopback() {
    ifaddrs* list = nullptr;
    // A listing that fails counts as not fresh, so doubt also stops the setup.
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool only = true;
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_name != nullptr && std::strcmp(item->ifa_name, "lo") != 0) {
            only = false;
        }
    }
    freeifaddrs(list);
    return only;
}

}  // namespace

NetworkNamespace::NetworkNamespace() {
    // Taken before unshare, as the destructor needs a handle on the old namespace to return to it.
    home_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home_ < 0) {
        unavailable_ = std::string("cannot open /proc/self/ns/net: ") + std::strerror(errno);
        return;
    }
    // Only the calling thread moves; the ip processes it starts later inherit the new namespace.
    if (unshare(CLONE_NEWNET) != 0) {
        unavailable_ = std::string("unshare -n is not permitted: ") + std::strerror(errno);
        close(home_);
        home_ = -1;
        return;
    }
    // From here on home_ stays open on failure too, so the destructor still leaves the new
    // namespace.
    if (!OnlyLoopback()) {
        unavailable_ = "the new network namespace is not empty";
        return;
    }
    if (!Ip({"link", "set", "lo", "up"})) {
        unavailable_ = error_;
    }
}

NetworkNamespace::~NetworkNamespace() {
    if (home_ >= 0) {
        setns(home_, CLONE_NEWNET);
        close(home_);
    }
}

// Runs ip without a shell, each element being exactly one argument, and waits for it to end. On
// failure error_ holds the reason.
bool NetworkNamespace::Ip(const std::vector<std::string>& args) {
    std::vector<std::string> strings{"ip"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // By reference, because argv points into these strings; they must outlive the spawn and not be
    // changed.
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, "ip", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (started != 0) {
        error_ = std::string("cannot run ip: ") + std::strerror(started);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string joined;
        for (const std::string& a : args) {
            joined += " " + a;
        }
        error_ = "ip" + joined + " failed";
        return false;
    }
    return true;
}

// Stops at the first command that fails; what earlier ones set up stays in the namespace.
bool NetworkNamespace::AddPair(const std::string& name, const std::string& peer,
                               const std::vector<std::string>& addresses) {
    if (!Ip({"link", "add", name, "type", "veth", "peer", "name", peer})) {
        return false;
    }
    for (const std::string& address : addresses) {
        std::vector<std::string> args{"addr", "add"};
        std::size_t start = 0;
        while (start < address.size()) {
            std::size_t blank = address.find(' ', start);
            if (blank == std::string::npos) {
                blank = address.size();
            }
            args.push_back(address.substr(start, blank - start));
            start = blank + 1;
        }
        args.push_back("dev");
        args.push_back(name);
        if (!Ip(args)) {
            return false;
        }
    }
    // A veth end has a carrier only while both ends are up.
    return Ip({"link", "set", name, "up"}) && Ip({"link", "set", peer, "up"});
}

std::vector<std::uint8_t> Frame::Payload() const {
    if (etherType() == 0x0842) {
        return {bytes.begin() + ETH_HLEN, bytes.end()};
    }
    if (etherType() == ETH_P_IPV6) {
        return {bytes.begin() + ETH_HLEN + 40 + 8, bytes.end()};
    }
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20, so the payload starts at 14 +
    // 20 + 8 = 42.
    const std::size_t ipHeader = static_cast<std::size_t>(bytes[ETH_HLEN] & 0x0f) * 4;
    return {bytes.begin() + static_cast<long>(ETH_HLEN + ipHeader + 8), bytes.end()};
}

std::uint16_t Frame::etherType() const {
    return static_cast<std::uint16_t>((bytes[12] << 8) | bytes[13]);
}

FrameCapture::FrameCapture(const std::string& interface) {
    fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, htons(ETH_P_ALL));
    if (fd_ < 0) {
        return;
    }
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ALL);
    link.sll_ifindex = static_cast<int>(if_nametoindex(interface.c_str()));
    // Index 0 means the name is unknown, and binding to it would listen on every interface.
    if (link.sll_ifindex == 0 || bind(fd_, reinterpret_cast<sockaddr*>(&link), sizeof link) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

FrameCapture::~FrameCapture() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::vector<Frame> FrameCapture::Drain(std::size_t expected, std::uint16_t port) {
    std::vector<Frame> frames;
    for (;;) {
        pollfd ready{fd_, POLLIN, 0};
        // Waits up to two seconds for each frame still expected, then takes only what is already
        // queued, so surplus frames show up too. Skipped frames don't count towards the number.
        if (poll(&ready, 1, frames.size() < expected ? 2000 : 0) <= 0) {
            break;
        }
        std::vector<std::uint8_t> buffer(65536);
        sockaddr_ll from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            break;
        }
        // The socket also sees what the interface itself sends; only arriving frames count.
        if (from.sll_pkttype == PACKET_OUTGOING || got < ETH_HLEN) {
            continue;
        }
        buffer.resize(static_cast<std::size_t>(got));
        Frame frame{std::move(buffer), ""};
        if (frame.etherType() == 0x0842) {
            frames.push_back(std::move(frame));
            continue;
        }
        const std::vector<std::uint8_t>& b = frame.bytes;
        // 48 is the fixed IPv6 header of 40 bytes plus 8 for UDP; next header 17 is UDP.
        if (frame.etherType() == ETH_P_IPV6 && b.size() >= ETH_HLEN + 48 && b[ETH_HLEN + 6] == 17) {
            const std::size_t udp = ETH_HLEN + 40;
            const auto destinationPort = static_cast<std::uint16_t>((b[udp + 2] << 8) | b[udp + 3]);
            if (destinationPort != port) {
                continue;
            }
            char address[INET6_ADDRSTRLEN] = {};
            inet_ntop(AF_INET6, b.data() + ETH_HLEN + 24, address, sizeof address);
            frame.udpDestination =
                "[" + std::string(address) + "]:" + std::to_string(destinationPort);
            frames.push_back(std::move(frame));
            continue;
        }
        if (frame.etherType() != ETH_P_IP || b.size() < ETH_HLEN + 28 || b[ETH_HLEN + 9] != 17) {
            continue;
        }
        const std::size_t ipHeader = static_cast<std::size_t>(b[ETH_HLEN] & 0x0f) * 4;
        const std::size_t udp = ETH_HLEN + ipHeader;
        // Ports are in network byte order: bytes 0x00 and 0x09 give 9.
        const auto destinationPort = static_cast<std::uint16_t>((b[udp + 2] << 8) | b[udp + 3]);
        if (destinationPort != port) {
            continue;
        }
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, b.data() + ETH_HLEN + 16, address, sizeof address);
        frame.udpDestination = std::string(address) + ":" + std::to_string(destinationPort);
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace woltest
