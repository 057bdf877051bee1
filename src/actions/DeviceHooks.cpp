// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/DeviceHooks.h"

#include <initializer_list>

#include "CheckDeviceFields.h"
#include "devices/DeviceEntry.h"
#include "platform/ListView.h"
#include "platform/StringField.h"
#include "platform/Window.h"
#include "ui/ActionCodes.h"

namespace {

// Each dialog is opened through here and closed through CloseDialog, which reverses both calls;
// skipping the second would leave the main window asleep with the dialog gone.
void OpenDialog(const Objects& o, platform::Window* dialog) {
    dialog->setOpen(true);
    o.MainWindow->setSleep(true);
}

void CloseDialog(const Objects& o, platform::Window* dialog) {
    dialog->setOpen(false);
    o.MainWindow->setSleep(false);
}

// The fields are emptied on opening because CloseAdd leaves them as they are; otherwise the texts
// of an abandoned or finished Add would show again.
void OpenAdd(const Objects& o) {
    o.AddNameField->setContents("");
    for (platform::StringField* field : o.AddMacFields) {
        field->setContents("");
    }
    OpenDialog(o, o.AddWindow);
}

void ConfirmAdd(const Objects& o) {
    const DeviceFieldTexts t = ReadDeviceFields(AddDialog(o));
    if (!CheckDeviceFields(AddDialog(o), t)) {
        return;
    }
    // The selection is cleared first, so that the list's keyboard place goes to the new entry.
    o.DeviceListView->setActive(platform::ListView::kActiveOff);
    o.DeviceListView->insert(BuildDeviceEntry(t.name, t.parts), platform::ListView::kInsertBottom);
    CloseDialog(o, o.AddWindow);
    // The list takes the focus on the new entry: a screen reader names the device added.
    o.MainWindow->setActiveObject(o.DeviceListView);
}

void ConfirmEdit(const Objects& o) {
    const DeviceFieldTexts t = ReadDeviceFields(EditDialog(o));
    if (!CheckDeviceFields(EditDialog(o), t)) {
        return;
    }
    // The position is read before the list changes, so the edited entry
    // keeps its place.
    const long position = o.DeviceListView->active();
    const std::string entry = BuildDeviceEntry(t.name, t.parts);
    o.DeviceListView->remove(platform::ListView::kRemoveActive);
    o.DeviceListView->setActive(platform::ListView::kActiveOff);
    o.DeviceListView->insert(entry, position);
    CloseDialog(o, o.EditWindow);
    o.MainWindow->setActiveObject(o.DeviceListView);
}

// Both early returns come before any field is written, so without a selection, or with an entry
// that cannot be split, the window stays closed and its fields keep their texts.
void OpenEdit(const Objects& o) {
    const long position = o.DeviceListView->active();
    if (position < 0) {
        return;
    }
    const std::optional<EditFields> fields = SplitEntryForEdit(o.DeviceListView->entry(position));
    if (!fields) {
        return;
    }
    o.EditNameField->setContents(fields->name);
    for (std::size_t i = 0; i < fields->mac.size(); ++i) {
        o.EditMacFields[i]->setContents(fields->mac[i]);
    }
    OpenDialog(o, o.EditWindow);
}

void CloseAdd(const Objects& o) {
    CloseDialog(o, o.AddWindow);
}

void CloseEdit(const Objects& o) {
    CloseDialog(o, o.EditWindow);
}

// A hook's actions: the procedure each of its action codes runs.
struct HookAction {
    long code;
    void (*run)(const Objects&);
};

// Runs the procedure of `actionCode` among `actions`; any other code does nothing.
long RunAction(const Objects& o, long actionCode, std::initializer_list<HookAction> actions) {
    // The first matching code wins and ends the search, so a code listed twice would run only its
    // first procedure.
    for (const HookAction& action : actions) {
        if (action.code == actionCode) {
            action.run(o);
            break;
        }
    }
    return 0;
}

}  // namespace

// ConfirmAdd and ConfirmEdit close their windows themselves once the texts are accepted, so a
// close action is needed only to leave without saving.
long AddEditHook(const Objects& o, long actionCode) {
    return RunAction(o, actionCode,
                     {{ActionOpenAdd, OpenAdd},
                      {ActionCloseAdd, CloseAdd},
                      {ActionConfirmAdd, ConfirmAdd},
                      {ActionConfirmEdit, ConfirmEdit}});
}

long EditWindowHook(const Objects& o, long actionCode) {
    return RunAction(o, actionCode, {{ActionOpenEdit, OpenEdit}, {ActionCloseEdit, CloseEdit}});
}
