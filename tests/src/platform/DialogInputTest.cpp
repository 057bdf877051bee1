// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and text that do what the screen shows: Return on a focused button presses it in every
// window, Alt with a letter never types into a field, Escape in an open drop-down closes only
// the drop-down, F1 opens the page of the window it is pressed in, the six MAC fields keep their
// order in a right-to-left language, and no line break reaches a field, however it comes.
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "EveryWindow.h"
#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Window.h"

using namespace steps;

namespace {

// Drives the windows of a running program with made-up key, clipboard and drop events, then checks
// which windows are open, what the fields hold and what was woken or saved. Each case builds its
// own RunningProgram, opens a window, and activates it where focus matters before it sends a key.
// A method ending in _data fills the table that the method of the same name fetches row by row.
// Showing, hiding and focus changes arrive through the event loop, so those checks wait with QTRY
// macros. The layout direction belongs to the whole application, and cleanup therefore resets it
// after each case.
const std::string kList = "Office| 00:1a:2b:3c:4d:5e\n";

QWidget* Window(const char* name) {
    return RunningProgram::find<QWidget>(name);
}

// "Close" is no object name here but stands for the standard button of the window's button box;
// every other name is looked up as an object name. The result is null when the box or the button
// is missing, so the caller checks it before use.
QPushButton* ButtonIn(QWidget* window, const QString& name) {
    if (name == "Close") {
        auto* box = window->findChild<QDialogButtonBox*>();
        return box != nullptr ? box->button(QDialogButtonBox::Close) : nullptr;
    }
    return window->findChild<QPushButton*>(name);
}

// A widget has the keyboard focus only while its window is active, and the window system may grant
// activation late. Call this before waiting for hasFocus().
void Activate(QWidget* window) {
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
}

// MacField("Add", 1) gives "AddMacField1"; the numbers run from 1 to 6, not from 0.
QString MacField(const QString& prefix, int number) {
    return QStringLiteral("%1MacField%2").arg(prefix).arg(number);
}

// A help file whose pages are named other than the windows' pages.
const char kOtherGuide[] =
    "@database Other.guide\n"
    "@node Main \"Other contents\"\nThe contents.\n@endnode\n"
    "@node Elsewhere \"Elsewhere\"\nAnother page.\n@endnode\n";

}  // namespace

// Lets the enum travel through QVariant as a column of test data. It has to stand outside any
// namespace and before the first addColumn<ShownWindow>.
Q_DECLARE_METATYPE(ShownWindow)

class DialogInputTest : public QObject {
    Q_OBJECT

  private slots:
    // A case that fails half-way leaves the next one its own direction.
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void heldReturnPressesOnce();
    void altWithALetterNeverTypes_data();
    void altWithALetterNeverTypes();
    void escapeInAnOpenDropDownClosesOnlyIt();
    void f1OpensThePageOfTheWindow_data();
    void f1OpensThePageOfTheWindow();
    void macFieldsKeepTheirOrderRightToLeft();
    void lineBreaksNeverReachTheListFile_data();
    void lineBreaksNeverReachTheListFile();
};

// The key and its modifiers are stored as plain ints and cast back in the test. Enter on the
// keypad is a key of its own and comes with KeypadModifier, so rows with it cover a different
// event from Return.
void DialogInputTest::returnPressesTheFocusedButton_data() {
    QTest::addColumn<ShownWindow>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int keypad = Qt::KeypadModifier;
    const int none = Qt::NoModifier;
    const int enter = Qt::Key_Enter;
    const int ret = Qt::Key_Return;
    QTest::newRow("main, Add") << ShownWindow::Main << "AddButton" << ret << none;
    QTest::newRow("main, Wake up, keypad Enter")
        << ShownWindow::Main << "WakeButton" << enter << keypad;
    QTest::newRow("Add, Cancel") << ShownWindow::Add << "AddCancelButton" << ret << none;
    QTest::newRow("Add, Add") << ShownWindow::Add << "AddOkButton" << enter << keypad;
    QTest::newRow("Edit, Edit") << ShownWindow::Edit << "EditOkButton" << ret << none;
    QTest::newRow("About, Close") << ShownWindow::About << "Close" << ret << none;
    QTest::newRow("toolkit About, Close") << ShownWindow::ToolkitAbout << "Close" << ret << none;
    QTest::newRow("settings, Forget")
        << ShownWindow::Settings << "ForgetWindowPositions" << ret << none;
    QTest::newRow("settings, Close") << ShownWindow::Settings << "Close" << enter << keypad;
    QTest::newRow("help, Contents") << ShownWindow::Help << "HelpContentsButton" << ret << none;
}

