// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "devices/ListDisplay.h"
#include "platform/Execute.h"
#include "ui/Objects.h"

namespace platform {
class Catalog;
}

// The program's wakes, one at a time: the selected device's and those that the tray and the
// scripting port order. While the command runs the main window is asleep, but the program's
// events are handled, so that a command that hangs holds back neither a signal's save nor the
// scripting port. When the user asked for it in the settings window, the device is then
// watched in the background and a desktop notification tells whether it came up.
class Waking {
  public:
    // How long a woken device is watched.
    static constexpr int kWatchSeconds = 120;

    Waking(const Objects& objects, const platform::CommandSearch& commands,
           const platform::Catalog* catalog)
        : objects_(objects), commands_(commands), catalog_(catalog) {}

    // Runs the wake command with the entry's wake argument and returns at its end, or as soon
    // as the run is ending, the command left to finish on its own. An entry with nothing to
    // wake, or a wake while another runs, does nothing.
    void wake(std::string_view entry);
    bool busy() const { return busy_; }

    // The name of an entry as the list shows it.
    std::string shownName(std::string_view entry);

  private:
    void watch(const std::string& name, const std::string& mac, long long wokenAtMs);

    const Objects& objects_;
    const platform::CommandSearch& commands_;
    const platform::Catalog* catalog_;
    DisplayBuffer displayBuffer_;
    bool busy_ = false;
};
