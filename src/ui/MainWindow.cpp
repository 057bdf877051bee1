// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "platform/Catalog.h"
#include "platform/Gadgets.h"
#include "platform/ListView.h"
#include "platform/MenuStrip.h"
#include "platform/Window.h"
#include "texts/FixedTexts.h"
#include "texts/Texts.h"

namespace {

// Builds the menu strip and the main window from the inside out: leaves first, then the groups or
// menus around them, so each container is handed children that already exist. Handles needed later
// go into the caller's Objects; groups, menus, separators and the spacer stay in local variables.
// Neither builder stops when a creation returns null: the null is passed on to the parent's
// Create, and BuildObjectTree decides success by App alone. The two builders write different
// fields of Objects, so neither relies on the other having run.
platform::Group* Row(const std::vector<platform::Object*>& children, bool sameSize = false) {
    return platform::Group::Create({.horizontal = true, .sameSize = sameSize}, children);
}

// A button in a group of its own, which carries the button's short help.
platform::Group* ButtonWithHelp(platform::Button* button, const char* help) {
    platform::Group* group = Row({button});
    // The help is set through a member call, so a group that could not be made must be skipped.
    // The null still goes back to the caller, which puts it into the enclosing row.
    if (group != nullptr) {
        group->setShortHelp(help);
    }
    return group;
}

}  // namespace

platform::MenuStrip* BuildMenuStrip(Objects& o, const platform::Catalog* catalog) {
    using platform::MenuItem;
    o.MenuAbout = MenuItem::Create(CatText(catalog, texts::kAbout), "?", "MenuAbout");
    o.MenuAboutMui = MenuItem::Create(CatText(catalog, texts::kAboutToolkit), "!", "MenuAboutMui");
    MenuItem* firstBar = MenuItem::Separator();
    o.MenuWake = MenuItem::Create(CatText(catalog, texts::kWakeUp), "", "MenuWake");
    MenuItem* secondBar = MenuItem::Separator();
    o.MenuHide = MenuItem::Create(CatText(catalog, texts::kHide), "H", "MenuHide");
    o.MenuQuit = MenuItem::Create(CatText(catalog, texts::kQuit), "Q", "MenuQuit");
    // The two separators are objects of their own and split the list into three parts: the about
    // items, waking, then hiding and quitting.
    platform::Menu* project = platform::Menu::Create(
        CatText(catalog, texts::kProject), CatText(catalog, texts::kProjectMenuKey),
        {o.MenuAbout, o.MenuAboutMui, firstBar, o.MenuWake, secondBar, o.MenuHide, o.MenuQuit});
    o.MenuMuiSettings =
        MenuItem::Create(CatText(catalog, texts::kToolkitSettings), "", "MenuMuiSettings");
    // The title is a fixed text and stays the same in every language, while the menu key is looked
    // up in the catalog.
    platform::Menu* toolkit = platform::Menu::Create(
        fixed_texts::kToolkitMenu, CatText(catalog, texts::kToolkitMenuKey), {o.MenuMuiSettings});
    return platform::MenuStrip::Create({project, toolkit});
}

platform::Window* BuildMainWindow(Objects& o, const platform::Catalog* catalog,
                                  const Hooks& hooks) {
    // DisplayHook is the one hook read while building, so it must be bound before this call.
    o.DeviceListView = platform::ListView::Create({.objectName = "DeviceListView",
                                                   .display = hooks.DisplayHook,
                                                   .dragSortable = true,
                                                   .showDropMarks = true});
    // Only the two setters need a list view that exists; a null one still goes into its row below.
    if (o.DeviceListView != nullptr) {
        o.DeviceListView->setShortHelp(CatText(catalog, texts::kAddressListHelp));
        o.DeviceListView->setAccessibleName(CatText(catalog, texts::kDeviceList));
    }
    platform::Group* listRow = Row({o.DeviceListView});
    platform::Space* space = platform::Space::Vertical(2);

    o.AddButton = platform::Button::Create(CatText(catalog, texts::kAdd), "AddButton");
    platform::Group* addGroup = ButtonWithHelp(o.AddButton, CatText(catalog, texts::kAddHelp));
    o.EditButton = platform::Button::Create(CatText(catalog, texts::kEdit), "EditButton");
    platform::Group* editGroup = ButtonWithHelp(o.EditButton, CatText(catalog, texts::kEditHelp));
    o.RemoveButton = platform::Button::Create(CatText(catalog, texts::kRemove), "RemoveButton");
    platform::Group* removeGroup =
        ButtonWithHelp(o.RemoveButton, CatText(catalog, texts::kRemoveHelp));
    // The children made equal in size are the three help groups, not the buttons inside them.
    platform::Group* buttonRow = Row({addGroup, editGroup, removeGroup}, /*sameSize=*/true);

    // Takes the same text as the menu's wake item, so both read alike in whatever language the
    // catalog holds.
    o.WakeButton = platform::Button::Create(CatText(catalog, texts::kWakeUp), "WakeButton");
    platform::Group* wakeGroup = ButtonWithHelp(o.WakeButton, CatText(catalog, texts::kWakeUpHelp));
    platform::Group* wakeRow = Row({wakeGroup});

    // Unlike Row, this group does not ask for a horizontal layout: its children stand one above
    // the other, in list order.
    platform::Group* column = platform::Group::Create({}, {listRow, space, buttonRow, wakeRow});
    platform::Group* root = platform::Group::Create({}, {column});
    // The id differs from the "AWIN" and "EWIN" of the device windows, and must stay distinct from
    // them.
    return platform::Window::Create({.title = fixed_texts::kProgramName,
                                     .screenTitle = fixed_texts::kScreenTitle,
                                     .id = "MWIN",
                                     .noMenus = false,
                                     .helpNode = "Main",
                                     .root = root,
                                     .objectName = "MainWindow"});
}