// Focuses one button, sends it one key, and checks both the click signal and what followed from
// it.
void DialogInputTest::returnPressesTheFocusedButton() {
    QFETCH(ShownWindow, window);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    RunningProgram running({.listFile = kList});
    QWidget* shown = ShowWindow(running, window);
    QVERIFY(shown != nullptr);
    // The first entry is made active so that waking has a device to act on; the address expected
    // below is the one in kList.
    if (window == ShownWindow::Main) {
        running.program().objects.DeviceListView->setActive(0);
    }
    Activate(shown);
    QPushButton* pressed = ButtonIn(shown, button);
    QVERIFY(pressed != nullptr && pressed->isEnabled());
    pressed->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(pressed->hasFocus());
    // The spy must exist before the key is sent. A count of exactly 1 also rules out a key that
    // presses the button and then is handled a second time by the window.
    QSignalSpy clicked(pressed, &QPushButton::clicked);
    QTest::keyClick(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicked.count(), 1);
    // What the click does happened: here, whichever of these the button does.
    if (button == "AddButton") {
        QTRY_VERIFY(Window("AddWindow")->isVisible());
    } else if (button == "WakeButton") {
        // One wake with one address: the outer list holds the wakes, the inner one the arguments
        // of each.
        QCOMPARE(running.wakes(), (std::vector<std::vector<std::string>>{{"00:1a:2b:3c:4d:5e"}}));
    } else if (button == "AddOkButton") {
        QVERIFY(Window("AddWindow")->isVisible());  // refused: the fields are empty
    } else if (button == "ForgetWindowPositions") {
        // This button acts on stored positions and must leave its window open, unlike the buttons
        // of the last branch.
        QVERIFY(shown->isVisible());
    } else if (button != "HelpContentsButton") {
        // What is left are Cancel, Edit and the Close buttons, which all end their window. For the
        // help window's Contents button the click count is the whole check.
        QTRY_VERIFY(!shown->isVisible());
    }
}

// Holding Return down must not wake the device again with each repeat of the keyboard.
void DialogInputTest::heldReturnPressesOnce() {
    RunningProgram running({.listFile = kList});
    running.program().objects.DeviceListView->setActive(0);
    QWidget* main = Window("MainWindow");
    Activate(main);
    auto* wake = RunningProgram::find<QPushButton>("WakeButton");
    wake->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(wake->hasFocus());
    // The first event is the real press and the two others are marked as auto-repeat. They are
    // built by hand because keyClick sends a press and a release each time and cannot mark a
    // repeat.
    for (const bool repeated : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        repeated);
        QApplication::sendEvent(wake, &press);
    }
    // A button that took repeats for presses would give 3 here.
    QCOMPARE(running.wakes().size(), std::size_t(1));
}

// Two windows with four combinations each make eight rows. The MAC rows use only the first of the
// six fields.
void DialogInputTest::altWithALetterNeverTypes_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("modifiers");
    const int alt = Qt::AltModifier;
    for (const char* prefix : {"Add", "Edit"}) {
        const QString name = QLatin1String(prefix) + "NameField";
        const QString mac = MacField(QLatin1String(prefix), 1);
        QTest::addRow("%s, name, Alt", prefix) << name << alt;
        QTest::addRow("%s, name, Alt+Shift", prefix) << name << int(alt | Qt::ShiftModifier);
        QTest::addRow("%s, name, Super", prefix) << name << int(Qt::MetaModifier);
        QTest::addRow("%s, MAC, Alt", prefix) << mac << alt;
    }
}

