// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/WakeHook.h"

#include "devices/DeviceEntry.h"
#include "platform/ListView.h"

namespace {
constexpr const char* kWakeCommand = "WakeOnLAN";
}

// The action code is ignored: whatever action led here, the selected entry is used.
long WakeHook(const Objects& o, const platform::CommandSearch& commands, long) {
    const long position = o.DeviceListView->active();
    if (position < 0) {
        return 0;
    }
    const std::optional<std::string> mac = WakeArgumentFor(o.DeviceListView->entry(position));
    if (!mac) {
        return 0;
    }
    std::vector<std::string> command{kWakeCommand};
    // An empty text is left out altogether, since pushing it would hand the command an empty
    // argument instead of none.
    if (!mac->empty()) {
        command.push_back(*mac);
    }
    // The result is not examined: the command speaks for itself.
    platform::Execute(command, commands);
    return 0;
}
