// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on a Wayland compositor that the test starts (weston, headless), where no
// tray is offered, the compositor never tells a window's place and a minimised window cannot
// be brought back by the program: Hide leaves the main window shown and D-Bus Show brings it
// back, no window place is kept, and each window is titled exactly as its text says.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "XServer.h"
#include "platform/Application.h"

using namespace steps;

namespace {

const std::string kList = "Office| 00:1a:2b:3c:4d:5e\n";

// What the Wayland client library writes of the program's requests (WAYLAND_DEBUG), which
// main() sends to this file.
std::filesystem::path gRequests;

// Shown, and drawn on the compositor's output.
bool OnScreen(const QWidget* window) {
    return window != nullptr && window->isVisible() && window->windowHandle() != nullptr &&
           window->windowHandle()->isExposed();
}

// A call of the program's D-Bus port, as a script makes it, run while the program answers.
int CallPort(const char* method) {
    QProcess gdbus;
    gdbus.start(QStringLiteral(GDBUS_PATH),
                {"call", "--session", "--dest", "io.github.dorvale.DORVALE", "--object-path",
                 "/DORVALE", "--method", QStringLiteral("io.github.dorvale.Port.") + method});
    if (!QTest::qWaitFor([&gdbus] { return gdbus.state() == QProcess::NotRunning; }, 20000)) {
        gdbus.kill();
        gdbus.waitForFinished();
        return -1;
    }
    return gdbus.exitStatus() == QProcess::NormalExit ? gdbus.exitCode() : -1;
}

// The program's requests to its windows' xdg_toplevel objects that hold `call`, as written.
std::vector<std::string> Requests(const std::string& call) {
    std::ifstream in(gRequests);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        if (line.find("-> xdg_toplevel@") != std::string::npos &&
            line.find(call) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// The titles the program gave its windows, in the order it gave them.
QStringList TitlesSet() {
    QStringList titles;
    for (const std::string& line : Requests(".set_title(\"")) {
        const std::size_t from = line.find(".set_title(\"") + 12;
        titles << QString::fromStdString(line.substr(from, line.rfind("\")") - from));
    }
    return titles;
}

}  // namespace

class WaylandTest : public QObject {
    Q_OBJECT

  private slots:
    void hideLeavesTheMainWindowShownAndShowBringsItBack();
    void noWindowPlaceIsKept();
    void windowsAreTitledAsTheirTextsSay();
};

void WaylandTest::hideLeavesTheMainWindowShownAndShowBringsItBack() {
    RunningProgram running({.listFile = kList});
    platform::Application* app = running.program().objects.App;
    QWidget* main = RunningProgram::find<QWidget>("MainWindow");
    QTRY_VERIFY(OnScreen(main));
    MenuAction("MenuHide")->trigger();
    QVERIFY(app->isIconified());
    // Nothing could bring back a hidden window but a script: it stays, minimised at most.
    QVERIFY(main->isVisible());
    QCOMPARE(CallPort("Show"), 0);
    QTRY_VERIFY(!app->isIconified());
    QTRY_VERIFY(OnScreen(main));
    QVERIFY(!(main->windowState() & Qt::WindowMinimized));

    // The same through the port alone, twice over; a second Hide, as after the user brought
    // the window back from the compositor's task bar, which the program never learns of.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(CallPort("Hide"), 0);
        QTRY_VERIFY(app->isIconified());
        QVERIFY(main->isVisible());
        const std::size_t asked = Requests(".set_minimized(").size();
        QCOMPARE(CallPort("Hide"), 0);
        QTRY_COMPARE(Requests(".set_minimized(").size(), asked + 1);
        QCOMPARE(CallPort("Show"), 0);
        QTRY_VERIFY(!app->isIconified() && OnScreen(main));
    }

    // A device window open over the main window stays open through Hide and Show.
    Click("AddButton");
    QWidget* add = RunningProgram::find<QWidget>("AddWindow");
    QTRY_VERIFY(OnScreen(add));
    QCOMPARE(CallPort("Hide"), 0);
    QCOMPARE(CallPort("Show"), 0);
    QTRY_VERIFY(OnScreen(main));
    QTRY_VERIFY(OnScreen(add));
    Click("AddCancelButton");
    QTRY_VERIFY(!add->isVisible());
    QCOMPARE(running.quit(), 0);
}

// The compositor never says where a window is: a place kept from here would be made up, and
// would open every window at the top-left corner of the next run on X11.
void WaylandTest::noWindowPlaceIsKept() {
    {
        RunningProgram running({.listFile = kList});
        QTRY_VERIFY(OnScreen(RunningProgram::find<QWidget>("MainWindow")));
        for (const auto& [button, window, cancel] :
             {std::tuple{"AddButton", "AddWindow", "AddCancelButton"},
              std::tuple{"EditButton", "EditWindow", "EditCancelButton"}}) {
            ClickEntry(0);
            Click(button);
            QTRY_VERIFY(OnScreen(RunningProgram::find<QWidget>(window)));
            Click(cancel);
            QTRY_VERIFY(!RunningProgram::find<QWidget>(window)->isVisible());
        }
        QCOMPARE(running.quit(), 0);
        QSettings settings(QStringLiteral("dorvale"), QStringLiteral("Dorvale"));
        settings.beginGroup(QStringLiteral("DORVALE/windows"));
        QVERIFY2(settings.childKeys().isEmpty(), qPrintable(settings.childKeys().join(u' ')));
    }
}

void WaylandTest::windowsAreTitledAsTheirTextsSay() {
    RunningProgram running({.listFile = kList});
    QTRY_VERIFY(OnScreen(RunningProgram::find<QWidget>("MainWindow")));
    Click("AddButton");
    QTRY_VERIFY(OnScreen(RunningProgram::find<QWidget>("AddWindow")));
    Click("AddCancelButton");
    ClickEntry(0);
    Click("EditButton");
    QTRY_VERIFY(OnScreen(RunningProgram::find<QWidget>("EditWindow")));
    Click("EditCancelButton");
    const QStringList titles = TitlesSet();
    for (const char* title : {"Dorvale", "Add device", "Edit device"}) {
        QVERIFY2(titles.contains(QLatin1String(title)), qPrintable(titles.join(u'|')));
    }
    for (const QString& title : titles) {
        QVERIFY2(!title.contains(u'\u2014'), qPrintable(title));
    }
    QCOMPARE(running.quit(), 0);
}

namespace {

// Whether every one of `names` is in `folder` within `most`: woken by the kernel as each
// file is made there (inotify), never by a timer.
bool AppearWithin(const std::filesystem::path& folder, const std::vector<std::string>& names,
                  std::chrono::milliseconds most) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        if (watch >= 0) {
            ::close(watch);
        }
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + most;
    auto allThere = [&] {
        return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
            return std::filesystem::exists(folder / name);
        });
    };
    bool there = allThere();
    while (!there) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd made{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&made, 1, int(left.count())) != 1) {
            break;
        }
        char events[4096];
        [[maybe_unused]] const ssize_t got = ::read(watch, events, sizeof events);
        there = allThere();
    }
    ::close(watch);
    return there;
}

}  // namespace

