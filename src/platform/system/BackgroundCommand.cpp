// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>

#include "Spawn.h"
#include "platform/Execute.h"

namespace platform {

namespace {

// Enough of standard error for its first line; the rest is read and dropped.
constexpr std::size_t kKeptErrorBytes = 4096;
constexpr int kLookAgainMs = 50;

// One command in the background, alive until it has ended and told so. It is a child of the
// application object, so a command still running when the application goes is ended with it.
class BackgroundCommand : public QObject {
  public:
    BackgroundCommand(pid_t pid, int errors, std::function<void(const BackgroundEnd&)> ended)
        : QObject(QCoreApplication::instance()),
          pid_(pid),
          errors_(errors),
          started_(std::chrono::steady_clock::now()),
          ended_(std::move(ended)) {
        process_ = OpenProcessDescriptor(pid);
        if (process_ >= 0) {
            auto* notifier = new QSocketNotifier(process_, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this] { look(); });
            watchEnd_ = notifier;
        } else {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { look(); });
            timer->start(kLookAgainMs);
            watchEnd_ = timer;
        }
        reader_ = new QSocketNotifier(errors_, QSocketNotifier::Read, this);
        connect(reader_, &QSocketNotifier::activated, this, [this] {
            if (!readErrors()) {
                reader_->setEnabled(false);
            }
        });
    }

    ~BackgroundCommand() override {
        if (pid_ > 0) {
            // Nobody is left to hear how it ends.
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        closeAll();
    }

  private:
    // Reads what standard error holds now; false at its end.
    bool readErrors() {
        char buffer[1024];
        while (true) {
            const ssize_t got = ::read(errors_, buffer, sizeof buffer);
            if (got > 0) {
                const std::size_t room =
                    kKeptErrorBytes - std::min(kKeptErrorBytes, errorText_.size());
                errorText_.append(buffer, std::min(room, std::size_t(got)));
                continue;
            }
            return got < 0 && (errno == EAGAIN || errno == EINTR);
        }
    }

    void look() {
        int waitStatus = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid_, &waitStatus, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == 0) {
            return;
        }
        BackgroundEnd end;
        end.started = true;
        end.status = got == pid_ ? ExitStatusOf(waitStatus) : -1;
        pid_ = -1;
        // What it wrote before it ended is in the pipe still.
        readErrors();
        end.firstErrorLine = errorText_.substr(0, errorText_.find('\n'));
        end.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started_);
        closeAll();
        const auto ended = std::move(ended_);
        deleteLater();
        if (ended) {
            ended(end);
        }
    }

    void closeAll() {
        // The watchers go before their descriptors, which may be another file's soon.
        delete watchEnd_;
        watchEnd_ = nullptr;
        delete reader_;
        reader_ = nullptr;
        for (int* fd : {&process_, &errors_}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    pid_t pid_;
    int errors_;
    int process_ = -1;
    QObject* watchEnd_ = nullptr;
    QSocketNotifier* reader_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    std::string errorText_;
    std::function<void(const BackgroundEnd&)> ended_;
};

}  // namespace

void RunInBackground(const std::vector<std::string>& arguments, const CommandSearch& search,
                     std::function<void(const BackgroundEnd&)> ended) {
    int pipe[2] = {-1, -1};
    pid_t pid = -1;
    // Only the program's end of the pipe is non-blocking: the command writes as it would to
    // a terminal.
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        if (::fcntl(pipe[0], F_SETFL, O_NONBLOCK) == 0) {
            pid = SpawnCommand(arguments, search, pipe[1]);
        }
        ::close(pipe[1]);
    }
    if (pid < 0) {
        if (pipe[0] >= 0) {
            ::close(pipe[0]);
        }
        // Told from the event loop, as every other end.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [ended = std::move(ended)] { ended(BackgroundEnd{}); });
        return;
    }
    new BackgroundCommand(pid, pipe[0], std::move(ended));
}

}  // namespace platform
