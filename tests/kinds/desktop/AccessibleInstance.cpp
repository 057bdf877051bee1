// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on a temporary program folder with three devices and the shipped help
// file, for the screen reader
// test, which drives it from outside through the accessibility bus. Once its main window is
// open it writes "ready"; it takes commands on standard input: "help" opens the help at the
// main window's page, as F1 there does; "quit" chooses the Quit menu item. At its end it writes
// "saved" and the list file's lines.
//
//   accessible_instance
//
// Exit status: the program's own.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/help/HelpViewer.h"

namespace {

constexpr const char* kDevices =
    "NAS| 00:00:5e:00:53:01\n"
    "Printer| 00:00:5e:00:53:02\n"
    "Media player| 00:00:5e:00:53:03\n";

void Command(Program& program, const std::string& line) {
    if (line == "quit") {
        if (auto* menus = RunningProgram::find<QWidget>("MenuStrip")) {
            if (auto* quit = menus->findChild<QAction*>(QStringLiteral("MenuQuit"))) {
                quit->trigger();
            }
        }
    } else if (line == "help") {
        // What F1 does; a key sent from here would reach only an active window.
        platform::OpenHelp(program.objects.App->helpFilePath(), "Main",
                           program.objects.MainWindow->widget());
    }
}

}  // namespace

int main() {
    // The help file that ships, for its links.
    RunningProgram program(
        {.listFile = kDevices, .beforeStart = [](const TemporaryProgramFolder& folder) {
             std::filesystem::copy_file(DORVALE_SHIPPED_GUIDE, folder.path() / "Dorvale.guide");
         }});
    if (program.started() != ErrNone) {
        return program.quit();
    }
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read,
                                      program.program().objects.App->qobject());
    QObject::connect(input, &QSocketNotifier::activated, input, [input, &program] {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        std::istringstream lines(std::string(buffer, std::size_t(got)));
        for (std::string line; std::getline(lines, line);) {
            Command(program.program(), line);
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = program.runUntilQuit();
    std::printf("saved\n%s", program.folder().readListFile().c_str());
    std::fflush(stdout);
    return status;
}
