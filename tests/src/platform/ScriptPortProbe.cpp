// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a scripting port in a process of its own, for the test to run with a session bus
// or without one: prints the service name and exits 0, or prints nothing and exits 1.
#include <QCoreApplication>
#include <cstdio>

#include "platform/ScriptPort.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto port = platform::ScriptPort::Open("DORVALE", {});
    if (port == nullptr) {
        return 1;
    }
    std::printf("%s\n", port->serviceName().c_str());
    return 0;
}
