// SPDX-License-Identifier: GPL-3.0-or-later
// The scripting port's orders to the list, called the way a script calls them, through gdbus on
// a session bus of the test's own (dbus-run-session): List shows the devices as the list does,
// Wake wakes by name, else by MAC address, with the same command as Wake up, and Add adds with
// the Add window's checks, shown at once and saved at quit. The wake command is the recording
// stand-in.
#include <QProcess>
#include <QTest>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Window.h"

using namespace steps;

namespace {

// The third entry's name is the address of the second. Asking for 00:11:22:33:44:55 can therefore
// mean either one, and the address that gets woken tells which rule was applied.
const std::string kList =
    "Office| 00:1a:2b:3c:4d:5e\n"
    "Lamp| 00:11:22:33:44:55\n"
    "00:11:22:33:44:55| aa:bb:cc:dd:ee:ff\n";

struct Answer {
    bool ok = false;
    QString output;
    QString errors;
};

// Runs gdbus to its end while the program's event loop turns.
Answer Gdbus(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(DORVALE_GDBUS), arguments);
    // Waiting has to keep the event loop turning: the port that gdbus calls lives in this same
    // process, and a blocking wait would keep it from answering until the time ran out.
    const bool ended =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000);
    // The exit status and code mean something only once the process has ended, so a call that is
    // still running after 30 s counts as failed.
    return {ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Takes the bare method name and completes it with the interface, so "Wake" becomes
// io.github.dorvale.Port.Wake; the arguments follow it in order as the method's parameters.
Answer Call(const QString& method, const QStringList& arguments = {}) {
    return Gdbus(QStringList{"call", "--session", "--dest", "io.github.dorvale.DORVALE",
                             "--object-path", "/DORVALE", "--method",
                             "io.github.dorvale.Port." + method} +
                 arguments);
}

}  // namespace

// Each test function, and each data row, starts its own program from kList, so an entry added by
// one is not seen by the next.
class PortOrdersTest : public QObject {
    Q_OBJECT

  private slots:
    void listAndIntrospection();
    void wakeByNameElseByMac_data();
    void wakeByNameElseByMac();
    void addWithTheAddWindowsChecks_data();
    void addWithTheAddWindowsChecks();
    void importLoopOfTheManual();
};

void PortOrdersTest::listAndIntrospection() {
    RunningProgram running({.listFile = kList});
    const Answer list = Call("List");
    QVERIFY2(list.ok, qPrintable(list.errors));
    // gdbus prints the reply as a tuple of one value, an array of pairs, hence the comma before
    // the last bracket. The order is that of the list file.
    QCOMPARE(list.output.trimmed(),
             QStringLiteral("([('Office', '00:1a:2b:3c:4d:5e'), ('Lamp', '00:11:22:33:44:55'), "
                            "('00:11:22:33:44:55', 'aa:bb:cc:dd:ee:ff')],)"));
    const Answer described = Gdbus({"introspect", "--session", "--dest",
                                    "io.github.dorvale.DORVALE", "--object-path", "/DORVALE"});
    QVERIFY2(described.ok, qPrintable(described.errors));
    // These are pieces of gdbus's own layout: "in" is padded with a second blank to line up with
    // "out", and the text for Add stops at the comma because gdbus puts further parameters on
    // lines of their own.
    for (const char* method : {"Wake(in  s name_or_mac)", "List(out a(ss) devices)",
                               "Add(in  s name,", "Quit()", "Info(out a{ss} info)"}) {
        QVERIFY2(described.output.contains(QLatin1String(method)), method);
    }
    // Counts the annotation over the whole output, so a doc string added to or taken from the
    // described interface changes this number.
    QCOMPARE(described.output.count(QStringLiteral("org.gtk.GDBus.DocString")), 7);
}

void PortOrdersTest::wakeByNameElseByMac_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("woken");  // the command's argument; empty: an error, no run
    QTest::addColumn<QString>("error");
    QTest::newRow("by name") << "Office"
                             << "00:1a:2b:3c:4d:5e"
                             << "";
    QTest::newRow("by MAC address") << "00:1a:2b:3c:4d:5e"
                                    << "00:1a:2b:3c:4d:5e"
                                    << "";
    // The command gets the address as the entry writes it, in lower case with colons, and not as
    // the caller typed it.
    QTest::newRow("by MAC address in another form") << "001A.2B3C.4D5E"
                                                    << "00:1a:2b:3c:4d:5e"
                                                    << "";
    // A name is looked for first, in the whole list.
    QTest::newRow("a name that is a MAC address") << "00:11:22:33:44:55"
                                                  << "aa:bb:cc:dd:ee:ff"
                                                  << "";
    QTest::newRow("no such device") << "Kitchen"
                                    << ""
                                    << "io.github.dorvale.Port.Error.NoSuchDevice";
    // "Off" begins "Office" but is refused: a name has to match whole.
    QTest::newRow("a part of a name") << "Off"
                                      << ""
                                      << "io.github.dorvale.Port.Error.NoSuchDevice";
}

void PortOrdersTest::wakeByNameElseByMac() {
    QFETCH(QString, asked);
    QFETCH(QString, woken);
    QFETCH(QString, error);
    RunningProgram running({.listFile = kList});
    // Selects Lamp, which no row wakes, so a wake that followed the selection instead of the
    // argument would show up in the recorded runs.
    ClickEntry(1);
    const Answer answer = Call("Wake", {asked});
    QCOMPARE(answer.ok, error.isEmpty());
    // An empty error is contained in any text, so for the rows that succeed only the comparison of
    // ok above decides.
    QVERIFY2(answer.errors.contains(error), qPrintable(answer.errors));
    using Runs = std::vector<std::vector<std::string>>;
    if (woken.isEmpty()) {
        QCOMPARE(running.wakes(), Runs{});
    } else {
        // Run from the event loop once the caller has its answer.
        QTRY_COMPARE(running.wakes(), Runs{{woken.toStdString()}});
    }
    // The selection stays, and the main window is awake again.
    QCOMPARE(Selected(running), 1L);
    QVERIFY(!running.program().objects.MainWindow->isAsleep());
}