void DialogInputTest::altWithALetterNeverTypes() {
    QFETCH(QString, field);
    QFETCH(int, modifiers);
    RunningProgram running({.listFile = kList});
    // The Edit window needs a selected entry to open for; the Add rows do without it.
    running.program().objects.DeviceListView->setActive(0);
    Click(field.startsWith("Add") ? "AddButton" : "EditButton");
    QLineEdit* edit = Field(field);
    QTRY_VERIFY(edit->isVisible());
    // Starting from an empty field makes the expected text exact, whatever the window filled in.
    edit->setText(QString());
    // A plain letter first shows that the field takes typing at all; otherwise a field that
    // ignores every key would pass.
    Type(edit, "N");
    // The digit is tried along with the letters, since it could end up in a field the same way.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_E, Qt::Key_1}) {
        QTest::keyClick(edit, key, Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(edit->text(), QStringLiteral("N"));
    // Typing goes on as before.
    Type(edit, "a");
    QCOMPARE(edit->text(), QStringLiteral("Na"));
}

void DialogInputTest::escapeInAnOpenDropDownClosesOnlyIt() {
    RunningProgram running;
    QWidget* settings = ShowWindow(running, ShownWindow::Settings);
    QVERIFY(settings != nullptr);
    Activate(settings);
    auto* style = settings->findChild<QComboBox*>("StyleChooser");
    const QString before = style->currentText();
    style->setFocus(Qt::TabFocusReason);
    style->showPopup();
    // An open drop-down is a top-level window of its own, so its visibility is told apart from
    // that of the settings window.
    QWidget* dropDown = style->view()->window();
    QTRY_VERIFY(dropDown->isVisible());
    // The key goes to the list inside the drop-down, which has the keyboard while it is open.
    QTest::keyClick(style->view(), Qt::Key_Escape);
    QTRY_VERIFY(!dropDown->isVisible());
    QVERIFY(settings->isVisible());
    // Escape must also leave the choice as it was, not take the highlighted row.
    QCOMPARE(style->currentText(), before);
    // Without the drop-down, Escape closes the window.
    QTRY_VERIFY(QApplication::focusWidget() == style);
    QTest::keyClick(style, Qt::Key_Escape);
    QTRY_VERIFY(!settings->isVisible());
}

// The last two rows use a guide without a page for the window; F1 then has to show that guide's
// Main page, titled "Other contents", instead of nothing.
void DialogInputTest::f1OpensThePageOfTheWindow_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("shippedGuide");
    QTest::addColumn<QString>("title");
    QTest::newRow("Add") << "Add" << true << "Help: Adding a device";
    QTest::newRow("Edit") << "Edit" << true << "Help: Editing a device";
    QTest::newRow("Add, help file without its page") << "Add" << false << "Help: Other contents";
    QTest::newRow("Edit, help file without its page") << "Edit" << false << "Help: Other contents";
}

void DialogInputTest::f1OpensThePageOfTheWindow() {
    QFETCH(QString, prefix);
    QFETCH(bool, shippedGuide);
    QFETCH(QString, title);
    RunningProgram running(
        {.listFile = kList, .beforeStart = [shippedGuide](const TemporaryProgramFolder& folder) {
             // Both kinds of guide are written under the same name, so only the content differs
             // between the rows.
             const auto guide = folder.path() / "Dorvale.guide";
             if (shippedGuide) {
                 std::filesystem::copy_file(DORVALE_SHIPPED_GUIDE, guide);
             } else {
                 std::ofstream(guide) << kOtherGuide;
             }
         }});
    running.program().objects.DeviceListView->setActive(0);
    Click((prefix + "Button").toLatin1().constData());
    QWidget* dialog = Window((prefix + "Window").toLatin1().constData());
    QTRY_VERIFY(dialog->isVisible());
    Activate(dialog);
    QTest::keyClick(Field(prefix + "NameField"), Qt::Key_F1);
    QWidget* help = nullptr;
    // The viewer is looked up anew at each try, because it may not exist until F1 has been
    // handled; the null check has to come before isVisible().
    QTRY_VERIFY((help = Window("HelpViewer")) != nullptr && help->isVisible());
    QCOMPARE(help->windowTitle(), title);
    // The dialog stays open; the main window stays asleep.
    QVERIFY(dialog->isVisible());
    QVERIFY(running.program().objects.MainWindow->isAsleep());
}

