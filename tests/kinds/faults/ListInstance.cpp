// SPDX-License-Identifier: GPL-3.0-or-later
// One instance of the whole program on a given program folder, for the tests that run two at
// once. It starts, puts NAME's entry at the top and removes the last entry (for the NAME
// "--unchanged", changes nothing), writes "ready" and its entry count on standard output, waits
// for a line on standard input, then quits as the Quit menu item does, which saves the list.
//
//   faults_list_instance FOLDER NAME
//
// Exit status: 0 saved without a question, 1 the user was asked something, 2 start-up failed.
#include <cstdio>
#include <iostream>
#include <string>

#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/ListView.h"
#include "platform/Window.h"
#include "shell/Lifecycle.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER NAME\n", argv[0]);
        return 64;
    }
    ScriptedRequester requester;
    Environment environment;
    environment.programDir = argv[1];
    environment.preferredLanguages = {"en"};
    environment.requester = &requester;
    Program program(std::move(environment));
    if (StartUp(program) != ErrNone) {
        Release(program);
        return 2;
    }
    platform::ListView& list = *program.objects.DeviceListView;
    if (std::string(argv[2]) != "--unchanged") {
        const bool empty = list.entries() == 0;
        list.insert(std::string(argv[2]) + "| 00:00:5e:00:53:01", platform::ListView::kInsertTop);
        if (!empty) {
            list.remove(list.entries() - 1);
        }
    }
    std::printf("ready %ld\n", list.entries());
    std::fflush(stdout);

    std::string line;
    std::getline(std::cin, line);
    program.objects.App->returnId(platform::Application::kReturnIdQuit);
    RunEventLoop(program);
    program.objects.MainWindow->setOpen(false);
    for (const std::string& question : requester.questions) {
        std::fprintf(stderr, "asked: %s\n", question.c_str());
    }
    const int status = requester.questions.empty() ? 0 : 1;
    Release(program);
    return status;
}
