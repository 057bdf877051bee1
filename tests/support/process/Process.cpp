// SPDX-License-Identifier: GPL-3.0-or-later
#include "Process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "mac/Mac.h"
#include "wol/Packet.h"

// Runs the command under test in a child process and catches the Wake-on-LAN packets it sends on
// the loopback. Both ways of running it go through Spawn, which builds the arguments, environment
// and pipes: RunWakeOnLan feeds the input and gathers everything until the end, while
// RunningCommand lets a test read lines as the command works and must be finished or destroyed to
// reap it. The listeners have to exist before the command starts, since they see only what arrives
// after they are bound. The remaining helpers probe what this machine allows and prepare files or
// compare output.
extern char** environ;

namespace woltest {
namespace {

// How long one run may take before it is killed as hung. A sanitizer build runs the
// command's largest inputs (a million lines) some thirty times slower than a normal one.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kRunLimit = std::chrono::seconds(180);
#else
constexpr auto kRunLimit = std::chrono::seconds(30);
#endif

}  // namespace

namespace {

// The child's environment: this process's own, then the loopback configuration, then the test's
// changes, so a test that sets WAKEONLAN_CONFIG itself replaces the default added here.
std::vector<std::string> Environment(const RunOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // Whatever ran this test, the command only ever sees a loopback
    // configuration unless a test names its own.
    std::erase_if(env, [](const std::string& s) { return s.starts_with("WAKEONLAN_CONFIG="); });
    env.push_back("WAKEONLAN_CONFIG=" WOL_LOOPBACK_CONFIG);
    for (const auto& [name, value] : options.env) {
        // The "=" belongs to the prefix so that changing PATH leaves a variable such as PATH_EXTRA
        // alone. The old entry goes first, which keeps each changed name from appearing twice; a
        // name without a value is thereby just removed.
        std::string prefix = name + "=";
        std::erase_if(env, [&](const std::string& s) { return s.starts_with(prefix); });
        if (value)
            env.push_back(prefix + *value);
    }
    return env;
}

// Drops CAP_NET_RAW for good: from the bounding set (so exec cannot give it
// back to root), and from the current sets.
void DropNetRaw() {
    prctl(PR_CAPBSET_DROP, CAP_NET_RAW, 0, 0, 0);
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // Reads the current sets first so that every other capability is written back as it was.
    // Version 3 of this interface splits each set into two 32-bit words, hence the array of two.
    if (syscall(SYS_capget, &header, data) == 0) {
        for (auto& d : data) {
            d.effective &= ~(1u << CAP_NET_RAW);
            d.permitted &= ~(1u << CAP_NET_RAW);
            d.inheritable &= ~(1u << CAP_NET_RAW);
        }
        syscall(SYS_capset, &header, data);
    }
}

// A mount namespace of the calling process's own whose mounts show nowhere else; the errno of
// the step that failed, or 0.
int PrivateMounts() {
    if (unshare(CLONE_NEWNS) != 0) {
        return errno;
    }
    // A new mount namespace starts as a copy whose mounts may still pass changes on to the
    // original. Making the whole tree private, recursively, is what keeps later mounts from
    // showing outside.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return errno;
    }
    return 0;
}

// Starts WAKEONLAN_PATH with pipes for its standard streams (or what
// `options` says instead); returns its pid.
pid_t Spawn(const std::vector<std::string>& args, const RunOptions& options, int& inFd, int& outFd,
            int& errFd) {
    std::vector<std::string> argvStrings{options.program.empty() ? std::string(WAKEONLAN_PATH)
                                                                 : options.program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // These pointers lead into argvStrings, so that vector must not change or go away before the
    // exec. The same holds for envp and envStrings below.
    std::vector<char*> argv;
    for (auto& s : argvStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = Environment(options);
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the command; only the copies made as 0, 1
    // and 2 survive. If it inherited the writing end of its own stdin, it would never see end of
    // input.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe");
    pid_t pid = -1;
    const bool ownMounts = !options.bindMounts.empty() || options.etcOverlay;
    // These options need steps run inside the child before the exec, which the plain posix_spawn
    // call below has no place for, so they take the fork path.
    if (options.dropNetRaw || ownMounts || options.memoryLimit || options.asNobody) {
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            if (ownMounts) {
                // Private mounts, so nothing is seen outside this process.
                if (PrivateMounts() != 0) {
                    // Before the exec the child can report a failure only by its exit status: 125
                    // for mounts, 126 for the change of user, 127 for the exec. _exit skips the
                    // exit handlers and stdio buffers copied from the parent.
                    _exit(125);
                }
                if (options.etcOverlay) {
                    // In an overlay the leftmost lower layer wins: with "/tmp/x" this gives
                    // "lowerdir=/tmp/x:/etc", so files in /tmp/x hide those of the same name in
                    // /etc. Without an upper layer nothing can be written there.
                    const std::string layers = "lowerdir=" + *options.etcOverlay + ":/etc";
                    if (mount("overlay", "/etc", "overlay", MS_RDONLY, layers.c_str()) != 0) {
                        _exit(125);
                    }
                }
                // Comes after the overlay, which would otherwise cover any file bound beneath
                // /etc.
                for (const auto& [file, over] : options.bindMounts) {
                    if (mount(file.c_str(), over.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                        _exit(125);
                    }
                }
            }
            if (options.dropNetRaw) {
                DropNetRaw();
            }
            if (options.memoryLimit) {
                // Soft and hard limit are the same, and the limit on address space stays in force
                // across the exec.
                const rlimit limit{*options.memoryLimit, *options.memoryLimit};
                setrlimit(RLIMIT_AS, &limit);
            }
            // Must follow the mounts and capability changes, which need the privileges given up
            // here. Within it the order matters too: once setuid has succeeded, the process may no
            // longer change its groups.
            if (options.asNobody &&
                (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
                _exit(126);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    } else {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        if (options.closeStdout) {
            posix_spawn_file_actions_addclose(&actions, 1);
        } else if (options.stdoutPath) {
            // Opened without O_CREAT, so the path must already exist. As with a closed stdout, no
            // writer of the pipe is left then, and the parent reads end of file with no output.
            posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath->c_str(), O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        }
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // posix_spawn returns the error number itself instead of setting errno, hence
        // strerror(rc).
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(rc));
    }
    // The parent must let go of the child's ends: while it held a writing end of stdout or stderr,
    // reading them would never reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    inFd = in[1];
    outFd = out[0];
    errFd = err[0];
    return pid;
}

// Reaps the child and gives its exit status, or -1 when a signal ended it: exit(2) gives 2, a
// SIGKILL gives -1. A wait interrupted by a signal is taken up again.
int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Tries it in a forked child, so this process keeps its own mount namespace. The child's exit
// status carries the errno back, with 0 meaning success and giving an empty text.
std::string MountNamespaceUnavailable() {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(PrivateMounts());
    }
    const int error = pid < 0 ? errno : WaitFor(pid);
    if (error == 0) {
        return {};
    }
    if (error == EINVAL) {
        return "no private mount namespace: / is not a mount point here (a chroot?), so its "
               "mounts cannot be made private";
    }
    return std::string("no private mount namespace: ") + std::strerror(error);
}

// Feeds stdin and drains stdout and stderr in one poll loop. Doing one after the other could lock
// up, with the command blocked on a full output pipe while this side waits on its input.
Result RunWakeOnLan(const std::vector<std::string>& args, const RunOptions& options) {
    int in[2], out[2], err[2];
    const pid_t pid = Spawn(args, options, in[1], out[0], err[0]);

    Result result;
    std::size_t written = 0;
    int inFd = in[1];
    if (options.input.empty()) {
        close(inFd);
        inFd = -1;
    } else {
        // A blocking write of more than the pipe has room for would stop this loop from reading
        // the output meanwhile.
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int openFds = 2;
    while (openFds > 0 || inFd >= 0) {
        // Streams already closed are -1 here; poll skips negative descriptors and leaves their
        // revents 0.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        // Out of time: the killed run comes back with status -1 and whatever output had been read
        // so far.
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 3, left) < 0 && errno != EINTR)
            break;
        for (int k = 0; k < 2; ++k) {
            // POLLHUP counts as well, because a pipe whose writer has gone may report only that;
            // the read then returns 0 and the stream is closed.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[k].fd);
                (k == 0 ? out[0] : err[0]) = -1;
                --openFds;
            }
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // May take only part: of 100000 bytes, a pipe with room for 65536 takes that many, and
            // the next round goes on from there with the other 34464.
            ssize_t n = write(inFd, options.input.data() + written, options.input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            // Any other error counts the input as done, so the pipe is closed below and the loop
            // can end.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                written = options.input.size();
            if (written >= options.input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    if (out[0] >= 0)
        close(out[0]);
    if (err[0] >= 0)
        close(err[0]);
    if (inFd >= 0)
        close(inFd);
    result.status = WaitFor(pid);
    return result;
}

// Closes stdin at once, so the command finds end of input there; options.input is not used.
RunningCommand::RunningCommand(const std::vector<std::string>& args, const RunOptions& options) {
    int in = -1;
    pid_ = Spawn(args, options, in, out_, err_);
    close(in);
}

// Finish sets pid_ to -1, so a command already finished is not killed again. Otherwise the kill
// comes first, as Finish waits for the command to end.
RunningCommand::~RunningCommand() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Finish();
    }
}

// Gives the next line of stdout without its line feed. waitMs bounds the whole call, not each
// read. On false, an unfinished line stays in pending_ for a later call or for Finish.
bool RunningCommand::ReadLine(std::string& line, int waitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            // With "a\nb" pending, the line is "a" and "b" stays for the next call; one read can
            // bring several lines.
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        pollfd ready{out_, POLLIN, 0};
        if (out_ < 0 || left <= 0 || poll(&ready, 1, left) <= 0) {
            return false;
        }
        char buffer[4096];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

// Reads both streams to their end and reaps the command. The result's stdout starts with what
// ReadLine had received but not handed out; lines already returned are not repeated.
Result RunningCommand::Finish() {
    Result result;
    result.out = pending_;
    pending_.clear();
    for (int* fd : {&out_, &err_}) {
        if (*fd < 0) {
            continue;
        }
        char buffer[65536];
        ssize_t n;
        while ((n = read(*fd, buffer, sizeof buffer)) > 0) {
            (fd == &out_ ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
        }
        close(*fd);
        *fd = -1;
    }
    result.status = WaitFor(pid_);
    pid_ = -1;
    return result;
}

UdpListener::UdpListener(bool ipv6) {
    fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    int size = 32 << 20;  // room for every packet of a test, even with GSO bursts
    // The FORCE variant may exceed the system's limit on buffer sizes but needs privileges;
    // without them the ordinary option gets as much as that limit allows.
    if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_storage storage{};
    socklen_t length;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    }
    // The port was left 0, so bind picks a free one and getsockname tells which. On failure fd_ is
    // -1 and no port is set.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

UdpListener::~UdpListener() {
    if (fd_ >= 0)
        close(fd_);
}

// waitMs starts anew after each packet, so this ends at the first silence that long. With 200,
// packets at 0, 150 and 300 ms are all taken, and it returns at about 500 ms.
static std::vector<std::vector<std::uint8_t>> ReceiveAll(int fd, int waitMs) {
    std::vector<std::vector<std::uint8_t>> packets;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0)
            break;
        // Larger than any UDP payload, so nothing is cut off. An empty datagram is kept as an
        // empty packet.
        std::vector<std::uint8_t> buffer(65536);
        ssize_t n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0)
            break;
        buffer.resize(static_cast<std::size_t>(n));
        packets.push_back(std::move(buffer));
    }
    return packets;
}

std::vector<std::vector<std::uint8_t>> UdpListener::Receive(int waitMs) {
    return ReceiveAll(fd_, waitMs);
}

std::vector<std::vector<std::uint8_t>> UdpListener::Drain() {
    return ReceiveAll(fd_, 0);
}

// Returns as soon as `count` packets are there, or with fewer once limitMs has passed; unlike
// Receive, the limit covers the whole wait.
std::vector<std::vector<std::uint8_t>> UdpListener::ReceiveCount(std::size_t count, int limitMs) {
    std::vector<std::vector<std::uint8_t>> packets;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (packets.size() < count) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            break;
        }
        std::vector<std::uint8_t> buffer(65536);
        ssize_t n = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0) {
            break;
        }
        buffer.resize(static_cast<std::size_t>(n));
        packets.push_back(std::move(buffer));
    }
    return packets;
}

