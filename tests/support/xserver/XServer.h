// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes for the tests that need a real X server, and Xvfb on a display of its own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace session {

using namespace std::chrono_literals;

// Long enough for any machine; an end that takes longer is a hang.
constexpr auto kMostWait = 30s;

// The environment of this process with some variables replaced, and some left out.
class Environment {
  public:
    explicit Environment(const std::map<std::string, std::string>& replaced) {
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (!replaced.contains(entry.substr(0, entry.find('=')))) {
                entries_.push_back(entry);
            }
        }
        for (const auto& [name, value] : replaced) {
            entries_.push_back(name + "=" + value);
        }
        for (std::string& entry : entries_) {
            pointers_.push_back(entry.data());
        }
        pointers_.push_back(nullptr);
    }
    // Leaves the variable out.
    Environment& without(const std::string& name) {
        std::erase_if(entries_, [&](const std::string& entry) {
            return entry.substr(0, entry.find('=')) == name;
        });
        pointers_.clear();
        for (std::string& entry : entries_) {
            pointers_.push_back(entry.data());
        }
        pointers_.push_back(nullptr);
        return *this;
    }
    char** get() { return pointers_.data(); }

  private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// A child process with pipes to its standard input and output.
class Child {
  public:
    Child(const std::vector<std::string>& command, char** environment, int extraFd = -1) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (extraFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
        }
        std::vector<char*> argv;
        for (const std::string& argument : command) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environment) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        toChild_ = input[1];
        fromChild_ = output[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(toChild_);
        ::close(fromChild_);
    }

    pid_t pid() const { return pid_; }
    // One line of its output, without the line feed; empty at its end.
    std::string line() {
        std::string text;
        char c;
        while (::read(fromChild_, &c, 1) == 1 && c != '\n') {
            text += c;
        }
        return text;
    }
    std::string rest() {
        std::string text;
        char buffer[256];
        ssize_t got;
        while ((got = ::read(fromChild_, buffer, sizeof buffer)) > 0) {
            text.append(buffer, std::size_t(got));
        }
        return text;
    }
    void say(const std::string& text) {
        [[maybe_unused]] const ssize_t written = ::write(toChild_, text.data(), text.size());
    }
    // The exit status once it has ended, none when it does not end in time or is killed. The
    // wait is on a process file descriptor, so it wakes at the child's end, not on a timer.
    std::optional<int> wait() {
        const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (process < 0) {
            return std::nullopt;
        }
        pollfd ended{process, POLLIN, 0};
        const int ready = ::poll(&ended, 1, int(std::chrono::milliseconds(kMostWait).count()));
        ::close(process);
        int status = 0;
        if (ready != 1 || ::waitpid(pid_, &status, 0) != pid_) {
            return std::nullopt;  // the destructor kills it
        }
        pid_ = -1;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }
    // Whether a line of its output that holds `part` comes within `most`.
    bool saysWithin(const std::string& part, std::chrono::milliseconds most) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        std::string text;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{fromChild_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) != 1) {
                return false;
            }
            char c;
            if (::read(fromChild_, &c, 1) != 1) {
                return false;
            }
            if (c != '\n') {
                text += c;
            } else if (text.find(part) != std::string::npos) {
                return true;
            } else {
                text.clear();
            }
        }
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// Xvfb on a display number it picks itself, with one screen of the size given (width x height x
// depth).
class XServer {
  public:
    explicit XServer(const std::string& screen = "1024x768x24") {
        // Xvfb gives up, instead of taking the next number, when a display's socket is held
        // by a server whose lock file it cannot see (one in a mount namespace of its own):
        // a new one picks again.
        for (int attempt = 0; attempt < 5 && name_.empty(); ++attempt) {
            start(screen);
        }
        if (name_.empty()) {
            throw std::runtime_error("Xvfb did not start");
        }
    }
    const std::string& display() const { return name_; }
    // The display goes away, as when the X server ends under its clients.
    void stop() {
        ::kill(server_->pid(), SIGTERM);
        server_->wait();
    }

  private:
    void start(const std::string& screen) {
        int display[2];
        if (::pipe2(display, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        Environment environment({});
        server_.emplace(std::vector<std::string>{XVFB_PATH, "-displayfd", "3", "-nolisten", "tcp",
                                                 "-screen", "0", screen},
                        environment.get(), display[1]);
        ::close(display[1]);
        std::string number;
        char c;
        while (::read(display[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(display[0]);
        if (number.empty()) {
            server_->wait();
            server_.reset();
            return;
        }
        name_ = ":" + number;
    }

    std::optional<Child> server_;
    std::string name_;
};

}  // namespace session
