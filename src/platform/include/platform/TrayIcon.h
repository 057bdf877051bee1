// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/DeviceOrders.h"

namespace platform {

class Catalog;
class DiskObject;
class Object;

// What the tray icon's clicks and menu do.
struct TrayCommands {
    std::function<bool()> windowsShown = {};
    std::function<void()> showWindows = {};
    std::function<void()> hideWindows = {};
    std::function<void()> quit = {};  // the same path as the Quit menu item: saves the list
    // The Wake menu's devices, and the wake of one of them.
    DeviceOrders devices = {};
};

// The application's icon in the system tray while its windows are hidden. A left click or a
// double click shows the windows again; the right button opens a menu with Show or Hide, Wake
// and Quit. Wake is a menu of the first kWakeMenuDevices devices in list order, then "More…",
// which shows the windows; choosing a device wakes it and shows no window. Every command runs from
// the event loop after the click or menu has finished with the icon, so that hiding the icon never
// pulls it away from under its own event.
class TrayIcon {
  public:
    static constexpr std::size_t kWakeMenuDevices = 20;

    // The menu is "TrayMenu", its items "TrayShowHide", "TrayWake" (its menu "TrayWakeMenu", with
    // the items "TrayWakeDevice<n>" and "TrayWakeMore") and "TrayQuit"; the icon is a child of
    // `owner`, named "TrayIcon".
    static std::unique_ptr<TrayIcon> Create(Object& owner, const DiskObject* icon,
                                            const std::string& title, const Catalog* catalog,
                                            TrayCommands commands);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void setVisible(bool visible);

  private:
    struct Parts;
    explicit TrayIcon(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace platform