void PortOrdersTest::addWithTheAddWindowsChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("entry");  // the entry added; empty: refused with `error`
    QTest::addColumn<QString>("error");
    const QString mac = "00:1a:2b:3c:4d:5f";
    QTest::newRow("added") << "NAS" << mac << "NAS| 00:1a:2b:3c:4d:5f"
                           << "";
    // Only the grouping is changed: 001A.2B3C.4D5F becomes six pairs joined by colons, and the
    // capitals stay.
    QTest::newRow("another form, as a paste spreads it") << "NAS"
                                                         << "001A.2B3C.4D5F"
                                                         << "NAS| 00:1A:2B:3C:4D:5F"
                                                         << "";
    // The digits are not checked for being hexadecimal; six parts of two characters are enough
    // here.
    QTest::newRow("any two characters a field holds") << "Büro"
                                                      << "zz:zz:zz:zz:zz:zz"
                                                      << "Büro| zz:zz:zz:zz:zz:zz"
                                                      << "";
    // The longest name that is accepted; the row with 80 characters below is the first length
    // refused.
    QTest::newRow("79 characters")
        << QString(79, 'n') << mac << QString(79, 'n') + "| 00:1a:2b:3c:4d:5f"
        << "";
    const QString badName = "io.github.dorvale.Port.Error.InvalidName";
    const QString badMac = "io.github.dorvale.Port.Error.InvalidMac";
    QTest::newRow("empty name") << "" << mac << "" << badName;
    QTest::newRow("80 characters") << QString(80, 'n') << mac << "" << badName;
    // In the list file a bar parts the name from the address and a line feed ends the entry, so
    // either one inside a name would change how the line reads.
    QTest::newRow("bar in the name") << "a|b" << mac << "" << badName;
    QTest::newRow("colon in the name") << "a:b" << mac << "" << badName;
    QTest::newRow("line feed in the name") << "a\nb" << mac << "" << badName;
    QTest::newRow("five parts") << "NAS"
                                << "00:1a:2b:3c:4d"
                                << "" << badMac;
    // There are six parts, as there should be, but each has one character instead of two.
    QTest::newRow("one-digit parts") << "NAS"
                                     << "0:1:2:3:4:5"
                                     << "" << badMac;
    QTest::newRow("bar in a part") << "NAS"
                                   << "00:1a:2b:3c:4d:5|"
                                   << "" << badMac;
    QTest::newRow("empty address") << "NAS"
                                   << ""
                                   << "" << badMac;
}

void PortOrdersTest::addWithTheAddWindowsChecks() {
    QFETCH(QString, name);
    QFETCH(QString, mac);
    QFETCH(QString, entry);
    QFETCH(QString, error);
    RunningProgram running({.listFile = kList});
    const Answer answer = Call("Add", {name, mac});
    QCOMPARE(answer.ok, error.isEmpty());
    QVERIFY2(answer.errors.contains(error), qPrintable(answer.errors));
    // Taken from the running list before the quit, so that the file can be compared afterwards
    // with what was shown.
    std::vector<std::string> expected = Entries(running);
    if (!entry.isEmpty()) {
        // Shown at once, at the bottom.
        QCOMPARE(List()->model()->rowCount(), 4);
        QCOMPARE(expected.back(), entry.toStdString());
    } else {
        QCOMPARE(List()->model()->rowCount(), 3);
    }
    // The quit has to come before the file is read, because an added entry is saved only then. For
    // a refused call the same comparison shows that the file still holds the three entries.
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.folder().readListFile(), Lines(expected));
}

// The manual's loop that adds what WakeOnLAN --neighbours prints, fed with two such lines.
void PortOrdersTest::importLoopOfTheManual() {
    RunningProgram running({.listFile = kList});
    QProcess shell;
    // With only the bar in IFS, read splits "NAS| 00:1a:2b:3c:4d:5f" into "NAS" and an address
    // that still starts with a blank, which ${mac# } removes. The doubled backslashes leave \n for
    // printf to turn into line feeds.
    shell.start(QStringLiteral("sh"),
                {"-c",
                 "printf 'NAS| 00:1a:2b:3c:4d:5f\\nPC 2| 00:11:22:33:44:66\\n' |"
                 " while IFS='|' read -r name mac; do\n"
                 "    " DORVALE_GDBUS " call --session --dest io.github.dorvale.DORVALE"
                 " --object-path /DORVALE \\\n"
                 "        --method io.github.dorvale.Port.Add \"$name\" \"${mac# }\"; done"});
    QVERIFY(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 30000));
    // The shell reports the status of the last call in the loop only; a failure of the first one
    // shows in the number of entries below.
    QCOMPARE(shell.exitCode(), 0);
    std::vector<std::string> expected = Entries(running);
    // Three entries from kList and the two imported ones, which follow at indexes 3 and 4 in the
    // order they were printed.
    QCOMPARE(expected.size(), std::size_t(5));
    QCOMPARE(expected[3], std::string("NAS| 00:1a:2b:3c:4d:5f"));
    QCOMPARE(expected[4], std::string("PC 2| 00:11:22:33:44:66"));
}

// This main creates no application object of its own; the test functions build a RunningProgram
// instead.
QTEST_APPLESS_MAIN(PortOrdersTest)
#include "PortOrdersTest.moc"
