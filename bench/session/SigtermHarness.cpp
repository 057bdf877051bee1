// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real main procedure against a program folder given on the command line and writes
// "ready" once the main window is drawn with the whole list loaded; then it runs until it is
// ended, as Dorvale does. The list is touched (an entry added at the bottom and removed again),
// so that the end has a save to do while the file keeps its bytes.
//
//   sigterm_harness FOLDER
#include <QCoreApplication>
#include <cstdio>

#include "platform/ListView.h"
#include "shell/Environment.h"
#include "shell/Lifecycle.h"

int main(int argc, char** argv) {
    Environment environment = ProcessEnvironment();
    if (argc > 1) {
        environment.programDir = argv[1];
    }
    environment.whenRunning = [](Program& program) {
        platform::ListView& list = *program.objects.DeviceListView;
        list.insert("Touched| 00:00:5e:00:53:00", platform::ListView::kInsertBottom);
        list.remove(list.entries() - 1);
        QCoreApplication::processEvents();  // the window is drawn
        std::printf("ready\n");
        std::fflush(stdout);
    };
    return MainProcedure(std::move(environment));
}
