// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real main procedure against a program folder given on the
// command line and asks for the quit as soon as the main window is up, so
// that a run measures start-up and shutdown and nothing else. The list is touched (an entry
// added at the bottom and removed again), so that the quit has a save to do while the file
// keeps its bytes.
//
//   startup_harness FOLDER            start, show, quit (saving the list), release
//   startup_harness FOLDER --shown    start and show, then end at once
#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

#include "platform/Application.h"
#include "platform/ListView.h"
#include "shell/Environment.h"
#include "shell/Lifecycle.h"

int main(int argc, char** argv) {
    Environment environment = ProcessEnvironment();
    if (argc > 1) {
        environment.programDir = argv[1];
    }
    const bool untilShown = argc > 2 && std::strcmp(argv[2], "--shown") == 0;
    environment.whenRunning = [untilShown](Program& program) {
        if (untilShown) {
            QCoreApplication::processEvents();  // the window is drawn
            std::_Exit(0);
        }
        platform::ListView& list = *program.objects.DeviceListView;
        list.insert("Touched| 00:00:5e:00:53:00", platform::ListView::kInsertBottom);
        list.remove(list.entries() - 1);
        program.objects.App->returnId(platform::Application::kReturnIdQuit);
    };
    return MainProcedure(std::move(environment));
}