RawListener::RawListener() {
    // 0x0842 is the Wake-on-LAN EtherType, given in network byte order as packet sockets expect.
    // SOCK_RAW delivers each frame with its Ethernet header.
    fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(0x0842));
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(0x0842);
    // Ties the socket to lo; without an interface it would take such frames from every one.
    link.sll_ifindex = static_cast<int>(if_nametoindex("lo"));
    if (bind(fd_, reinterpret_cast<sockaddr*>(&link), sizeof link) != 0) {
        error_ = errno;
        close(fd_);
        fd_ = -1;
    }
}

RawListener::~RawListener() {
    if (fd_ >= 0)
        close(fd_);
}

std::vector<std::vector<std::uint8_t>> RawListener::Receive(int waitMs) {
    return ReceiveAll(fd_, waitMs);
}

CopyForNobody::CopyForNobody() : path_((folder_ / "WakeOnLAN").string()) {
    std::error_code error;
    std::filesystem::copy_file(WAKEONLAN_PATH, path_, error);
    if (error) {
        unreachable_ = "cannot copy " WAKEONLAN_PATH ": " + error.message();
        return;
    }
    // mkdtemp makes the folder with mode 0700, which would keep the other user out.
    chmod(folder_.path().c_str(), 0755);
    chmod(path_.c_str(), 0755);
    // Every folder above must let that user pass, which only that user can tell.
    const pid_t pid = fork();
    if (pid == 0) {
        // Groups go before the user, as in Spawn. A test without the privilege to switch fails
        // here too, and unreachable_ is set.
        _exit(setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 &&
                      access(path_.c_str(), X_OK) == 0
                  ? 0
                  : 1);
    }
    if (pid < 0 || WaitFor(pid) != 0) {
        unreachable_ =
            "user 65534 cannot run " + path_ + " (is every folder above it open to all?)";
    }
}

