// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A device as the list shows it: its name and its MAC address column.
struct ShownDevice {
    std::string name;
    std::string mac;
};

// What an order to wake a device found.
enum class WakeAnswer { Started, NoSuchDevice, Busy };

struct WakeOrder {
    WakeAnswer answer = WakeAnswer::NoSuchDevice;
    // The wake itself, when started: run from the event loop once the order's giver has its
    // answer (the menu closed, the D-Bus reply sent).
    std::function<void()> run = {};
};

// What an order to add a device found: added, or the field that the Add window's check refuses.
enum class AddAnswer { Added, NameRefused, MacRefused };

// The orders that reach the program's list from outside its main window: the tray's Wake menu
// and the scripting port. The program gives them once it has built its objects.
struct DeviceOrders {
    // The first `most` devices, in list order.
    std::function<std::vector<ShownDevice>(std::size_t most)> devices = {};
    // The first device whose name is `nameOrMac`, else the first whose MAC address is.
    std::function<WakeOrder(const std::string& nameOrMac)> wakeNamed = {};
    // The device at a position of the list, counted from 0.
    std::function<WakeOrder(std::size_t position)> wakeAt = {};
    std::function<AddAnswer(const std::string& name, const std::string& mac)> add = {};
    // Whether a wake runs now, so that no other can start.
    std::function<bool()> busy = {};
};

}  // namespace platform
