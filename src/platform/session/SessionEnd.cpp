// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};

// The state a signal handler and an exit hook can reach: nothing else is safe there.
int gSignalPipe[2] = {-1, -1};
SessionEnd* gWatcher = nullptr;
bool gExitHookInstalled = false;
QtMessageHandler gFormerMessageHandler = nullptr;
struct sigaction gFormerActions[kEndingSignals.size()];
bool gInstalled[kEndingSignals.size()] = {};

// The whole of what runs inside the signal handler: the hand-over to the event loop.
void HandOver(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &number, 1);
    errno = savedErrno;
}

// What the platform plugins say just before they end the process over a lost display.
bool SaysDisplayIsLost(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void WatchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A fatal message would end the process in the former handler: the save comes first then.
    const bool displayLost = gWatcher != nullptr && SaysDisplayIsLost(message);
    if (displayLost && type == QtFatalMsg) {
        gWatcher->displayLost();
    }
    if (gFormerMessageHandler != nullptr) {
        gFormerMessageHandler(type, context, message);
    }
    if (displayLost) {
        gWatcher->displayLost();
    }
}

}  // namespace

void SaveAtExit() {
    if (gWatcher != nullptr && !gWatcher->finished_) {
        gWatcher->finished_ = true;
        gWatcher->handlers_.saveNow();
    }
}

class SessionEnd::Notifier {
  public:
    explicit Notifier(SessionEnd* owner)
        : socket_(gSignalPipe[0], QSocketNotifier::Read),
          commit_(QObject::connect(
              qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
              [owner](QSessionManager&) { owner->saveForSession(); }, Qt::DirectConnection)) {
        QObject::connect(&socket_, &QSocketNotifier::activated, &socket_,
                         [owner] { owner->signalArrived(); });
    }
    ~Notifier() { QObject::disconnect(commit_); }

  private:
    QSocketNotifier socket_;
    QMetaObject::Connection commit_;
};

SessionEnd::SessionEnd(Handlers handlers) : handlers_(std::move(handlers)) {}

std::unique_ptr<SessionEnd> SessionEnd::Watch(Handlers handlers) {
    if (gWatcher != nullptr) {
        return nullptr;
    }
    if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return nullptr;
    }
    std::unique_ptr<SessionEnd> watcher(new SessionEnd(std::move(handlers)));
    watcher->notifier_ = std::make_unique<Notifier>(watcher.get());
    gWatcher = watcher.get();
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = HandOver;
        sigemptyset(&action.sa_mask);
        // Calls in progress go on: a save under way is not cut short by a second signal.
        action.sa_flags = SA_RESTART;
        gInstalled[i] = ::sigaction(kEndingSignals[i], nullptr, &gFormerActions[i]) == 0 &&
                        gFormerActions[i].sa_handler != SIG_IGN &&
                        ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
    gFormerMessageHandler = qInstallMessageHandler(WatchMessages);
    if (!gExitHookInstalled) {
        gExitHookInstalled = std::atexit(SaveAtExit) == 0;
    }
    return watcher;
}

SessionEnd::~SessionEnd() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (gInstalled[i]) {
            ::sigaction(kEndingSignals[i], &gFormerActions[i], nullptr);
            gInstalled[i] = false;
        }
    }
    qInstallMessageHandler(gFormerMessageHandler);
    gFormerMessageHandler = nullptr;
    notifier_.reset();
    // Signals that came after the last look at the pipe belong to this run only.
    unsigned char drained[16];
    while (::read(gSignalPipe[0], drained, sizeof drained) > 0) {
    }
    gWatcher = nullptr;
}

void SessionEnd::signalArrived() {
    unsigned char numbers[16];
    bool any = false;
    while (::read(gSignalPipe[0], numbers, sizeof numbers) > 0) {
        any = true;
    }
    // The first ends the run; the ones after it find it ending already.
    if (any && !signalled_) {
        signalled_ = true;
        if (handlers_.ended) {
            handlers_.ended();
        }
    }
}

void SessionEnd::saveForSession() {
    if (!finished_ && handlers_.saveNow) {
        handlers_.saveNow();
    }
}

void SessionEnd::displayLost() {
    if (finished_) {
        return;
    }
    finished_ = true;
    const int status = handlers_.saveNow ? handlers_.saveNow() : 1;
    // The plugin would end the process right after this with a status of its own; the status of
    // the save tells more. The list is on disk by now, so the process ends at once: running the
    // toolkit's global destructors with its display connection and threads half gone can hang.
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace platform
