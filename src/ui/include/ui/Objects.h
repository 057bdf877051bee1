// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace platform {
class AboutBox;
class Application;
class Button;
class ListView;
class MenuItem;
class StringField;
class Window;
}  // namespace platform

// The six MAC fields of a device window, left to right.
using MacFields = std::array<platform::StringField*, 6>;

// The objects of one device window, the same set in both.
struct DeviceWindowObjects {
    platform::Window* window = nullptr;
    platform::StringField* nameField = nullptr;
    MacFields macFields{};
    platform::Button* okButton = nullptr;
    platform::Button* cancelButton = nullptr;
};

// Every object the program keeps a handle to. All are owned by App and valid
// from their creation until App is disposed.
struct Objects {
    platform::Application* App = nullptr;

    platform::MenuItem* MenuAbout = nullptr;
    platform::MenuItem* MenuAboutMui = nullptr;
    platform::MenuItem* MenuWake = nullptr;
    platform::MenuItem* MenuHide = nullptr;
    platform::MenuItem* MenuQuit = nullptr;
    platform::MenuItem* MenuMuiSettings = nullptr;

    platform::Window* MainWindow = nullptr;
    platform::ListView* DeviceListView = nullptr;
    platform::Button* AddButton = nullptr;
    platform::Button* EditButton = nullptr;
    platform::Button* RemoveButton = nullptr;
    platform::Button* WakeButton = nullptr;

    platform::AboutBox* AboutWindow = nullptr;

    platform::Window* AddWindow = nullptr;
    platform::StringField* AddNameField = nullptr;
    MacFields AddMacFields{};
    platform::Button* AddOkButton = nullptr;
    platform::Button* AddCancelButton = nullptr;

    platform::Window* EditWindow = nullptr;
    platform::StringField* EditNameField = nullptr;
    MacFields EditMacFields{};
    platform::Button* EditOkButton = nullptr;
    platform::Button* EditCancelButton = nullptr;
};

// The two device windows, each seen as its set of objects.
inline DeviceWindowObjects AddDialog(const Objects& o) {
    return {o.AddWindow, o.AddNameField, o.AddMacFields, o.AddOkButton, o.AddCancelButton};
}
inline DeviceWindowObjects EditDialog(const Objects& o) {
    return {o.EditWindow, o.EditNameField, o.EditMacFields, o.EditOkButton, o.EditCancelButton};
}
