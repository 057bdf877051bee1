// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: the list's keys, with what each one selects, wakes and writes
// to the list file; the keys of the menus; Escape in every window; and where
// the focus is when a device window opens.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/Window.h"

using namespace steps;

namespace {

// Three entries, A to C; each wakes the address ending in its own letter.
const std::string kList = "A| 00:00:00:00:00:0a\nB| 00:00:00:00:00:0b\nC| 00:00:00:00:00:0c\n";

std::string Order(const std::vector<std::string>& entries) {
    std::string letters;
    for (const std::string& entry : entries) {
        letters += entry.substr(0, 1);
    }
    return letters;
}

std::string FileOf(const QByteArray& order) {
    std::string file;
    for (const char letter : order) {
        file += std::string(1, letter) + "| 00:00:00:00:00:0" +
                std::string(1, char(letter - 'A' + 'a')) + "\n";
    }
    return file;
}

QWidget* Window(const char* name) {
    return RunningProgram::find<QWidget>(name);
}

// Gives the list the keyboard as a user's Tab or click would: Qt makes its
// first row current then, without selecting it.
void FocusList() {
    QWidget* main = Window("MainWindow");
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    List()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void listKeys_data();
    void listKeys();
    void menuTitlesOpenWithAlt();
    void escapeClosesEveryWindowButTheMain_data();
    void escapeClosesEveryWindowButTheMain();
    void deviceWindowsOpenWithTheFocusInTheName_data();
    void deviceWindowsOpenWithTheFocusInTheName();
};

void KeyboardTest::listKeys_data() {
    QTest::addColumn<int>("selected");  // before the key; -1: none
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QByteArray>("order");  // the list, and the file at quit
    QTest::addColumn<QByteArray>("woken");  // the last letters of the addresses woken
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int keypad = Qt::KeypadModifier;
    const auto row = [](const char* name, int selected, Qt::Key key, int modifiers,
                        int selectedAfter, const char* order, const char* woken) {
        QTest::newRow(name) << selected << int(key) << modifiers << selectedAfter
                            << QByteArray(order) << QByteArray(woken);
    };
    // Nothing selected: the first key picks an end of the list.
    row("none, Down: the first", -1, Qt::Key_Down, none, 0, "ABC", "");
    row("none, Page Down: the first", -1, Qt::Key_PageDown, none, 0, "ABC", "");
    row("none, Home: the first", -1, Qt::Key_Home, none, 0, "ABC", "");
    row("none, Up: the last", -1, Qt::Key_Up, none, 2, "ABC", "");
    row("none, Page Up: the last", -1, Qt::Key_PageUp, none, 2, "ABC", "");
    row("none, End: the last", -1, Qt::Key_End, none, 2, "ABC", "");
    row("none, Return: nothing", -1, Qt::Key_Return, none, -1, "ABC", "");
    row("none, Delete: nothing", -1, Qt::Key_Delete, none, -1, "ABC", "");
    row("none, Ctrl+Down: nothing", -1, Qt::Key_Down, ctrl, -1, "ABC", "");
    // A selection: the keys move it, act on it, or move the entry.
    row("middle, Down", 1, Qt::Key_Down, none, 2, "ABC", "");
    row("middle, Up", 1, Qt::Key_Up, none, 0, "ABC", "");
    row("middle, Home: the first entry", 1, Qt::Key_Home, none, 0, "ABC", "");
    row("middle, End: the last entry", 1, Qt::Key_End, none, 2, "ABC", "");
    row("first, Return wakes it", 0, Qt::Key_Return, none, 0, "ABC", "a");
    row("middle, keypad Enter wakes it", 1, Qt::Key_Enter, keypad, 1, "ABC", "b");
    // The entry after it is selected then, so Delete again goes on.
    row("middle, Delete removes it", 1, Qt::Key_Delete, none, 1, "AC", "");
    row("first, Ctrl+Down moves it down", 0, Qt::Key_Down, ctrl, 1, "BAC", "");
    row("last, Ctrl+Up moves it up", 2, Qt::Key_Up, ctrl, 1, "ACB", "");
    row("first, Ctrl+Up stays", 0, Qt::Key_Up, ctrl, 0, "ABC", "");
    row("last, Ctrl+Down stays", 2, Qt::Key_Down, ctrl, 2, "ABC", "");
}

void KeyboardTest::listKeys() {
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, selectedAfter);
    QFETCH(QByteArray, order);
    QFETCH(QByteArray, woken);
    RunningProgram running({.listFile = kList});
    FocusList();
    if (selected >= 0) {
        running.program().objects.DeviceListView->setActive(selected);
    }
    QCOMPARE(Selected(running), long(selected));
    QTest::keyClick(List(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Selected(running), long(selectedAfter));
    QCOMPARE(Order(Entries(running)), order.toStdString());
    std::vector<std::vector<std::string>> wakes;
    for (const char letter : woken) {
        wakes.push_back({"00:00:00:00:00:0" + std::string(1, letter)});
    }
    QCOMPARE(running.wakes(), wakes);
    // The same key again goes on from there, as the list's own keys do.
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.folder().readListFile(), FileOf(order));
}

