// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/WakeHook.h"

#include "platform/ListView.h"

long WakeHook(const Objects& o, Waking& waking, long) {
    const long position = o.DeviceListView->active();
    if (position < 0) {
        return 0;
    }
    // A copy: the list may change while the command runs.
    waking.wake(std::string(o.DeviceListView->entry(position)));
    return 0;
}
