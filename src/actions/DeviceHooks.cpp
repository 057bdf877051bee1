// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/DeviceHooks.h"

#include "CheckDeviceFields.h"
#include "devices/DeviceEntry.h"
#include "platform/ListView.h"
#include "platform/StringField.h"
#include "platform/Window.h"
#include "ui/ActionCodes.h"

namespace {

void OpenDialog(const Objects& o, platform::Window* dialog) {
    dialog->setOpen(true);
    o.MainWindow->setSleep(true);
}

void CloseDialog(const Objects& o, platform::Window* dialog) {
    dialog->setOpen(false);
    o.MainWindow->setSleep(false);
}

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
    o.DeviceListView->insert(BuildDeviceEntry(t.name, t.parts), platform::ListView::kInsertBottom);
    o.DeviceListView->setActive(platform::ListView::kActiveOff);
    CloseDialog(o, o.AddWindow);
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
    o.DeviceListView->insert(entry, position);
    o.DeviceListView->setActive(platform::ListView::kActiveOff);
    CloseDialog(o, o.EditWindow);
}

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

}  // namespace

long AddEditHook(const Objects& o, long actionCode) {
    switch (actionCode) {
        case ActionOpenAdd:
            OpenAdd(o);
            break;
        case ActionCloseAdd:
            CloseDialog(o, o.AddWindow);
            break;
        case ActionConfirmAdd:
            ConfirmAdd(o);
            break;
        case ActionConfirmEdit:
            ConfirmEdit(o);
            break;
        default:
            break;
    }
    return 0;
}

long EditWindowHook(const Objects& o, long actionCode) {
    switch (actionCode) {
        case ActionOpenEdit:
            OpenEdit(o);
            break;
        case ActionCloseEdit:
            CloseDialog(o, o.EditWindow);
            break;
        default:
            break;
    }
    return 0;
}