int main(int argc, char** argv) {
    // A runtime folder and a socket of the test's own, so that runs side by side never meet.
    char runtime[] = "/tmp/dorvale-wayland-XXXXXX";
    if (::mkdtemp(runtime) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string socket = "dorvale-" + std::to_string(::getpid());
    const std::filesystem::path folder(runtime);
    int status = 1;
    {
        session::Environment environment({{"XDG_RUNTIME_DIR", runtime}});
        environment.without("WAYLAND_DISPLAY").without("DISPLAY");
        session::Child weston({WESTON_PATH, "--backend=headless-backend.so", "--socket=" + socket,
                               "--idle-time=0", "--log=" + (folder / "weston.log").string()},
                              environment.get());
        // Ready once its socket and its lock are there: woken by each file made in the folder.
        if (!AppearWithin(folder, {socket + ".lock", socket}, std::chrono::seconds(30))) {
            std::fprintf(stderr, "weston did not start\n");
            return 1;
        }
        ::setenv("XDG_RUNTIME_DIR", runtime, 1);
        ::setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        // The client library's record of the requests goes to a file, for the titles.
        gRequests = folder / "requests.log";
        ::setenv("WAYLAND_DEBUG", "client", 1);
        std::fflush(stderr);
        const int kept = ::dup(STDERR_FILENO);
        const int log = ::open(gRequests.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(log, STDERR_FILENO);
        ::close(log);
        WaylandTest test;
        status = QTest::qExec(&test, argc, argv);
        ::dup2(kept, STDERR_FILENO);
        ::close(kept);
    }
    std::filesystem::remove_all(folder);
    return status;
}

#include "WaylandTest.moc"
