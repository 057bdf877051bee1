// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on a given program folder, for the tests that end a session from outside.
// Once running, it makes a change to the list (the first entry removed, one added on top) and
// writes "ready"; then it takes commands on standard input: "quit" chooses the Quit menu item,
// "close" presses the main window's close button. Every question it is asked is written as
// "asked" on standard output and answered as when no one answers. Where FOLDER is not the
// user's to write, the list is the user's own, in $XDG_DATA_HOME or ~/.local/share.
//
//   session_instance FOLDER
//
// Exit status: the program's own.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <string>

#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/ListView.h"
#include "shell/Lifecycle.h"

namespace {

void Command(const std::string& line) {
    if (line == "quit") {
        if (auto* quit = RunningProgram::find<QWidget>("MenuStrip")) {
            if (auto* action = quit->findChild<QAction*>(QStringLiteral("MenuQuit"))) {
                action->trigger();
            }
        }
    } else if (line == "close") {
        if (auto* window = RunningProgram::find<QWidget>("MainWindow")) {
            window->close();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 64;
    }
    ScriptedRequester requester;
    requester.whenAsked = [] {
        std::printf("asked\n");
        std::fflush(stdout);
    };
    Environment environment;
    environment.programDir = argv[1];
    // The user's data folder, as an installed copy keeps its list there.
    environment.dataFolder = ProcessEnvironment().dataFolder;
    environment.preferredLanguages = {"en"};
    environment.requester = &requester;
    environment.whenRunning = [](Program& program) {
        platform::ListView& list = *program.objects.DeviceListView;
        list.remove(0);
        list.insert("Added| 00:00:5e:00:53:07", platform::ListView::kInsertTop);
        // Goes with the application.
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read,
                                          program.objects.App->qobject());
        QObject::connect(input, &QSocketNotifier::activated, input, [input] {
            char buffer[64];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                input->setEnabled(false);
            } else {
                std::string text(buffer, std::size_t(got));
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                    text.pop_back();
                }
                Command(text);
            }
        });
        std::printf("ready\n");
        std::fflush(stdout);
    };
    return MainProcedure(std::move(environment));
}