void KeyboardTest::menuTitlesOpenWithAlt() {
    RunningProgram running;
    QWidget* main = Window("MainWindow");
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    const struct {
        Qt::Key key;
        int menu;
    } titles[] = {{Qt::Key_P, 0}, {Qt::Key_M, 1}};
    for (const auto& title : titles) {
        QTest::keyClick(main, title.key, Qt::AltModifier);
        QMenu* menu = bar->actions().at(title.menu)->menu();
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }
    // The Ctrl shortcuts stay: Ctrl+Q quits.
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
    std::uint32_t mask = 0;
    QCOMPARE(running.program().objects.App->newInput(mask), platform::Application::kReturnIdQuit);
}

enum class Opener { AddButton, EditButton, MenuAbout, MenuAboutMui, MenuMuiSettings, F1, None };
Q_DECLARE_METATYPE(Opener)

void KeyboardTest::escapeClosesEveryWindowButTheMain_data() {
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<QString>("window");
    QTest::newRow("Add device") << Opener::AddButton << "AddWindow";
    QTest::newRow("Edit device") << Opener::EditButton << "EditWindow";
    QTest::newRow("About") << Opener::MenuAbout << "AboutWindow";
    QTest::newRow("About the toolkit") << Opener::MenuAboutMui << "ToolkitAboutWindow";
    QTest::newRow("Toolkit settings") << Opener::MenuMuiSettings << "ToolkitSettingsWindow";
    QTest::newRow("Help viewer") << Opener::F1 << "HelpViewer";
    QTest::newRow("main window: neither closes nor quits") << Opener::None << "MainWindow";
}

void KeyboardTest::escapeClosesEveryWindowButTheMain() {
    QFETCH(Opener, opener);
    QFETCH(QString, window);
    RunningProgram running({.listFile = kList});
    running.program().objects.DeviceListView->setActive(1);
    QWidget* main = Window("MainWindow");
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    switch (opener) {
        case Opener::AddButton:
            Click("AddButton");
            break;
        case Opener::EditButton:
            Click("EditButton");
            break;
        case Opener::MenuAbout:
            MenuAction("MenuAbout")->trigger();
            break;
        case Opener::MenuAboutMui:
            MenuAction("MenuAboutMui")->trigger();
            break;
        case Opener::MenuMuiSettings:
            MenuAction("MenuMuiSettings")->trigger();
            break;
        case Opener::F1:
            QTest::keyClick(main, Qt::Key_F1);
            break;
        case Opener::None:
            break;
    }
    QWidget* opened = nullptr;
    QTRY_VERIFY((opened = Window(window.toLatin1().constData())) != nullptr);
    QTRY_VERIFY(opened->isVisible());
    opened->activateWindow();
    QTRY_VERIFY(opened->isActiveWindow());
    // Sent where the keyboard is: a field of a device window passes it on.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : opened;
    QTest::keyClick(focus, Qt::Key_Escape);
    if (opener == Opener::None) {
        QVERIFY(main->isVisible());
        std::uint32_t mask = 0;
        QCOMPARE(running.program().objects.App->newInput(mask), 0L);
        return;
    }
    QTRY_VERIFY(opened == nullptr || !opened->isVisible());
    // The device windows close as with their close button: the main window
    // wakes, and the list is as it was.
    QVERIFY(!running.program().objects.MainWindow->isAsleep());
    QCOMPARE(Order(Entries(running)), std::string("ABC"));
    QCOMPARE(Selected(running), 1L);
}

void KeyboardTest::deviceWindowsOpenWithTheFocusInTheName_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("confirm");  // left by a confirmation, not by Cancel
    QTest::newRow("Add, after Cancel") << "Add" << false;
    QTest::newRow("Add, after adding") << "Add" << true;
    QTest::newRow("Edit, after Cancel") << "Edit" << false;
    QTest::newRow("Edit, after editing") << "Edit" << true;
}

void KeyboardTest::deviceWindowsOpenWithTheFocusInTheName() {
    QFETCH(QString, prefix);
    QFETCH(bool, confirm);
    const QByteArray p = prefix.toLatin1();
    RunningProgram running({.listFile = kList});
    const auto open = [&] {
        running.program().objects.DeviceListView->setActive(0);
        Click(p + "Button");
        QTRY_VERIFY(Window(p + "Window")->isVisible());
    };
    // Offscreen a new window is not always made the active one; the focus
    // within the window is what the keyboard reaches once it is.
    const auto focusIn = [&p] {
        QWidget* focus = Window(p + "Window")->focusWidget();
        return focus != nullptr ? focus->objectName() : QString();
    };
    open();
    QTRY_COMPARE(focusIn(), prefix + "NameField");
    // Leave it with the focus on a button, as a user who tabbed there does.
    QLineEdit* name = Field(prefix + "NameField");
    name->selectAll();
    Type(name, "Z");
    for (int i = 1; i <= 6; ++i) {
        Type(Field(QStringLiteral("%1MacField%2").arg(prefix).arg(i)), "zz");
    }
    const QByteArray button = p + (confirm ? "OkButton" : "CancelButton");
    RunningProgram::find<QPushButton>(button)->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focusIn(), QString::fromLatin1(button));
    QTest::keyClick(RunningProgram::find<QPushButton>(button), Qt::Key_Space);
    QTRY_VERIFY(!Window(p + "Window")->isVisible());

    // The next opening starts in the name field again, so typing goes there
    // and presses nothing.
    open();
    QTRY_COMPARE(focusIn(), prefix + "NameField");
    Type(Window(p + "Window")->focusWidget(), "Office");
    QVERIFY(Window(p + "Window")->isVisible());
    QVERIFY(Field(prefix + "NameField")->text().endsWith("Office"));
}

QTEST_APPLESS_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
