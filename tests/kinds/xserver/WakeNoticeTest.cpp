// SPDX-License-Identifier: GPL-3.0-or-later
// The notice after a wake, when the user asked for it in the settings window: the program
// watches the device with the wake command's --wait-up and tells the outcome through a real
// notification server (dunst, on an X server of the test's own) on the session bus that
// dbus-run-session starts for this test; dbus-monitor shows the Notify calls. Off, nothing is
// watched and nothing sent; with no notification service, one line goes to standard error. The
// wake command is the recording stand-in, which answers --wait-up as the test tells it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCheckBox>
#include <QProcess>
#include <QTest>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "TemporaryFolder.h"
#include "XServer.h"

using namespace steps;

namespace {

const std::string kList = "NAS| 00:1a:2b:3c:4d:5e\nOffice| 00:11:22:33:44:55\n";
constexpr int kMostWaitMs = 30000;

// What one Notify call carried.
struct Notice {
    QStringList strings;  // every string argument and hint, in order
};

// The Notify calls in dbus-monitor's output.
std::vector<Notice> NoticesIn(const QString& output) {
    std::vector<Notice> notices;
    const QStringList calls = output.split(QStringLiteral("method call "));
    for (const QString& call : calls.mid(1)) {
        Notice notice;
        for (const QString& line : call.split(u'\n').mid(1)) {
            const QString text = line.trimmed();
            const qsizetype quote = text.indexOf(QStringLiteral("string \""));
            if (quote >= 0) {
                notice.strings << text.mid(quote + 8).chopped(1);
            }
        }
        notices.push_back(notice);
    }
    return notices;
}

void SetWakeFeedback(bool on) {
    MenuAction("MenuMuiSettings")->trigger();
    QCheckBox* box = nullptr;
    [&] { QTRY_VERIFY((box = RunningProgram::find<QCheckBox>("WakeFeedback")) != nullptr); }();
    if (box->isChecked() != on) {
        box->click();
    }
}

// The arguments of the runs with --wait-up.
std::vector<std::vector<std::string>> Watches(const RunningProgram& running) {
    std::vector<std::vector<std::string>> watches;
    for (const auto& run : running.wakes()) {
        if (!run.empty() && run.front() == "--wait-up") {
            watches.push_back(run);
        }
    }
    return watches;
}

}  // namespace

class WakeNoticeTest : public QObject {
    Q_OBJECT

  public:
    explicit WakeNoticeTest(std::string display) : display_(std::move(display)) {}

  private slots:
    // First, while no notification service runs.
    void withoutAServiceOneLineOnStandardError();
    void outcomeIsNotified_data();
    void outcomeIsNotified();
    void offWatchesNothingAndSendsNothing();
    void cleanupTestCase();

