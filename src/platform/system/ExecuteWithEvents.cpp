// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <memory>

#include "Spawn.h"
#include "platform/Execute.h"

namespace platform {

namespace {

// How often a child is looked at where the kernel gives no process descriptor.
constexpr int kLookAgainMs = 50;

// Whether the child has ended; its exit status in `status` if so.
bool Reaped(pid_t pid, int& status) {
    int waitStatus = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(pid, &waitStatus, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        return false;
    }
    status = got == pid ? ExitStatusOf(waitStatus) : -1;
    return true;
}

// A command left running is reaped whenever it ends, should the run go on after all (a quit that
// the user called off): no zombie is left for the rest of the run.
void ReapWhenEnded(pid_t pid, int process) {
    if (process < 0) {
        return;  // where the kernel has no descriptor, the system reaps it once the program ends
    }
    auto* reaper =
        new QSocketNotifier(process, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(reaper, &QSocketNotifier::activated, reaper, [reaper, pid, process] {
        int status = 0;
        if (Reaped(pid, status)) {
            reaper->setEnabled(false);
            ::close(process);
            reaper->deleteLater();
        }
    });
}

}  // namespace

int ExecuteWhileHandlingEvents(const std::vector<std::string>& arguments,
                               const CommandSearch& search,
                               const std::function<bool()>& stopWaiting) {
    const pid_t pid = SpawnCommand(arguments, search);
    if (pid < 0) {
        return -1;
    }
    // The end of the child is an event like any other: the wait below wakes for it, for a
    // signal's byte on the self-pipe, a D-Bus call or a timer, and never polls.
    const int process = OpenProcessDescriptor(pid);
    std::unique_ptr<QSocketNotifier> ended;
    std::unique_ptr<QTimer> lookAgain;
    if (process >= 0) {
        ended = std::make_unique<QSocketNotifier>(process, QSocketNotifier::Read);
    } else {
        lookAgain = std::make_unique<QTimer>();
        lookAgain->start(kLookAgainMs);
    }
    int status = -1;
    while (!Reaped(pid, status)) {
        if (stopWaiting && stopWaiting()) {
            status = kCommandLeftRunning;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ended.reset();
    lookAgain.reset();
    if (status == kCommandLeftRunning) {
        ReapWhenEnded(pid, process);
    } else if (process >= 0) {
        ::close(process);
    }
    return status;
}

}  // namespace platform
