// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckDeviceFields.h"

#include "devices/DeviceEntry.h"
#include "platform/StringField.h"
#include "platform/Window.h"

DeviceFieldTexts ReadDeviceFields(const DeviceWindowObjects& d) {
    DeviceFieldTexts t;
    t.name = d.nameField->contents();
    for (std::size_t i = 0; i < t.parts.size(); ++i) {
        t.parts[i] = d.macFields[i]->contents();
    }
    t.macText = JoinMacParts(t.parts);
    return t;
}

// The texts come from an earlier ReadDeviceFields, so the caller can build its entry from exactly
// what was checked here.
bool CheckDeviceFields(const DeviceWindowObjects& d, const DeviceFieldTexts& t) {
    if (DeviceTextsAccepted(t.name, t.macText)) {
        return true;
    }
    if (t.name.empty()) {
        d.window->setActiveObject(d.nameField);
    }
    // The loop does not stop at the first hit: with parts 1 and 4 incomplete, macFields[1] gets
    // the focus, then macFields[4].
    for (std::size_t i = 0; i < t.parts.size(); ++i) {
        if (!MacPartComplete(t.parts[i])) {
            d.window->setActiveObject(d.macFields[i]);
        }
    }
    return false;
}
