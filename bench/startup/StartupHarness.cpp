// Runs the real main procedure against a program folder given on the
// command line and asks for the quit as soon as the main window is up, so
// that a run measures start-up and shutdown and nothing else.
//
//   startup_harness FOLDER            start, show, quit (saving the list), release
//   startup_harness FOLDER --shown    start and show, then end at once
#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

#include "platform/Application.h"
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
        program.objects.App->returnId(platform::Application::kReturnIdQuit);
    };
    return MainProcedure(std::move(environment));
}
