// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/RelayRuns.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "mac/Mac.h"
#include "wol/ExitStatus.h"
#include "wol/Output.h"
#include "wol/ShellQuote.h"
#include "wol/Text.h"

extern char** environ;

namespace wol {
namespace {

// A child with its output and error output read from pipes.
struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    RelayResult result;
};

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Starts `args` from PATH with `input` as its standard input (closed here).
Child Start(const std::vector<std::string>& args, int input) {
    Child child;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        child.result.startError = errno;
        CloseFd(out[0]);
        CloseFd(out[1]);
        CloseFd(input);
        return child;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // This process ignores SIGPIPE; ssh gets the usual disposition back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int error =
        posix_spawnp(&child.pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    CloseFd(input);
    if (error != 0) {
        child.result.startError = error;
        close(out[0]);
        close(err[0]);
        child.pid = -1;
        return child;
    }
    child.result.started = true;
    child.out = out[0];
    child.err = err[0];
    fcntl(child.out, F_SETFL, O_NONBLOCK);
    fcntl(child.err, F_SETFL, O_NONBLOCK);
    return child;
}

// Reads what is there; closes the descriptor at its end.
void ReadSome(int& fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            const std::size_t room =
                into.size() < kMaxRelayOutputBytes ? kMaxRelayOutputBytes - into.size() : 0;
            into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        CloseFd(fd);
        return;
    }
}

void Finish(Child& child, int status) {
    if (WIFSIGNALED(status)) {
        child.result.signalled = true;
        child.result.status = WTERMSIG(status);
    } else {
        child.result.status = WEXITSTATUS(status);
    }
    child.pid = -1;
}

// True when the child has ended: what it wrote is all in the pipes then, and
// is read to their end now, even if a process it left behind holds them open.
bool Ended(Child& child) {
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) != child.pid) {
        return false;
    }
    for (int* fd : {&child.out, &child.err}) {
        if (*fd >= 0) {
            ReadSome(*fd, fd == &child.out ? child.result.out : child.result.err);
            CloseFd(*fd);
        }
    }
    Finish(child, status);
    return true;
}

// Waits for the output of every child in `children` until one has
// finished; returns its index.
std::size_t WaitForOne(std::vector<Child*>& children) {
    for (;;) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            Child& child = *children[i];
            if (child.out < 0 && child.err < 0) {
                int status = 0;
                while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
                }
                Finish(child, status);
                return i;
            }
            if (Ended(child)) {
                return i;
            }
        }
        std::vector<pollfd> fds;
        for (Child* child : children) {
            for (const int fd : {child->out, child->err}) {
                if (fd >= 0) {
                    fds.push_back(pollfd{fd, POLLIN, 0});
                }
            }
        }
        // Output ends wake the poll at once; the timeout only bounds the
        // look for a child that ended with its pipes still held elsewhere.
        poll(fds.data(), fds.size(), 100);
        for (Child* child : children) {
            if (child->out >= 0) {
                ReadSome(child->out, child->result.out);
            }
            if (child->err >= 0) {
                ReadSome(child->err, child->result.err);
            }
        }
    }
}

int OpenNull() {
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// A pipe that holds `text` for the child to read, its write end closed.
int InputHolding(const std::string& text) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return OpenNull();
    }
    // A password line is far below the pipe's capacity.
    const ssize_t written = write(fds[1], text.data(), text.size());
    close(fds[1]);
    if (written != static_cast<ssize_t>(text.size())) {
        close(fds[0]);
        return OpenNull();
    }
    return fds[0];
}

std::vector<std::string> TargetOptions(const RelayTarget& target) {
    std::vector<std::string> args;
    if (!target.user.empty()) {
        args.emplace_back("-l");
        args.push_back(target.user);
    }
    if (target.port) {
        args.emplace_back("-p");
        args.push_back(std::to_string(*target.port));
    }
    return args;
}

// Asks `ssh -G` whether the user's configuration sets StrictHostKeyChecking
// for this target. When ssh cannot tell, the check is asked for.
bool WantsStrict(const RelayTarget& target) {
    std::vector<std::string> args = {"ssh", "-G"};
    for (std::string& arg : TargetOptions(target)) {
        args.push_back(std::move(arg));
    }
    args.emplace_back("--");
    args.push_back(target.host);
    Child child = Start(args, OpenNull());
    if (!child.result.started) {
        return true;
    }
    std::vector<Child*> one = {&child};
    WaitForOne(one);
    if (child.result.signalled || child.result.status != 0) {
        return true;
    }
    return LeavesHostKeyCheckingUnset(child.result.out);
}

// The lines of a text, without their line feeds or carriage returns.
std::vector<std::string_view> TextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::string_view LastLine(std::string_view text) {
    std::string_view last;
    for (const std::string_view line : TextLines(text)) {
        if (!mac::TrimBlanks(line).empty()) {
            last = line;
        }
    }
    return last;
}

}  // namespace

