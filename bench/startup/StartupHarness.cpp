// Runs the real main procedure against a program folder given on the
// command line and asks for the quit as soon as the main window is up, so
// that a run measures start-up and shutdown and nothing else.
#include <cstdio>

#include "platform/Application.h"
#include "shell/Environment.h"
#include "shell/Lifecycle.h"

int main(int argc, char** argv) {
    Environment environment = ProcessEnvironment();
    if (argc > 1) {
        environment.programDir = argv[1];
    }
    environment.whenRunning = [](Program& program) {
        program.objects.App->returnId(platform::Application::kReturnIdQuit);
    };
    return MainProcedure(std::move(environment));
}