// As under a Hebrew catalog: the windows are laid out from right to left.
void DialogInputTest::macFieldsKeepTheirOrderRightToLeft() {
    RunningProgram running;
    // Set before the Add window is opened, so that the window is laid out under this direction.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    Click("AddButton");
    QWidget* add = Window("AddWindow");
    QTRY_VERIFY(add->isVisible());
    Type(Field("AddNameField"), "NAS");
    const QStringList parts{"00", "11", "22", "33", "44", "55"};
    for (int i = 1; i <= 6; ++i) {
        Type(Field(MacField("Add", i)), parts[i - 1]);
    }
    // Positions are taken relative to the window, since x() alone counts from each field's own
    // parent and could not be compared across parents.
    const auto left = [add](const QString& name) { return Field(name)->mapTo(add, QPoint()).x(); };
    // Five comparisons, from field 1 against 2 up to 5 against 6. Together they prove that the
    // address reads from left to right.
    for (int i = 1; i < 6; ++i) {
        QVERIFY2(left(MacField("Add", i)) < left(MacField("Add", i + 1)),
                 qPrintable(MacField("Add", i)));
    }
    // The label still begins the row, on the right, as the name's does.
    QWidget* nameLabel = Field("AddNameField")->parentWidget()->findChild<QLabel*>();
    QVERIFY(nameLabel != nullptr);
    QVERIFY(left("AddNameField") < nameLabel->mapTo(add, QPoint()).x());
    Click("AddOkButton");
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // The pairs were typed by field number, so the saved address shows that the numbering and the
    // visible order agree.
    QCOMPARE(Entries(running), std::vector<std::string>{"NAS| 00:11:22:33:44:55"});
}

// Besides line feeds and carriage returns, the rows bring a tab, the Unicode line separator
// U+2028, the next-line control U+0085 and U+0001. The addresses also vary in form: colons,
// spaces, and groups of four digits with dots.
void DialogInputTest::lineBreaksNeverReachTheListFile_data() {
    QTest::addColumn<bool>("drop");  // or paste
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("pasted") << false << "Office\nPC\r\n"
                            << "00:1a:2b:3c:4d:5e\n";
    QTest::newRow("dropped") << true << "Office\nPC\r\n"
                             << "00\r\n1a 2b 3c 4d 5e";
    QTest::newRow("pasted, other controls")
        << false << QStringLiteral("Office\tPC\u2028\u0085\u0001") << "001a.2b3c.4d5e";
}

// One device stays one device after a restart.
void DialogInputTest::lineBreaksNeverReachTheListFile() {
    QFETCH(bool, drop);
    QFETCH(QString, name);
    QFETCH(QString, address);
    RunningProgram running;
    Click("AddButton");
    QTRY_VERIFY(Window("AddWindow")->isVisible());
    // Puts the text in as a user would, through Ctrl+V or a drag, because setText() would bypass
    // the handling under test.
    const auto insert = [drop](QLineEdit* field, const QString& text) {
        if (!drop) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            return;
        }
        // The data may live on the stack: sendEvent returns only after the event has been handled,
        // so it outlives both events.
        QMimeData data;
        data.setText(text);
        const QPointF at = field->rect().center();
        // A drop is preceded by an enter event, in which the field decides whether it accepts the
        // data.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &dropped);
    };
    insert(Field("AddNameField"), name);
    // The whole address goes into the first field; the program has to spread its pairs over all
    // six.
    insert(Field("AddMacField1"), address);
    // "5e" is the last pair, so its arrival in the sixth field shows that the spreading is
    // complete.
    QTRY_COMPARE(Field("AddMacField6")->text(), QStringLiteral("5e"));
    QVERIFY(!Field("AddNameField")->text().contains(u'\n'));
    Click("AddOkButton");
    // The program is ended before the file is read, so the check sees what a restart would find.
    QCOMPARE(running.quit(), 0);
    const std::string file = running.folder().readListFile();
    // One line feed means one line; a break kept inside the name would make it two.
    QCOMPARE(std::count(file.begin(), file.end(), '\n'), 1);
    // rfind with position 0 tests only the start of the file. The break is dropped and not turned
    // into a space: "Office\nPC" becomes "OfficePC".
    QVERIFY2(file.rfind("OfficePC", 0) == 0, file.c_str());
    // The last character is the line's own ending and is left out; the count above guarantees that
    // it exists. The cast keeps UTF-8 bytes from 0x80 up from comparing as negative numbers where
    // char is signed.
    QVERIFY2(std::none_of(file.begin(), file.end() - 1,
                          [](char c) { return (unsigned char)(c) < 0x20; }),
             file.c_str());
}

// This main function creates no application object, which leaves that to the RunningProgram of
// each case.
QTEST_APPLESS_MAIN(DialogInputTest)
#include "DialogInputTest.moc"
