// SPDX-License-Identifier: GPL-3.0-or-later
// Which field contents a confirmation accepts, and where a refusal leaves
// the focus, typed into the Add window as a user would.
#include <QTest>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Window.h"

using namespace steps;

// Types a name and six address parts into the Add window, presses OK, and checks one of two
// outcomes. A row with an empty "added" column expects a refusal: the window stays open, the focus
// is on the named field and the list is unchanged. Otherwise the window must close and the new
// entry must follow the one that was already in the file. Each row starts its own program on a
// one-entry list, so no row sees what another one added.
class CheckDeviceFieldsTest : public QObject {
    Q_OBJECT

  private slots:
    void confirmationChecksTheFields_data();
    void confirmationChecksTheFields();
};

void CheckDeviceFieldsTest::confirmationChecksTheFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QByteArray>("added");  // empty: refused
    QTest::addColumn<QString>("focus");     // where a refusal leaves it
    const QStringList good{"00", "1a", "2b", "3c", "4d", "5e"};
    // The name and the six parts are bad together, so the focus ends on the last field checked,
    // the sixth part.
    QTest::newRow("all empty") << "" << QStringList(6, "") << QByteArray() << "AddMacField6";
    QTest::newRow("empty name only") << "" << good << QByteArray() << "AddNameField";
    QTest::newRow("fourth part one character")
        << "Office" << QStringList{"00", "1a", "2b", "3", "4d", "5e"} << QByteArray()
        << "AddMacField4";
    QTest::newRow("first part empty") << "Office" << QStringList{"", "1a", "2b", "3c", "4d", "5e"}
                                      << QByteArray() << "AddMacField1";
    // Every bad field takes the focus in turn: the last one keeps it.
    QTest::newRow("empty name and short second part")
        << "" << QStringList{"00", "1", "2b", "3c", "4d", "5e"} << QByteArray() << "AddMacField2";
    // Only an empty name is refused. The blank is kept, and "| " follows it, which gives " |
    // 00:1a:2b:3c:4d:5e".
    QTest::newRow("name of one blank")
        << " " << good << QByteArray(" | 00:1a:2b:3c:4d:5e") << QString();
    // A part needs two characters, not two hex digits: even two blanks pass, and stand between
    // their colons as they were typed.
    QTest::newRow("any two characters, case kept")
        << "Office" << QStringList{"zz", "G7", "  ", "Ab", "4d", "5e"}
        << QByteArray("Office| zz:G7:  :Ab:4d:5e") << QString();
}

void CheckDeviceFieldsTest::confirmationChecksTheFields() {
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    QFETCH(QByteArray, added);
    QFETCH(QString, focus);
    const std::string file = "Office| 00:1a:2b:3c:4d:5e\n";
    RunningProgram running({.listFile = file});
    Click("AddButton");
    QWidget* window = RunningProgram::find<QWidget>("AddWindow");
    QTRY_VERIFY(window->isVisible());
    Type(Field("AddNameField"), name);
    for (int i = 0; i < 6; ++i) {
        // The fields are numbered from 1 and the parts from 0, so parts[3] goes into AddMacField4.
        Type(Field(QStringLiteral("AddMacField%1").arg(i + 1)), parts[i]);
    }
    Click("AddOkButton");

    if (added.isEmpty()) {
        // Refused without a word: the dialog stays, and so does the sleep.
        QVERIFY(window->focusWidget());
        QCOMPARE(window->focusWidget()->objectName(), focus);
        QCOMPARE(VisibleWindows(), (QStringList{"AddWindow", "MainWindow"}));
        QVERIFY(running.requester().questions.empty());
        QVERIFY(running.program().objects.MainWindow->isAsleep());
        QCOMPARE(Entries(running), std::vector<std::string>{"Office| 00:1a:2b:3c:4d:5e"});
    } else {
        // The macro keeps the event loop turning until the window is hidden, so the entries are
        // compared only after the dialog has closed.
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(Entries(running),
                 (std::vector<std::string>{"Office| 00:1a:2b:3c:4d:5e", added.toStdString()}));
    }
}

QTEST_APPLESS_MAIN(CheckDeviceFieldsTest)
#include "CheckDeviceFieldsTest.moc"
