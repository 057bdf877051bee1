// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace platform {

// Watches for the ways a run can be ended from outside and hands each to the event loop or to a
// save that needs no display:
// - SIGTERM, SIGHUP and SIGINT (log-out, shutdown, a closed terminal, Ctrl+C): the signal handler
//   only writes the signal's number to a pipe that the event loop watches; `ended` then runs
//   from the loop, once for the first of them. A signal that was ignored when the program
//   started (nohup) stays ignored.
// - The session manager asking programs to save their data at log-out: `saveNow` runs at once.
// - The display connection breaking (Qt then ends the process): `saveNow` runs before that
//   happens, with no widget to be touched, and the process ends with the status it returns.
//   Should the process end any other way while watched, `saveNow` runs at exit.
// One watcher at a time; the signals' former handling is put back when it goes.
class SessionEnd {
  public:
    struct Handlers {
        std::function<void()> ended;
        std::function<int()> saveNow;  // returns the exit status for a process that is ending
    };
    // Needs the Qt application to exist.
    static std::unique_ptr<SessionEnd> Watch(Handlers handlers);
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // The run is over and needs no saving at exit any more.
    void finished() { finished_ = true; }

    // What the watcher does when the display is gone; for the message handler.
    void displayLost();

  private:
    class Notifier;
    explicit SessionEnd(Handlers handlers);
    void signalArrived();
    void saveForSession();

    Handlers handlers_;
    std::unique_ptr<Notifier> notifier_;
    bool signalled_ = false;
    bool finished_ = false;
    friend void SaveAtExit();
};

}  // namespace platform