std::vector<std::string> SshArguments(const RelayRun& run, unsigned connectTimeout, bool strict) {
    std::vector<std::string> args = {
        "ssh",
        "-T",  // no terminal
        "-x",  // no X11 forwarding
        "-a",  // no agent forwarding
        "-o",  "BatchMode=yes",         "-o", "ClearAllForwardings=yes",
        "-o",  "PermitLocalCommand=no", "-o", "ConnectTimeout=" + std::to_string(connectTimeout)};
    if (strict) {
        args.emplace_back("-o");
        args.emplace_back("StrictHostKeyChecking=yes");
    }
    for (std::string& arg : TargetOptions(run.target)) {
        args.push_back(std::move(arg));
    }
    args.emplace_back("--");
    args.push_back(run.target.host);
    args.push_back(ShellCommandLine(run.command));
    return args;
}

bool LeavesHostKeyCheckingUnset(std::string_view sshConfig) {
    for (const std::string_view line : TextLines(sshConfig)) {
        constexpr std::string_view kKey = "stricthostkeychecking ";
        if (line.starts_with(kKey)) {
            return mac::TrimBlanks(line.substr(kKey.size())) == "ask";
        }
    }
    return true;
}

std::string PasswordLine(const Password& password) {
    std::string text;
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < password.size; ++i) {
        const unsigned byte = password.bytes[i];
        if (password.size == 4) {
            text += (i ? "." : "") + std::to_string(byte);
        } else {
            text += i ? ":" : "";
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
    }
    return text + "\n";
}

void ReportRelayResult(const RelayRun& run, const RelayResult& result, Reporter& reporter) {
    const std::string relay = "relay " + Escape(run.target.text) + ": ";
    if (!result.started) {
        reporter.problem(kExitSendFailed,
                         relay + "cannot run ssh: " + ErrorText(result.startError));
        return;
    }
    if (result.signalled) {
        reporter.problem(kExitSendFailed,
                         relay + "ssh ended by signal " + std::to_string(result.status));
        return;
    }
    // 255 is ssh's own failure: no connection, a host key or a key refused.
    if (result.status == 255) {
        const std::string_view reason = LastLine(result.err);
        reporter.problem(kExitSendFailed,
                         relay + (reason.empty() ? std::string("ssh failed (exit status 255)")
                                                 : Escape(reason)));
        return;
    }
    // What the relay's command printed, each line marked as the relay's.
    Writer& out = reporter.out();
    for (const std::string_view line : TextLines(result.out)) {
        out << relay << Escape(line) << '\n';
    }
    if (result.status == 126 || result.status == 127) {
        const std::string_view reason = LastLine(result.err);
        reporter.problem(kExitSendFailed, relay + "cannot run " + Quote(run.command.front()) +
                                              " there" +
                                              (reason.empty() ? "" : ": " + Escape(reason)));
        return;
    }
    for (std::string_view line : TextLines(result.err)) {
        constexpr std::string_view kOwn = "WakeOnLAN: ";
        if (line.starts_with(kOwn)) {
            line.remove_prefix(kOwn.size());
        }
        if (!mac::TrimBlanks(line).empty()) {
            reporter.tell(relay + Escape(line));
        }
    }
    reporter.raise(result.status);
}

void RunRelays(const RelayPlan& plan, std::span<const std::optional<Password>> passwords,
               bool dryRun, bool verbose, Reporter& reporter) {
    std::map<std::string, bool> strictOf;  // one `ssh -G` for each relay
    const auto strict = [&strictOf](const RelayTarget& target) {
        const auto [at, added] = strictOf.emplace(target.text, true);
        if (added) {
            at->second = WantsStrict(target);
        }
        return at->second;
    };
    std::vector<Child> children(plan.runs.size());
    std::vector<bool> skipped(plan.runs.size(), false);
    std::vector<Child*> running;
    std::size_t next = 0;
    for (;;) {
        while (next < plan.runs.size() && running.size() < kMaxParallelRelays) {
            const RelayRun& run = plan.runs[next];
            const std::vector<std::string> args =
                SshArguments(run, plan.connectTimeout, strict(run.target));
            const std::optional<Password>* password =
                run.password != 0 ? &passwords[run.password - 1] : nullptr;
            if (dryRun || verbose) {
                reporter.out() << (dryRun ? "would run: " : "running: ") << ShellCommandLine(args)
                               << (password ? " (SecureOn password ****** on its standard input)"
                                            : "")
                               << '\n';
            }
            if (dryRun) {
                skipped[next++] = true;
                continue;
            }
            if (password && !password->has_value()) {
                skipped[next++] = true;  // its file's problem is told already
                continue;
            }
            const int input = password ? InputHolding(PasswordLine(**password)) : OpenNull();
            children[next] = Start(args, input);
            if (children[next].result.started) {
                running.push_back(&children[next]);
            }
            ++next;
        }
        if (running.empty()) {
            break;
        }
        const std::size_t done = WaitForOne(running);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(done));
    }
    for (std::size_t i = 0; i < plan.runs.size(); ++i) {
        if (!skipped[i]) {
            ReportRelayResult(plan.runs[i], children[i].result, reporter);
        }
    }
}

}  // namespace wol
