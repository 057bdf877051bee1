// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/DeviceOrders.h"

namespace platform {

// What the port's Info command tells about the program.
struct ApplicationInfo {
    std::string title;
    std::string author;
    std::string copyright;
    std::string description;
    std::string version;
    std::string base;
    std::string list;  // the list file this run reads and saves
};

// The port's built-in commands. Quit, Hide and Show run on the thread that opened the port,
// from its event loop, once the caller has its reply; a command left empty does nothing.
struct ScriptPortCommands {
    std::function<void()> quit;  // the same path as the Quit menu item: saves the list
    std::function<void()> hide;
    std::function<void()> show;
    std::function<ApplicationInfo()> info;
    // Wake, List and Add: answered at once, the wake itself run from the event loop after the
    // reply.
    DeviceOrders devices = {};
};

// The program's scripting port: a service on the user's D-Bus session bus, which only
// that user's own programs can reach. The first instance is named
// `io.github.dorvale.<base>`, later ones `…<base>_2`, `…<base>_3`, … (a name element
// cannot start with a digit). Each serves the object `/<base>` with the interface
// `io.github.dorvale.Port`: Quit, Hide, Show, and Info, which returns a{ss} with the keys
// title, author, copyright, description, version, base and list (the list file in use); Wake(s)
// wakes a device by name or MAC address, List() returns a(ss), the devices' names and MAC
// addresses, and Add(ss) adds one. A refused order is an error named
// `io.github.dorvale.Port.Error.<why>`: NoSuchDevice, Busy, InvalidName, InvalidMac.
class ScriptPort {
  public:
    static constexpr const char* kServicePrefix = "io.github.dorvale.";
    static constexpr const char* kInterface = "io.github.dorvale.Port";
    static constexpr int kMaxInstances = 99;

    // Registers the port; needs the Qt application to exist. Null, silently, when there
    // is no session bus, the base name cannot name a service, or every name is taken.
    static std::unique_ptr<ScriptPort> Open(const std::string& baseName,
                                            ScriptPortCommands commands);
    ~ScriptPort();

    ScriptPort(const ScriptPort&) = delete;
    ScriptPort& operator=(const ScriptPort&) = delete;

    const std::string& serviceName() const { return serviceName_; }
    const std::string& objectPath() const { return objectPath_; }

  private:
    class Object;

    ScriptPort(std::string connectionName, std::string serviceName, std::string objectPath,
               std::unique_ptr<Object> object);

    std::string connectionName_;
    std::string serviceName_;
    std::string objectPath_;
    std::unique_ptr<Object> object_;
};

}  // namespace platform
