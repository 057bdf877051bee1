// SPDX-License-Identifier: GPL-3.0-or-later
// Waking the selected device: which ways run the wake command, with what
// argument, and that nothing else happens. The command is the recording
// stand-in; it sends nothing.
#include <signal.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "GuiSteps.h"
#include "HostileTexts.h"
#include "ProgramFixture.h"
#include "TemporaryFolder.h"
#include "platform/Window.h"

using namespace steps;

namespace {

// The hanging stand-in's process id, once it has written it.
pid_t StandInPid(const std::filesystem::path& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

using Runs = std::vector<std::vector<std::string>>;

// Drives the main window through its wake button, menu action and double-click, then compares the
// recorded runs of the command, argument by argument, with the runs a row expects. Each test
// starts a RunningProgram, selects a row where the case asks for it, triggers the wake and reads
// running.wakes() straight after, without waiting. The outer list holds one item per run and the
// inner list that run's arguments, so "no run" and "a run without arguments" are different
// results. Around the wake, the tests also check that selection, entries, windows and questions
// stay as they were.
enum class Trigger { Button, Menu, DoubleClick };

// The row matters only to a double-click, which lands on an entry itself. The button and the menu
// act on whatever is selected, so the caller has to select first.
void Wake(Trigger trigger, int row) {
    switch (trigger) {
        case Trigger::Button:
            Click("WakeButton");
            break;
        case Trigger::Menu:
            MenuAction("MenuWake")->trigger();
            break;
        case Trigger::DoubleClick:
            DoubleClickEntry(row);
            break;
    }
}

}  // namespace

// QTest can carry a type of our own in a data column only if the meta-type system knows it. The
// declaration must stand at global scope, outside the unnamed namespace, and before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(RunningProgram::Options::WakeCommand)

class WakeTest : public QObject {
    Q_OBJECT

  private slots:
    void eachWayRunsTheCommandOnce_data();
    void eachWayRunsTheCommandOnce();
    void commandIsLookedUpThenMayBeMissing_data();
    void commandIsLookedUpThenMayBeMissing();
    void hostileAddressStaysOneArgument_data();
    void hostileAddressStaysOneArgument();
    void windowSleepsWhileTheCommandRunsThenHasItsFocusBack_data();
    void windowSleepsWhileTheCommandRunsThenHasItsFocusBack();
};

void WakeTest::eachWayRunsTheCommandOnce_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<bool>("select");
    QTest::addColumn<int>("times");
    // One list of arguments per run.
    QTest::addColumn<QList<QByteArrayList>>("runs");
    const QByteArray office = "Office| 00:1a:2b:3c:4d:5e";
    const QList<QByteArrayList> once{{"00:1a:2b:3c:4d:5e"}};
    const QList<QByteArrayList> none;
    QTest::newRow("button") << office << Trigger::Button << true << 1 << once;
    QTest::newRow("menu") << office << Trigger::Menu << true << 1 << once;
    QTest::newRow("double-click") << office << Trigger::DoubleClick << true << 1 << once;
    QTest::newRow("button twice") << office << Trigger::Button << true << 2 << (once + once);
    QTest::newRow("double-click twice")
        << office << Trigger::DoubleClick << true << 2 << (once + once);
    QTest::newRow("no selection, button") << office << Trigger::Button << false << 1 << none;
    QTest::newRow("no selection, menu") << office << Trigger::Menu << false << 1 << none;
    QTest::newRow("no bar") << QByteArray("Office 00:1a:2b:3c:4d:5e") << Trigger::Button << true
                            << 1 << none;
    // Without the blank after the bar the address starts right after it, blanks trimmed.
    QTest::newRow("no blank after the bar")
        << QByteArray("NAS|aa:bb:cc:dd:ee:ff") << Trigger::Button << true << 1
        << QList<QByteArrayList>{{"aa:bb:cc:dd:ee:ff"}};
    QTest::newRow("tab after the bar") << QByteArray("NAS|\taa:bb:cc:dd:ee:ff ") << Trigger::Menu
                                       << true << 1 << QList<QByteArrayList>{{"aa:bb:cc:dd:ee:ff"}};
    QTest::newRow("nothing after the blank")
        << QByteArray("Lamp| ") << Trigger::Button << true << 1 << QList<QByteArrayList>{{}};
    QTest::newRow("carriage return of a CRLF file")
        << QByteArray("Office| 00:1a:2b:3c:4d:5e\r") << Trigger::Menu << true << 1
        << QList<QByteArrayList>{{"00:1a:2b:3c:4d:5e\r"}};
}

