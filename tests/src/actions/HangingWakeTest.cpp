// SPDX-License-Identifier: GPL-3.0-or-later
// A wake command that hangs freezes nothing: while it runs the main window sleeps, the
// scripting port answers, and a signal or the port's Quit saves the list and ends the run at
// once, the command left to finish on its own. The stand-in for the command waits 600 s; the
// test runs on a session bus of its own (dbus-run-session).
#include <signal.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/Window.h"

using namespace steps;

namespace {

const std::string kList = "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\n";
const std::string kAfterRemove = "Office| 00:1a:2b:3c:4d:5e\n";
// The port's answer for a machine under load, far above the 200 ms asked of it.
constexpr qint64 kMostWaitMs = 30000;

QProcess* Gdbus(QObject* parent, const QStringList& arguments) {
    auto* process = new QProcess(parent);
    process->start(QStringLiteral(DORVALE_GDBUS), arguments);
    return process;
}

QStringList PortCall(const QString& method, const QStringList& arguments = {}) {
    return QStringList{
               "call",          "--session", "--dest",   "io.github.dorvale.DORVALE",
               "--object-path", "/DORVALE",  "--method", "io.github.dorvale.Port." + method} +
           arguments;
}

// The hanging stand-in's process id, once it has written it.
pid_t StandInPid(const std::filesystem::path& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// Whether the process is still there: the stand-in is this process's child.
bool Running(pid_t pid) {
    return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;
}

void EndStandIn(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace

class HangingWakeTest : public QObject {
    Q_OBJECT

  private slots:
    void endDuringTheWakeSavesAtOnce_data();
    void endDuringTheWakeSavesAtOnce();
    void portAnswersDuringTheWake();
};

void HangingWakeTest::endDuringTheWakeSavesAtOnce_data() {
    QTest::addColumn<int>("signal");  // 0: the port's Quit
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("Quit on the port") << 0;
}

void HangingWakeTest::endDuringTheWakeSavesAtOnce() {
    QFETCH(int, signal);
    TemporaryFolder folder;
    const std::filesystem::path pidFile = folder.path() / "stand-in.pid";
    qputenv("DORVALE_STAND_IN_HANG", QByteArray::fromStdString(pidFile.string()));
    RunningProgram running({.listFile = kList});
    ClickEntry(1);
    Click("RemoveButton");
    ClickEntry(0);

    QElapsedTimer sinceEnd;
    bool asleep = false;
    QObject calls;
    // From within the wake: the command has been started before the wait began.
    QTimer::singleShot(0, [&] {
        asleep = running.program().objects.MainWindow->isAsleep();
        sinceEnd.start();
        if (signal != 0) {
            ::raise(signal);
        } else {
            Gdbus(&calls, PortCall("Quit"));
        }
    });
    Click("WakeButton");
    const int status = running.runUntilQuit();
    const qint64 took = sinceEnd.elapsed();
    qunsetenv("DORVALE_STAND_IN_HANG");
    for (QProcess* call : calls.findChildren<QProcess*>()) {
        call->waitForFinished(int(kMostWaitMs));
    }
    qInfo("ended %lld ms after the signal or call", took);

    QVERIFY(asleep);
    QCOMPARE(status, 0);
    QCOMPARE(running.folder().readListFile(), kAfterRemove);
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("ended after %1 ms").arg(took)));
    QCOMPARE(running.wakes(), (std::vector<std::vector<std::string>>{{"00:1a:2b:3c:4d:5e"}}));
    // Left to finish on its own.
    QTRY_VERIFY(StandInPid(pidFile) > 0);
    const pid_t standIn = StandInPid(pidFile);
    QVERIFY(Running(standIn));
    EndStandIn(standIn);
}

void HangingWakeTest::portAnswersDuringTheWake() {
    TemporaryFolder folder;
    const std::filesystem::path pidFile = folder.path() / "stand-in.pid";
    qputenv("DORVALE_STAND_IN_HANG", QByteArray::fromStdString(pidFile.string()));
    RunningProgram running({.listFile = kList});
    ClickEntry(0);

    qint64 infoMs = -1;
    QString info;
    QString busy;
    QTimer::singleShot(0, [&] {
        QObject* context = running.program().objects.App->qobject();
        auto* timer = new QElapsedTimer;
        timer->start();
        QProcess* call = Gdbus(context, PortCall("Info"));
        QObject::connect(call, &QProcess::finished, context, [&, call, timer, context] {
            infoMs = timer->elapsed();
            delete timer;
            info = QString::fromUtf8(call->readAllStandardOutput());
            // A second wake waits for none: it is refused while the first runs.
            QProcess* again = Gdbus(context, PortCall("Wake", {"Lamp"}));
            QObject::connect(again, &QProcess::finished, context, [&, again] {
                busy = QString::fromUtf8(again->readAllStandardError());
                ::raise(SIGTERM);
            });
        });
    });
    QElapsedTimer whole;
    whole.start();
    Click("WakeButton");
    QVERIFY(whole.elapsed() < kMostWaitMs);
    QCOMPARE(running.runUntilQuit(), 0);
    qunsetenv("DORVALE_STAND_IN_HANG");

    qInfo("Info answered in %lld ms during the wake", infoMs);
    QVERIFY2(infoMs >= 0 && infoMs < 200,
             qPrintable(QStringLiteral("Info took %1 ms").arg(infoMs)));
    QVERIFY2(info.contains("'title': 'Dorvale'"), qPrintable(info));
    QVERIFY2(busy.contains("io.github.dorvale.Port.Error.Busy"), qPrintable(busy));
    QCOMPARE(running.wakes().size(), std::size_t(1));
    QTRY_VERIFY(StandInPid(pidFile) > 0);
    EndStandIn(StandInPid(pidFile));
}

QTEST_APPLESS_MAIN(HangingWakeTest)
#include "HangingWakeTest.moc"
