// Runs the real main procedure against a program folder given on the command line and writes
// "ready" once the main window is drawn with the whole list loaded; then it runs until it is
// ended, as Dorvale does.
//
//   sigterm_harness FOLDER
#include <QCoreApplication>
#include <cstdio>

#include "shell/Environment.h"
#include "shell/Lifecycle.h"

int main(int argc, char** argv) {
    Environment environment = ProcessEnvironment();
    if (argc > 1) {
        environment.programDir = argv[1];
    }
    environment.whenRunning = [](Program&) {
        QCoreApplication::processEvents();  // the window is drawn
        std::printf("ready\n");
        std::fflush(stdout);
    };
    return MainProcedure(std::move(environment));
}
