// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AboutBox.h"
#include "platform/Application.h"
#include "platform/Gadgets.h"
#include "platform/ListView.h"
#include "platform/MenuStrip.h"
#include "platform/StringField.h"
#include "platform/Window.h"
#include "ui/ActionCodes.h"
#include "ui/ObjectTree.h"

namespace {

// Connects the finished windows to the program's behaviour: button presses, close requests, menu
// picks and keys become hook calls with an action code, return ids or direct calls on an object.
// WireNotifications does the main window and menus itself and uses the helpers for the Add and
// Edit windows, which differ just in their hooks and codes. The callbacks keep references to the
// hooks and plain pointers to the objects, so both must outlive any event that can still arrive.
// Every object has to exist beforehand, as the pointers are used without a null check.
void WireDeviceWindow(Objects& o, const DeviceWindowObjects& d, platform::Hook& closeHook,
                      ActionCode closeCode, platform::Hook& okHook, ActionCode okCode) {
    platform::Application* app = o.App;
    // Closing the window and pressing Cancel send the same code, so both leave the dialog by one
    // path.
    d.window->onCloseRequest([app, &closeHook, closeCode] { app->callHook(closeHook, closeCode); });
    d.okButton->onPressed([app, &okHook, okCode] { app->callHook(okHook, okCode); });
    d.cancelButton->onPressed(
        [app, &closeHook, closeCode] { app->callHook(closeHook, closeCode); });
}

void SetDeviceWindowChain(const DeviceWindowObjects& d) {
    // Keyboard order follows the layout: name, the MAC fields from first to last, OK, Cancel.
    std::vector<platform::Object*> chain{d.nameField};
    chain.insert(chain.end(), d.macFields.begin(), d.macFields.end());
    chain.push_back(d.okButton);
    chain.push_back(d.cancelButton);
    d.window->setCycleChain(chain);
}

// Return in a field moves on to the next one, and from the last MAC field
// back to the name. It never presses a button.
void SetReturnRing(const DeviceWindowObjects& d) {
    std::vector<platform::StringField*> ring{d.nameField};
    ring.insert(ring.end(), d.macFields.begin(), d.macFields.end());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // The remainder closes the ring: with seven fields, index 6 gives (6 + 1) % 7 = 0, the
        // name field.
        platform::StringField* next = ring[(i + 1) % ring.size()];
        // Window and field are captured as pointer copies, so the callback does not depend on d
        // after this function returns.
        ring[i]->onAcknowledge([window = d.window, next] { window->setActiveObject(next); });
    }
}

}  // namespace

void WireNotifications(Objects& o, Hooks& hooks) {
    platform::Application* app = o.App;
    // Hands the quit id to the application instead of ending the program here; the Quit menu item
    // does the same.
    o.MainWindow->onCloseRequest([app] { app->returnId(platform::Application::kReturnIdQuit); });
    o.AddButton->onPressed([app, &hooks] { app->callHook(hooks.AddEditHook, ActionOpenAdd); });
    o.EditButton->onPressed([app, &hooks] { app->callHook(hooks.EditWindowHook, ActionOpenEdit); });
    // Kept in a variable so that the button and the Delete key share one action.
    const auto removeSelected = [list = o.DeviceListView] {
        list->remove(platform::ListView::kRemoveActive);
    };
    o.RemoveButton->onPressed(removeSelected);
    o.WakeButton->onPressed([app, &hooks] { app->callHook(hooks.WakeHook, ActionWake); });
    o.DeviceListView->onDoubleClick([app, &hooks] { app->callHook(hooks.WakeHook, ActionWake); });
    // The Delete key does what the Remove button does.
    o.DeviceListView->onDeleteKey(removeSelected);

    WireDeviceWindow(o, AddDialog(o), hooks.AddEditHook, ActionCloseAdd, hooks.AddEditHook,
                     ActionConfirmAdd);
    // Edit splits its hooks: closing goes to the hook that also opens the window, while OK goes to
    // AddEditHook, where the code tells it from a confirmed Add.
    WireDeviceWindow(o, EditDialog(o), hooks.EditWindowHook, ActionCloseEdit, hooks.AddEditHook,
                     ActionConfirmEdit);

    o.MenuAbout->onTriggered([about = o.AboutWindow] { about->setOpen(true); });
    o.MenuAboutMui->onTriggered([app] { app->aboutToolkit(); });
    o.MenuWake->onTriggered([app, &hooks] { app->callHook(hooks.WakeHook, ActionWake); });
    o.MenuHide->onTriggered([app] { app->setIconified(true); });
    o.MenuQuit->onTriggered([app] { app->returnId(platform::Application::kReturnIdQuit); });
    o.MenuMuiSettings->onTriggered([app] { app->openConfigWindow(); });

    o.MainWindow->setCycleChain(
        {o.DeviceListView, o.AddButton, o.EditButton, o.RemoveButton, o.WakeButton});
    SetDeviceWindowChain(AddDialog(o));
    SetDeviceWindowChain(EditDialog(o));

    SetReturnRing(AddDialog(o));
    SetReturnRing(EditDialog(o));
}