TempFile::TempFile(const std::string& contents, unsigned mode, const std::string& name)
    : path_(folderPath_ + "/" + name) {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("open");
    if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
        throw std::runtime_error("write");
    // The umask trims the mode given to open but not this one: with umask 022, 0666 stays 0666.
    // Coming after the write, it also allows modes without write permission.
    fchmod(fd, mode);
    close(fd);
}

bool HaveIpv6Loopback() {
    int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    // Creating the socket can succeed where ::1 is not configured; binding to it shows that the
    // address exists.
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

bool HaveNetRaw() {
    // Protocol 0 receives no frames; opening the socket only tests the permission.
    int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::vector<std::uint8_t> Magic(const char* mac, std::vector<std::uint8_t> password) {
    // `mac` must be a valid address, because the parsed result is dereferenced unchecked. The
    // password bytes, if any, follow the packet.
    std::vector<std::uint8_t> packet = wol::MagicPacket(*mac::ParseMac(mac));
    packet.insert(packet.end(), password.begin(), password.end());
    return packet;
}

// Counts line feeds, so a last line without one is left out: "a\nb" gives 1.
std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool Printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char ch) {
        // Without the cast, bytes from 0x80 up could be negative. Tabs, carriage returns and
        // escapes fail the test too; an empty text passes.
        const auto c = static_cast<unsigned char>(ch);
        return c == '\n' || (c >= 0x20 && c < 0x7f);
    });
}

std::string Describe(const Result& r) {
    return "status " + std::to_string(r.status) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

}  // namespace woltest