  private:
    // The notification server, and the monitor that shows what it is sent.
    void startServer();
    // What the monitor has written so far: it writes to a file, which the program's event loop,
    // turning while a test waits, never has to read.
    QString monitored() const {
        std::ifstream in(monitorFile_.path() / "monitor.txt");
        return QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    std::string display_;
    std::optional<session::Child> server_;
    TemporaryFolder monitorFile_;
    pid_t monitor_ = -1;
};

void WakeNoticeTest::startServer() {
    if (server_) {
        return;
    }
    session::Environment environment({{"DISPLAY", display_}});
    server_.emplace(std::vector<std::string>{DUNST_PATH, "-config", "/dev/null"},
                    environment.get());
    // Until the server has its name on the bus.
    QProcess wait;
    wait.start(QStringLiteral(GDBUS_PATH),
               {"wait", "--session", "--timeout", "30", "org.freedesktop.Notifications"});
    QVERIFY(wait.waitForFinished(kMostWaitMs) && wait.exitCode() == 0);
    const std::string output = (monitorFile_.path() / "monitor.txt").string();
    std::vector<std::string> command{DBUS_MONITOR_PATH, "--session",
                                     "type='method_call',interface='org.freedesktop.Notifications',"
                                     "member='Notify'"};
    std::vector<char*> argv;
    for (std::string& argument : command) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QCOMPARE(::posix_spawn(&monitor_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // A monitor is told its name, then that it lost it, once it listens; dbus-monitor flushes
    // each message as it writes it.
    RunningProgram turning;
    QTRY_VERIFY_WITH_TIMEOUT(monitored().contains(QStringLiteral("member=NameLost")), kMostWaitMs);
}

void WakeNoticeTest::cleanupTestCase() {
    if (monitor_ > 0) {
        ::kill(monitor_, SIGKILL);
        ::waitpid(monitor_, nullptr, 0);
    }
    server_.reset();
}

void WakeNoticeTest::withoutAServiceOneLineOnStandardError() {
    std::ostringstream errors;
    std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
    {
        RunningProgram running({.listFile = kList});
        SetWakeFeedback(true);
        ClickEntry(0);
        qputenv("DORVALE_STAND_IN_WAIT_UP", "0");
        Click("WakeButton");
        QTRY_VERIFY_WITH_TIMEOUT(!errors.str().empty(), kMostWaitMs);
        QCOMPARE(running.quit(), 0);
    }
    std::cerr.rdbuf(standardError);
    QCOMPARE(QString::fromStdString(errors.str()),
             QStringLiteral("Dorvale: NAS is up (after 0 s)\n"));
}

void WakeNoticeTest::outcomeIsNotified_data() {
    QTest::addColumn<QByteArray>("answer");  // the watch's exit status and first line
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("commandMissing");
    QTest::newRow("up") << QByteArray("0") << "NAS is up (after 0 s)" << false;
    QTest::newRow("not up in time")
        << QByteArray("3") << "NAS did not come up within 2 minutes" << false;
    QTest::newRow("failed")
        << QByteArray("2:WakeOnLAN: cannot send to 192.0.2.1: Network is unreachable")
        << "NAS was not woken: WakeOnLAN: cannot send to 192.0.2.1: Network is unreachable"
        << false;
    QTest::newRow("failed without a word")
        << QByteArray("1") << "NAS was not woken: WakeOnLAN ended with status 1" << false;
    QTest::newRow("no address to watch")
        << QByteArray("4:WakeOnLAN: no address is known for 00:1a:2b:3c:4d:5e")
        << "NAS was woken, but there is no address to watch: WakeOnLAN: no address is known for "
           "00:1a:2b:3c:4d:5e"
        << false;
    QTest::newRow("no wake command")
        << QByteArray("0") << "NAS was not woken: the command WakeOnLAN could not be started"
        << true;
}

void WakeNoticeTest::outcomeIsNotified() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, summary);
    QFETCH(bool, commandMissing);
    startServer();
    const std::size_t before = NoticesIn(monitored()).size();
    using WakeCommand = RunningProgram::Options::WakeCommand;
    RunningProgram running(
        {.listFile = kList,
         .wakeCommand = commandMissing ? WakeCommand::Missing : WakeCommand::OnSearchPath});
    SetWakeFeedback(true);
    ClickEntry(0);
    qputenv("DORVALE_STAND_IN_WAIT_UP", answer);
    Click("WakeButton");
    QTRY_VERIFY_WITH_TIMEOUT(NoticesIn(monitored()).size() == before + 1, kMostWaitMs);
    const Notice notice = NoticesIn(monitored()).back();
    // The application's name, its icon, the summary, an empty body, the desktop entry's hint.
    QCOMPARE(notice.strings, (QStringList{"Dorvale", "io.github.dorvale.Dorvale", summary, "",
                                          "desktop-entry", "io.github.dorvale.Dorvale"}));
    using Runs = std::vector<std::vector<std::string>>;
    const Runs runs = commandMissing
                          ? Runs{}
                          : Runs{{"00:1a:2b:3c:4d:5e"},
                                 {"--wait-up", "--name=NAS", "--timeout=120", "00:1a:2b:3c:4d:5e"}};
    QCOMPARE(running.wakes(), runs);
    QCOMPARE(running.quit(), 0);
}

void WakeNoticeTest::offWatchesNothingAndSendsNothing() {
    startServer();
    const std::size_t before = NoticesIn(monitored()).size();
    RunningProgram running({.listFile = kList});
    qputenv("DORVALE_STAND_IN_WAIT_UP", "0");
    SetWakeFeedback(false);
    ClickEntry(0);
    Click("WakeButton");
    // Then on, for another device: its notice is the only one.
    SetWakeFeedback(true);
    ClickEntry(1);
    Click("WakeButton");
    QTRY_VERIFY_WITH_TIMEOUT(NoticesIn(monitored()).size() > before, kMostWaitMs);
    const std::vector<Notice> notices = NoticesIn(monitored());
    QCOMPARE(notices.size(), before + 1);
    QCOMPARE(notices.back().strings.value(2), QStringLiteral("Office is up (after 0 s)"));
    QCOMPARE(Watches(running),
             (std::vector<std::vector<std::string>>{
                 {"--wait-up", "--name=Office", "--timeout=120", "00:11:22:33:44:55"}}));
    QCOMPARE(running.quit(), 0);
}

int main(int argc, char** argv) {
    // A display for the notification server; the program itself runs headless.
    session::XServer server;
    WakeNoticeTest test(server.display());
    return QTest::qExec(&test, argc, argv);
}

#include "WakeNoticeTest.moc"
