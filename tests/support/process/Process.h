// SPDX-License-Identifier: GPL-3.0-or-later
// Running the real WakeOnLAN binary (posix_spawn, never a shell) and catching
// what it sends on loopback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TemporaryFolder.h"

namespace woltest {

struct Result {
    int status = -1;  // exit status, or -1 if it did not exit normally
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string input;  // standard input
    // Environment changes: {"NAME", "value"} sets, {"NAME", nullopt} removes.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    bool dropNetRaw = false;                // run without CAP_NET_RAW (fork + exec)
    bool closeStdout = false;               // start it with standard output closed
    std::optional<std::string> stdoutPath;  // or open this file as its standard output
    // Files to mount over others ({file, over}) in a mount namespace of the
    // command's own (fork + exec; status 125 when that is not permitted).
    std::vector<std::pair<std::string, std::string>> bindMounts;
    // A folder whose files show in /etc over its own (a read-only overlay, in
    // the same mount namespace): for files /etc lacks, such as /etc/ethers.
    std::optional<std::string> etcOverlay;
    // Address space limit in bytes (RLIMIT_AS), as on a machine short of
    // memory (fork + exec).
    std::optional<unsigned long> memoryLimit;
    bool asNobody = false;  // run as user and group 65534 (fork + exec, as root)
    // The command to run instead of WAKEONLAN_PATH: a copy that user 65534 can reach.
    std::string program;
};

// Why a run with `bindMounts` or `etcOverlay` cannot be made here, such as in a chroot whose
// root is not a mount point (its mounts cannot be made private, and a bind mount would show
// outside); empty when it can. Every test that needs one skips with this reason.
std::string MountNamespaceUnavailable();

// Runs WAKEONLAN_PATH with `args` (argv[0] is added).
Result RunWakeOnLan(const std::vector<std::string>& args, const RunOptions& options = {});

// The command running, read line by line while it runs; standard input is
// empty. The destructor kills it if Finish was not called.
class RunningCommand {
  public:
    RunningCommand(const std::vector<std::string>& args, const RunOptions& options = {});
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    // The next line of standard output, without its line feed; false when
    // none came within `waitMs` or the output ended.
    bool ReadLine(std::string& line, int waitMs = 10000);
    // Waits for the end; `out` holds what ReadLine did not take.
    Result Finish();

  private:
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string pending_;
};

// A UDP socket on loopback, port chosen by the kernel.
class UdpListener {
  public:
    explicit UdpListener(bool ipv6 = false);
    ~UdpListener();
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;
    bool ok() const { return fd_ >= 0; }
    std::uint16_t port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    // Datagrams that arrive within `waitMs` of each other (the first within
    // `waitMs` too).
    std::vector<std::vector<std::uint8_t>> Receive(int waitMs = 300);
    // Waits for `count` datagrams (at most `limitMs` in all); returns those
    // that came.
    std::vector<std::vector<std::uint8_t>> ReceiveCount(std::size_t count, int limitMs = 20000);
    // The datagrams in the queue now, without waiting. Once a command that sends to loopback
    // has ended, everything it sent is there: what is not, it did not send.
    std::vector<std::vector<std::uint8_t>> Drain();

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// An AF_PACKET socket on lo for EtherType 0x0842 (needs CAP_NET_RAW).
class RawListener {
  public:
    RawListener();
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;
    bool ok() const { return fd_ >= 0; }
    int error() const { return error_; }
    std::vector<std::vector<std::uint8_t>> Receive(int waitMs = 300);

  private:
    int fd_ = -1;
    int error_ = 0;
};

// A copy of WAKEONLAN_PATH in a fresh folder that every user can enter, for a run as user
// 65534: the build folder may lie where that user cannot go (a checkout in /root).
// `unreachable()` says why that user still cannot run it; empty when it can.
class CopyForNobody {
  public:
    CopyForNobody();
    const std::string& path() const { return path_; }
    const std::string& unreachable() const { return unreachable_; }

  private:
    TemporaryFolder folder_;
    std::string path_;
    std::string unreachable_;
};

// A file in a fresh temporary folder, removed with the object.
class TempFile {
  public:
    TempFile(const std::string& contents, unsigned mode = 0600, const std::string& name = "file");
    const std::string& path() const { return path_; }
    const std::string& folder() const { return folderPath_; }

  private:
    TemporaryFolder folder_;
    std::string folderPath_ = folder_.path().string();
    std::string path_;
};

bool HaveIpv6Loopback();
bool HaveNetRaw();

// What tests of the command's runs share.
// The magic packet for `mac` (any accepted form), with `password` appended.
std::vector<std::uint8_t> Magic(const char* mac, std::vector<std::uint8_t> password = {});
std::size_t Lines(const std::string& text);
// Only printable ASCII and the final newline of each line.
bool Printable(const std::string& text);
// The status and both outputs, for a failed expectation.
std::string Describe(const Result& r);

}  // namespace woltest