void WakeTest::eachWayRunsTheCommandOnce() {
    QFETCH(QByteArray, entry);
    QFETCH(Trigger, trigger);
    QFETCH(bool, select);
    QFETCH(int, times);
    QFETCH(QList<QByteArrayList>, runs);
    // The entry between two others: the selected one is woken, not the first.
    const std::string file = "Other| 11:11:11:11:11:11\n" + entry.toStdString() + "\nLast| 1\n";
    RunningProgram running({.listFile = file});
    if (select) {
        ClickEntry(1);
    }
    // Taken after the selection and before the wake, so that the comparisons below show only what
    // the wake itself changed.
    const std::vector<std::string> entries = Entries(running);
    const QStringList windows = VisibleWindows();
    for (int i = 0; i < times; ++i) {
        Wake(trigger, 1);
    }
    Runs expected;
    for (const QByteArrayList& run : runs) {
        expected.push_back(Strings(run));
    }
    QCOMPARE(running.wakes(), expected);
    // Row 1 is the middle entry. When nothing was clicked the selection must still read -1, so a
    // wake does not select a row by itself.
    QCOMPARE(Selected(running), select ? 1L : -1L);
    QCOMPARE(Entries(running), entries);
    QCOMPARE(VisibleWindows(), windows);
    QVERIFY(running.requester().questions.empty());
}

void WakeTest::commandIsLookedUpThenMayBeMissing_data() {
    using WakeCommand = RunningProgram::Options::WakeCommand;
    QTest::addColumn<WakeCommand>("where");
    QTest::addColumn<int>("runs");
    // Both places where the command can be found must give exactly one run; a second run would
    // mean that it was started from more than one place.
    QTest::newRow("on the search path") << WakeCommand::OnSearchPath << 1;
    QTest::newRow("in the program folder") << WakeCommand::InProgramFolder << 1;
    QTest::newRow("nowhere") << WakeCommand::Missing << 0;
}

void WakeTest::commandIsLookedUpThenMayBeMissing() {
    using WakeCommand = RunningProgram::Options::WakeCommand;
    QFETCH(WakeCommand, where);
    QFETCH(int, runs);
    const std::string file = "Office| 00:1a:2b:3c:4d:5e\n";
    RunningProgram running({.listFile = file, .wakeCommand = where});
    ClickEntry(0);
    const QStringList windows = VisibleWindows();
    Click("WakeButton");
    QCOMPARE(running.wakes().size(), std::size_t(runs));
    // A missing command is not reported, and changes nothing.
    QCOMPARE(Selected(running), 0L);
    QCOMPARE(VisibleWindows(), windows);
    QVERIFY(running.requester().questions.empty());
    QCOMPARE(running.quit(), 0);
    // Read after the program has quit, so that anything written on the way out is covered too: the
    // list file must hold the same bytes as at the start.
    QCOMPARE(running.folder().readListFile(), file);
}

void WakeTest::hostileAddressStaysOneArgument_data() {
    QTest::addColumn<QByteArray>("text");
    // One row per text, named by its label, so a failure points to the text without printing it.
    for (const dorvale::test::HostileText& hostile : dorvale::test::HostileTexts()) {
        QTest::newRow(hostile.label) << QByteArray::fromStdString(hostile.text);
    }
}

void WakeTest::hostileAddressStaysOneArgument() {
    QFETCH(QByteArray, text);
    const std::string mac = text.toStdString();
    RunningProgram running;
    // Straight into the list: some of the texts could not be one line of a file.
    running.program().objects.DeviceListView->insert("Name| " + mac, 0);
    ClickEntry(0);
    Click("WakeButton");

    Runs expected;
    // The empty text has to be handled first, because front() must not be called on an empty
    // string. It still expects one run, without an argument.
    if (mac.empty()) {
        expected = {{}};
    } else if (mac.front() != '-') {  // a leading "-" would be taken for an option
        // The only text that long is ASCII: 246 characters are 246 bytes.
        expected = {{mac.substr(0, 246)}};
    }
    QCOMPARE(running.wakes(), expected);
}

void WakeTest::windowSleepsWhileTheCommandRunsThenHasItsFocusBack_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("the button, Space") << "WakeButton";
    QTest::newRow("the list, Return") << "DeviceList";
}

void WakeTest::windowSleepsWhileTheCommandRunsThenHasItsFocusBack() {
    QFETCH(QString, focused);
    // The stand-in hangs until the test ends it, so the sleep is seen however fast it runs.
    TemporaryFolder folder;
    const std::filesystem::path pidFile = folder.path() / "stand-in.pid";
    qputenv("DORVALE_STAND_IN_HANG", QByteArray::fromStdString(pidFile.string()));
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    ClickEntry(0);
    QWidget* widget = focused == "DeviceList" ? static_cast<QWidget*>(List())
                                              : RunningProgram::find<QPushButton>("WakeButton");
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    // The wake runs the event loop until the command ends: looked at from inside it, once the
    // stand-in is there, and then the stand-in is ended (the program reaps its own child).
    bool asleep = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (const pid_t standIn = StandInPid(pidFile); standIn > 0) {
            look.stop();
            asleep = running.program().objects.MainWindow->isAsleep() && !widget->isEnabled();
            ::kill(standIn, SIGKILL);
        }
    });
    look.start(1);
    QTest::keyClick(widget, focused == "DeviceList" ? Qt::Key_Return : Qt::Key_Space);
    qunsetenv("DORVALE_STAND_IN_HANG");
    QCOMPARE(running.wakes().size(), std::size_t(1));
    QVERIFY(asleep);
    QTRY_VERIFY(!running.program().objects.MainWindow->isAsleep());
    QVERIFY(widget->isEnabled());
    QVERIFY(widget->hasFocus());
}

QTEST_APPLESS_MAIN(WakeTest)
#include "WakeTest.moc"
