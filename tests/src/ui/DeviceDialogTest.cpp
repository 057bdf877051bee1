// SPDX-License-Identifier: GPL-3.0-or-later
// The Add and Edit windows: opening, the fields and their rules, the
// keyboard, confirming and cancelling, and what reaches the list file.
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/StringField.h"
#include "platform/Window.h"

using namespace steps;

namespace {

// The list file most tests start from. The tests click row 1, the middle entry, so that a change
// to the wrong row shows up in a neighbour. The address of that row is the one in kParts.
const std::string kThree =
    "First| 00:00:00:00:00:01\nOffice| 00:1a:2b:3c:4d:5e\nLast| 00:00:00:00:00:02\n";

// Gives the object name of one MAC field, so "Add" and 3 make "AddMacField3". Numbers run from 1
// to 6, while the program's own AddMacFields array counts from 0.
QString MacField(const char* prefix, int number) {
    return QStringLiteral("%1MacField%2").arg(QLatin1String(prefix)).arg(number);
}

// Finds a window by its object name whether or not it is on the screen. The tests rely on this
// when they ask a closed window for isVisible() or read its fields.
QWidget* Window(const char* name) {
    return RunningProgram::find<QWidget>(name);
}

// The main window takes input again: its buttons, list and menus work.
bool MainWindowAwake(RunningProgram& running) {
    // Five signs have to agree: the program's own sleep flag, the button, the list, the menu bar
    // and the mouse pointer.
    QWidget* main = Window("MainWindow");
    return !running.program().objects.MainWindow->isAsleep() &&
           RunningProgram::find<QWidget>("AddButton")->isEnabled() && List()->isEnabled() &&
           RunningProgram::find<QMenuBar>("MenuStrip")->isEnabled() &&
           main->cursor().shape() != Qt::BusyCursor;
}

// Not the opposite of MainWindowAwake: each of the two demands all five signs, so a window that is
// only half asleep fails both. That is why the tests call this one instead of negating the other.
bool MainWindowAsleep(RunningProgram& running) {
    QWidget* main = Window("MainWindow");
    return running.program().objects.MainWindow->isAsleep() &&
           !RunningProgram::find<QWidget>("AddButton")->isEnabled() && !List()->isEnabled() &&
           !RunningProgram::find<QMenuBar>("MenuStrip")->isEnabled() &&
           main->cursor().shape() == Qt::BusyCursor;
}

// Goes through the clipboard and Ctrl+V, so the field's own handling of a paste runs, which
// setText() would bypass. The text lands at the cursor or over the selection, and the clipboard
// keeps it afterwards.
void Paste(QWidget* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Types the seven texts into the open window's fields, each emptied first.
void Fill(const char* prefix, const QString& name, const QStringList& parts) {
    // Emptying comes first because the Edit window opens with the entry's texts in it, and a MAC
    // field that already holds two characters takes no more. Keys are used throughout, so that the
    // rules for typed text apply. The parts must be at least six.
    QLineEdit* nameField = Field(QLatin1String(prefix) + "NameField");
    nameField->selectAll();
    QTest::keyClick(nameField, Qt::Key_Delete);
    Type(nameField, name);
    for (int i = 0; i < 6; ++i) {
        QLineEdit* field = Field(MacField(prefix, i + 1));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        Type(field, parts[i]);
    }
}

// Reads the seven fields in a fixed order, the name first and then MAC fields 1 to 6. Expected
// lists are therefore built as the name followed by the six parts.
QStringList Shown(const char* prefix) {
    QStringList texts{Field(QLatin1String(prefix) + "NameField")->text()};
    for (int i = 1; i <= 6; ++i) {
        texts << Field(MacField(prefix, i))->text();
    }
    return texts;
}

// The focus in a window, whether or not the window is the active one.
QString FocusIn(const char* window) {
    // A window remembers which of its children has the focus even while another window is active,
    // so this needs no waiting for activation. An empty text means that no child has it.
    QWidget* focus = Window(window)->focusWidget();
    return focus != nullptr ? focus->objectName() : QString();
}

// Where the keyboard goes now.
QString KeyboardFocus() {
    // This is null as long as none of the program's windows is active, and activation comes with a
    // delay. Callers therefore poll the result with QTRY_COMPARE.
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QString();
}

// Where in the field's text the next input goes.
enum class Cursor { End, Start, OverText };

// To be called right after typing: End then needs no action, because typing has already left the
// cursor behind the last character.
void Place(QLineEdit* field, Cursor cursor) {
    if (cursor == Cursor::Start) {
        QTest::keyClick(field, Qt::Key_Home);
    } else if (cursor == Cursor::OverText) {
        field->selectAll();
    }
}

// The address of the middle entry of kThree, one octet for each MAC field. Joined with colons it
// gives 00:1a:2b:3c:4d:5e.
const QStringList kParts{"00", "1a", "2b", "3c", "4d", "5e"};

}  // namespace

// QTest keeps the columns of a row in QVariants, so Cursor has to be a known metatype before
// addColumn and QFETCH can use it. The macro specialises a Qt template and has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Cursor)

class DeviceDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // QTest pairs functions by name: it runs x_data() first and then x() once for each row. The
    // functions build a RunningProgram of their own, so no row sees what an earlier one did to the
    // list.
    void addOpensEmptyWithTheMainWindowAsleep();
    void fieldsHoldTheirRules_data();
    void fieldsHoldTheirRules();
    void screenReaderTextsCountAsTyped_data();
    void screenReaderTextsCountAsTyped();
    void wholeAddressPasteSpreads_data();
    void wholeAddressPasteSpreads();
    void keyboardWalksTheFieldsAndNeverConfirms_data();
    void keyboardWalksTheFieldsAndNeverConfirms();
    void confirmedAddAppendsAtTheBottom_data();
    void confirmedAddAppendsAtTheBottom();
    void cancelAndCloseChangeNothing_data();
    void cancelAndCloseChangeNothing();
    void editOpensOnlyForAnEntryWithABar_data();
    void editOpensOnlyForAnEntryWithABar();
    void editShowsTheEntryAndConfirmsIt_data();
    void editShowsTheEntryAndConfirmsIt();
    void editKeepsThePlace_data();
    void editKeepsThePlace();
    void quitWithADialogOpenSavesTheList_data();
    void quitWithADialogOpenSavesTheList();
    void nonAsciiNameSurvivesARestart_data();
    void nonAsciiNameSurvivesARestart();
    void windowsShowTheirTexts_data();
    void windowsShowTheirTexts();
};

void DeviceDialogTest::addOpensEmptyWithTheMainWindowAsleep() {
    RunningProgram running({.listFile = kThree});
    QVERIFY(MainWindowAwake(running));
    // With an entry selected, Remove and Edit would have something to act on. Without it, the
    // clicks further down would change nothing even if they did get through.
    ClickEntry(1);
    Click("AddButton");
    QWidget* add = Window("AddWindow");
    QTRY_VERIFY(add->isVisible());
    QCOMPARE(Shown("Add"), QStringList(7, QString()));
    QVERIFY(MainWindowAsleep(running));

    // A sleeping main window takes no input: no removal, no second dialog, no
    // second opening that would empty the fields.
    Type(Field("AddNameField"), "Typed");
    // The clicks on Remove, Add and Edit and the closing of the main window are all tried first
    // and checked together further down, by the list, the typed name, the visible windows and the
    // program's input.
    Click("RemoveButton");
    Click("AddButton");
    Click("EditButton");
    Window("MainWindow")->close();
    // Nor keys, even with the main window active. A key presses its button
    // at once and lets go of it later.
    QSignalSpy removePressed(RunningProgram::find<QPushButton>("RemoveButton"),
                             &QPushButton::pressed);
    // Shortcuts work only in the active window, and activation is merely requested here. Sending
    // the keys before it has happened would let the test pass for the wrong reason.
    Window("MainWindow")->activateWindow();
    QTRY_VERIFY(Window("MainWindow")->isActiveWindow());
    // Alt+R is the key of the Remove button and Ctrl+Q the one that quits. The first is shown to
    // work at the end of this test, once the window is awake.
    QTest::keyClick(Window("MainWindow"), Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(Window("MainWindow"), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(removePressed.count(), 0);
    QCOMPARE(Entries(running).size(), std::size_t(3));
    QCOMPARE(Field("AddNameField")->text(), QStringLiteral("Typed"));
    QCOMPARE(VisibleWindows(), (QStringList{"AddWindow", "MainWindow"}));
    // Closing the main window and Ctrl+Q would each have left a request to quit for the program's
    // loop. A result of 0 shows that neither did.
    std::uint32_t mask = 0;
    QCOMPARE(running.program().objects.App->newInput(mask), 0L);  // no quit asked for

    Click("AddCancelButton");
    QTRY_VERIFY(!add->isVisible());
    QVERIFY(MainWindowAwake(running));
    // Awake, the same key removes.
    Window("MainWindow")->activateWindow();
    QTRY_VERIFY(Window("MainWindow")->isActiveWindow());
    QTest::keyClick(Window("MainWindow"), Qt::Key_R, Qt::AltModifier);
    // The spy counts over the whole test, so 1 means that this press is the first to arrive. It
    // can be checked at once, while the removal follows when the button is let go and has to be
    // waited for.
    QCOMPARE(removePressed.count(), 1);
    QTRY_COMPARE(Entries(running).size(), std::size_t(2));
}

void DeviceDialogTest::fieldsHoldTheirRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");  // typed first
    QTest::addColumn<Cursor>("cursor");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    const QString cjk = QStringLiteral("\u5ba2\u5385\u7535\u89c6");  // 客厅电视
    const QString face = QStringLiteral("\U0001F600");  // beyond the BMP: two UTF-16 units
    const QString name = "AddNameField";
    const QString mac = "AddMacField3";
    const Cursor end = Cursor::End;
    // The rows in this loop run twice, once with keys and once through the clipboard, because both
    // ways in must give the same text. The rows after the loop are for pasting only.
    for (const bool paste : {false, true}) {
        const char* how = paste ? "pasted" : "typed";
        const auto row = [how](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(what, how)));
        };
        row("name, separators refused") << name << "" << end << paste << "a|b:c"
                                        << "abc";
        row("name, only a separator") << name << "" << end << paste << "|"
                                      << "";
        row("name, 79 characters")
            << name << "" << end << paste << QString(79, 'n') << QString(79, 'n');
        row("name, 80th character ignored")
            << name << "" << end << paste << QString(80, 'n') << QString(79, 'n');
        // Four characters repeated 20 times make 80, of which 79 stay. In UTF-8 these 79 take 237
        // bytes, so a limit counted in bytes would fail here.
        row("name, 80 CJK characters")
            << name << "" << end << paste << cjk.repeated(20) << cjk.repeated(20).left(79);
        row("name, UTF-8") << name << "" << end << paste << QStringLiteral("B\u00fcro-PC")
                           << QStringLiteral("B\u00fcro-PC");
        // 77 characters leave room for two. "a" and "b" go in at the front, the bar is refused and
        // "c" finds the field full; nothing is pushed out at the end.
        row("name, in front up to the limit")
            << name << QString(77, 'n') << Cursor::Start << paste << "ab|c"
            << "ab" + QString(77, 'n');
        row("MAC, separators refused") << mac << "" << end << paste << ":a|b"
                                       << "ab";
        row("MAC, third character ignored") << mac << "" << end << paste << "abc"
                                            << "ab";
        row("MAC, characters, not bytes")
            << mac << "" << end << paste << QStringLiteral("\u00e9\u00e9\u00e9")
            << QStringLiteral("\u00e9\u00e9");
        // Each of these characters is two UTF-16 units, so the two that stay are four units long.
        // The limit of a MAC field counts whole characters, and a cut after two units would keep
        // only one.
        row("MAC, no pair is split")
            << mac << "" << end << paste << face.repeated(3) << face.repeated(2);
        // A full field refuses what is put in front of its text and does not shift its last
        // character out: "c" before "ab" leaves "ab".
        row("MAC, full, in front") << mac << "ab" << Cursor::Start << paste << "c"
                                   << "ab";
        // The selection makes room first: "c" replaces "ab", the colon is dropped, and "d" still
        // fits as the second character.
        row("MAC, over its text") << mac << "ab" << Cursor::OverText << paste << "c:d"
                                  << "cd";
        // A refused character does nothing, not even remove the selection.
        row("MAC, a separator over its text") << mac << "ab" << Cursor::OverText << paste << ":"
                                              << "ab";
    }
    // A field holds one line: line breaks and other control characters pasted with a text are
    // left out.
    QTest::newRow("name, line breaks pasted") << name << "" << end << true << "Office\nPC\r\n"
                                              << "OfficePC";
    // The controls are a tab, U+0001, U+007F and U+0085, and then the line separator U+2028. They
    // go one by one and the letters around them stay, so the text is neither cut at the first of
    // them nor refused as a whole.
    QTest::newRow("name, other control characters pasted")
        << name << "" << end << true << QStringLiteral("a\tb\u0001c\u007fd\u0085e\u2028f")
        << "abcdef";
    // Once the line feed is left out, nothing remains to insert. The selected text must then stay,
    // as it does when a separator is refused.
    QTest::newRow("name, only a line feed over its text")
        << name << "ab" << Cursor::OverText << true << "\n"
        << "ab";
    QTest::newRow("MAC, a line break pasted") << mac << "" << end << true << "a\r\nb"
                                              << "ab";
}

void DeviceDialogTest::fieldsHoldTheirRules() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(Cursor, cursor);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    RunningProgram running;
    Click("AddButton");
    QLineEdit* edit = Field(field);
    Type(edit, before);
    Place(edit, cursor);
    if (paste) {
        Paste(edit, input);
    } else {
        Type(edit, input);
    }
    QCOMPARE(edit->text(), shown);
    // What the program reads is what is shown.
    const Objects& o = running.program().objects;
    // Index 2 is AddMacField3, the only MAC field that the rows name. A row for another MAC field
    // would need another index here.
    const platform::StringField* read =
        field == "AddNameField" ? o.AddNameField : o.AddMacFields[2];
    QCOMPARE(QString::fromStdString(read->contents()), shown);
}

void DeviceDialogTest::screenReaderTextsCountAsTyped_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");  // typed first
    QTest::addColumn<int>("at");          // -1: the whole text is replaced
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    const QString name = "AddNameField";
    const QString mac = "AddMacField3";
    QTest::newRow("name, replaced") << name << "Old" << -1 << "New"
                                    << "New";
    // Positions count from 0 and the text goes in before that one: "x" at 1 turns "Old" into
    // "Oxld".
    QTest::newRow("name, inserted") << name << "Old" << 1 << "x"
                                    << "Oxld";
    // Setting an empty text is a valid change and clears the field, unlike a text of which nothing
    // is left after the separators have been refused.
    QTest::newRow("name, emptied") << name << "Old" << -1 << ""
                                   << "";
    QTest::newRow("name, separators refused") << name << "" << -1 << "a|b:c"
                                              << "abc";
    QTest::newRow("name, limit kept") << name << "" << -1 << QString(80, 'n') << QString(79, 'n');
    // Refused as a whole: what the field held stays, as for a key.
    QTest::newRow("name, only a separator") << name << "Old" << -1 << "|"
                                            << "Old";
    QTest::newRow("name, a separator inserted") << name << "Old" << 3 << ":"
                                                << "Old";
    QTest::newRow("MAC, third character ignored") << mac << "" << -1 << "abc"
                                                  << "ab";
    QTest::newRow("MAC, full, inserted in front") << mac << "ab" << 0 << "c"
                                                  << "ab";
}

// A screen reader sets a field's text through the accessible editable text, not with keys:
// what it sets is held to the same rules and read by the program as typed text is.
void DeviceDialogTest::screenReaderTextsCountAsTyped() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, at);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    RunningProgram running;
    Click("AddButton");
    QLineEdit* edit = Field(field);
    Type(edit, before);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(accessible != nullptr && accessible->editableTextInterface() != nullptr);
    if (at < 0) {
        // The end position is exclusive, so 0 up to the length covers the whole text. For an empty
        // field that is 0 to 0, which amounts to an insertion.
        accessible->editableTextInterface()->replaceText(0, int(edit->text().size()), input);
    } else {
        accessible->editableTextInterface()->insertText(at, input);
    }
    QCOMPARE(edit->text(), shown);
    const Objects& o = running.program().objects;
    const platform::StringField* read =
        field == "AddNameField" ? o.AddNameField : o.AddMacFields[2];
    QCOMPARE(QString::fromStdString(read->contents()), shown);
}

void DeviceDialogTest::wholeAddressPasteSpreads_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("into");
    QTest::addColumn<QString>("before");  // already in that field
    QTest::addColumn<Cursor>("cursor");
    QTest::addColumn<QStringList>("parts");
    const QStringList mixed{"00", "1A", "2b", "3C", "4d", "5E"};
    const QString office = "00:1a:2b:3c:4d:5e";
    const Cursor end = Cursor::End;
    // The upper and lower case of the digits has to come through as pasted, as the mixed parts
    // show: the spreading does not bring them to one case.
    QTest::newRow("colons, case kept") << "00:1A:2b:3C:4d:5E" << 1 << "" << end << mixed;
    QTest::newRow("dashes") << "00-1a-2b-3c-4d-5e" << 1 << "" << end << kParts;
    QTest::newRow("dotted groups") << "001a.2b3c.4d5e" << 1 << "" << end << kParts;
    QTest::newRow("digits only") << "001A2b3C4d5E" << 1 << "" << end << mixed;
    // An octet of one digit gets a zero in front, since a MAC field has to hold two characters to
    // be confirmed. Here "0" becomes "00" and the other five stay as they are.
    QTest::newRow("single digits padded") << "0:1a:2b:3c:4d:5e" << 1 << "" << end << kParts;
    QTest::newRow("all single digits")
        << "0:1:2:3:4:F" << 1 << "" << end << QStringList{"00", "01", "02", "03", "04", "0F"};
    QTest::newRow("blanks and CR around") << " \t" + office + " \r" << 1 << "" << end << kParts;
    QTest::newRow("a copied line") << office + "\r\n" << 1 << "" << end << kParts;
    QTest::newRow("blanks between the octets")
        << "AA BB CC DD EE F5" << 1 << "" << end << QStringList{"AA", "BB", "CC", "DD", "EE", "F5"};
    // Pasted into field 3, yet the first octet goes to field 1. A whole address fills the six
    // fields from the start, wherever the cursor is.
    QTest::newRow("tabs, runs of blanks and a line break between them")
        << "00\t1a  2b\n3c 4d 5e " << 3 << "" << end << kParts;
    QTest::newRow("into the last field") << office << 6 << "" << end << kParts;
    QTest::newRow("after one character") << office << 4 << "z" << end << kParts;
    QTest::newRow("after two characters") << office << 2 << "zz" << end << kParts;
    // The field's own text must not be taken for part of what was pasted.
    QTest::newRow("after the address's own start") << office << 1 << "00" << end << kParts;
    // Read together with the pasted text, the field would hold 00:1a:2b:3c:4d:5ee, which is no
    // address. Only the clipboard's text may be taken apart, and what the field held before is
    // replaced.
    QTest::newRow("before the address's own end") << office << 1 << "e" << Cursor::Start << kParts;
    QTest::newRow("before the address's own start")
        << office << 1 << "0" << Cursor::Start << kParts;
    QTest::newRow("over a selection, as after Tab")
        << office << 1 << "00" << Cursor::OverText << kParts;
}

void DeviceDialogTest::wholeAddressPasteSpreads() {
    QFETCH(QString, pasted);
    QFETCH(int, into);
    QFETCH(QString, before);
    QFETCH(Cursor, cursor);
    QFETCH(QStringList, parts);
    RunningProgram running;
    Click("AddButton");
    // A name typed before the paste shows that spreading leaves the name field alone.
    Type(Field("AddNameField"), "Office");
    QLineEdit* field = Field(MacField("Add", into));
    Type(field, before);
    Place(field, cursor);
    Paste(field, pasted);
    QTRY_COMPARE(Shown("Add"), QStringList{"Office"} + parts);
    // What is spread is what is added.
    Click("AddOkButton");
    // The program started with an empty list, so the new entry is the only one. It is always
    // written with colons, whatever separators the pasted text had.
    QCOMPARE(Entries(running),
             std::vector<std::string>{"Office| " + parts.join(':').toStdString()});
}

void DeviceDialogTest::keyboardWalksTheFieldsAndNeverConfirms_data() {
    QTest::addColumn<QString>("prefix");
    QTest::newRow("Add") << "Add";
    QTest::newRow("Edit") << "Edit";
}

void DeviceDialogTest::keyboardWalksTheFieldsAndNeverConfirms() {
    QFETCH(QString, prefix);
    const QByteArray p = prefix.toLatin1();
    RunningProgram running({.listFile = kThree});
    // Edit opens only for a selected entry. Add needs no selection, but the step does it no harm,
    // so both rows share it.
    ClickEntry(1);
    Click(p + "Button");
    QWidget* window = Window(p + "Window");
    QTRY_VERIFY(window->isVisible());
    // Every field is valid: a Return taken for confirming would change the list.
    Fill(p, "Office", kParts);
    const std::vector<std::string> entries = Entries(running);
    for (const char* button : {"OkButton", "CancelButton"}) {
        auto* b = RunningProgram::find<QPushButton>(p + button);
        // A default or auto-default button in a dialog is pressed by Return from any field. Both
        // properties have to be off, or Return could not be used to move on.
        QVERIFY(!b->isDefault() && !b->autoDefault());
    }

    QStringList chain{prefix + "NameField"};
    for (int i = 1; i <= 6; ++i) {
        chain << MacField(p, i);
    }
    Field(chain[0])->setFocus();
    QTRY_COMPARE(KeyboardFocus(), chain[0]);
    for (const QString& next :
         chain.mid(1) + QStringList{prefix + "OkButton", prefix + "CancelButton"}) {
        // The key goes to the widget that has the focus at this moment. Waiting for the expected
        // one after each key keeps the next Tab from being sent to the previous field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(KeyboardFocus(), next);
    }

    // Return moves round the fields, from the last MAC field back to the name.
    Field(chain[0])->setFocus();
    QTRY_COMPARE(KeyboardFocus(), chain[0]);
    // Seven presses: MAC fields 1 to 6 and then the name again. The two buttons are part of the
    // Tab chain but not of this round.
    for (const QString& next : chain.mid(1) + chain.first(1)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(KeyboardFocus(), next);
    }
    // Return on a button is that button's (DialogInputTest); in a field it presses none.
    QVERIFY(window->isVisible());
    QVERIFY(MainWindowAsleep(running));
    QCOMPARE(Entries(running), entries);
}

void DeviceDialogTest::confirmedAddAppendsAtTheBottom_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArrayList>("entries");
    const QByteArrayList three{"First| 00:00:00:00:00:01", "Office| 00:1a:2b:3c:4d:5e",
                               "Last| 00:00:00:00:00:02"};
    QTest::newRow("below the selection, which goes")
        << QByteArray::fromStdString(kThree) << 1 << "New"
        << three + QByteArrayList{"New| 00:1a:2b:3c:4d:5e"};
    // The same name and address may be in the list twice. The expected list repeats the middle
    // entry at the bottom, and the earlier one stays where it is.
    QTest::newRow("a duplicate") << QByteArray::fromStdString(kThree) << -1 << "Office"
                                 << three + QByteArrayList{three[1]};
    QTest::newRow("to an empty list")
        << QByteArray() << -1 << "New" << QByteArrayList{"New| 00:1a:2b:3c:4d:5e"};
}

void DeviceDialogTest::confirmedAddAppendsAtTheBottom() {
    QFETCH(QByteArray, file);
    QFETCH(int, selected);
    QFETCH(QString, name);
    QFETCH(QByteArrayList, entries);
    RunningProgram running({.listFile = file.toStdString()});
    if (selected >= 0) {
        ClickEntry(selected);
    }
    Click("AddButton");
    Fill("Add", name, kParts);
    Click("AddOkButton");
    QTRY_VERIFY(!Window("AddWindow")->isVisible());
    QVERIFY(MainWindowAwake(running));
    QCOMPARE(Entries(running), Strings(entries));
    // -1 stands for no selection. In the first row an entry was selected before the window opened,
    // so it is the confirmation that cleared it.
    QCOMPARE(Selected(running), -1L);
    QCOMPARE(running.quit(), 0);
    // Entries() showed the list in memory; the file is read only after quit() has returned 0, to
    // see that the same entries were saved in the same order.
    QCOMPARE(running.folder().readListFile(), Lines(Strings(entries)));
}

void DeviceDialogTest::cancelAndCloseChangeNothing_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("gadget");  // the window's close button, not Cancel
    QTest::addColumn<bool>("rejectedFirst");
    for (const char* prefix : {"Add", "Edit"}) {
        for (const bool gadget : {false, true}) {
            for (const bool rejected : {false, true}) {
                QTest::addRow("%s, %s%s", prefix, gadget ? "close gadget" : "Cancel",
                              rejected ? ", after a refused confirmation" : "")
                    << prefix << gadget << rejected;
            }
        }
    }
}

void DeviceDialogTest::cancelAndCloseChangeNothing() {
    QFETCH(QString, prefix);
    QFETCH(bool, gadget);
    QFETCH(bool, rejectedFirst);
    const QByteArray p = prefix.toLatin1();
    RunningProgram running({.listFile = kThree});
    const std::vector<std::string> entries = Entries(running);
    ClickEntry(1);
    Click(p + "Button");
    QWidget* window = Window(p + "Window");
    QTRY_VERIFY(window->isVisible());
    // What the window shows on opening: seven empty texts for Add, the parts of the selected entry
    // for Edit. The last check compares a second opening with it.
    const QStringList opened = Shown(p);
    // A single character in the last field makes the confirmation fail.
    const QStringList typed{"Typed", "00", "1a", "2b", "3c", "4d", "5"};
    Fill(p, typed[0], typed.mid(1));
    if (rejectedFirst) {
        Click(p + "OkButton");
        QVERIFY(window->isVisible());
    }
    if (gadget) {
        window->close();
    } else {
        Click(p + "CancelButton");
    }
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(MainWindowAwake(running));
    QCOMPARE(Entries(running), entries);
    // Cancelling leaves the selection alone, whereas a confirmed Add or Edit clears it. The second
    // opening below depends on this, since Edit needs the selected entry.
    QCOMPARE(Selected(running), 1L);
    // The closed window keeps what was typed until it opens again.
    QCOMPARE(Shown(p), typed);
    Click(p + "Button");
    QTRY_VERIFY(window->isVisible());
    // Opening sets the fields afresh, so the abandoned text is gone: Add is empty again and Edit
    // shows the entry as it is in the list.
    QCOMPARE(Shown(p), opened);
}

void DeviceDialogTest::editOpensOnlyForAnEntryWithABar_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("selected");
    QTest::newRow("no selection") << QByteArray::fromStdString(kThree) << -1;
    QTest::newRow("no bar") << QByteArray("Office 00:1a:2b:3c:4d:5e\n") << 0;
    // A file with nothing but a line break still makes one entry, an empty one, which can be
    // clicked at row 0.
    QTest::newRow("empty line") << QByteArray("\n") << 0;
}

void DeviceDialogTest::editOpensOnlyForAnEntryWithABar() {
    QFETCH(QByteArray, file);
    QFETCH(int, selected);
    RunningProgram running({.listFile = file.toStdString()});
    if (selected >= 0) {
        ClickEntry(selected);
    }
    Click("EditButton");
    QVERIFY(!Window("EditWindow")->isVisible());
    QCOMPARE(VisibleWindows(), QStringList{"MainWindow"});
    QVERIFY(MainWindowAwake(running));
    // A refused opening leaves the selection as it was, and -1 also covers the row in which
    // nothing was clicked.
    QCOMPARE(Selected(running), long(selected));
}

void DeviceDialogTest::editShowsTheEntryAndConfirmsIt_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("confirmed");  // empty: refused
    QTest::addColumn<QString>("focus");         // where a refusal leaves it
    const QByteArray office = "Office| 00:1a:2b:3c:4d:5e";
    QTest::newRow("name and address")
        << office << QStringList{"Office"} + kParts << office << QString();
    // The name ends at the bar, so the blank before it belongs to the name and has to survive both
    // the opening and the confirmation.
    QTest::newRow("name ending in a blank")
        << QByteArray("PC | 00:11:22:33:44:55")
        << QStringList{"PC ", "00", "11", "22", "33", "44", "55"}
        << QByteArray("PC | 00:11:22:33:44:55") << QString();
    QTest::newRow("UTF-8 name") << QByteArray("B\xc3\xbcro-PC| 00:1a:2b:3c:4d:5e")
                                << QStringList{QStringLiteral("B\u00fcro-PC")} + kParts
                                << QByteArray("B\xc3\xbcro-PC| 00:1a:2b:3c:4d:5e") << QString();
    // The fields take the parts at their places after the bar as they are,
    // separators and all; only typing keeps those out.
    QTest::newRow("no blank after the bar")
        << QByteArray("PC|00:11:22:33:44:55")
        << QStringList{"PC", "0:", "1:", "2:", "3:", "4:", "5"} << QByteArray() << "EditMacField6";
    // The first bar ends the name. After it, one character is skipped and then two are taken and
    // one skipped in turn, so "b| 00:11:22:33:44:55" gives "| ", "0:", "1:" and so on to "4:". All
    // six hold two characters, which is enough to confirm, and joining them with colons gives the
    // expected entry.
    QTest::newRow("second bar") << QByteArray("a|b| 00:11:22:33:44:55")
                                << QStringList{"a", "| ", "0:", "1:", "2:", "3:", "4:"}
                                << QByteArray("a| | :0::1::2::3::4:") << QString();
    QTest::newRow("sixth part one character")
        << QByteArray("Lamp| 00:11:22:33:44:5")
        << QStringList{"Lamp", "00", "11", "22", "33", "44", "5"} << QByteArray()
        << "EditMacField6";
    // The entry ends where the sixth part would begin. That part comes out empty and the other
    // five are not affected.
    QTest::newRow("sixth part empty")
        << QByteArray("Lamp| 00:11:22:33:44:")
        << QStringList{"Lamp", "00", "11", "22", "33", "44", ""} << QByteArray() << "EditMacField6";
    // All six MAC fields are empty here, and the focus is still expected in the sixth and not in
    // the first.
    QTest::newRow("nothing after the bar")
        << QByteArray("Lamp|") << QStringList{"Lamp", "", "", "", "", "", ""} << QByteArray()
        << "EditMacField6";
    // The field takes 79 of the 100 characters, and confirming writes what the field holds.
    // Opening and confirming such an entry therefore shortens its name in the list.
    QTest::newRow("name longer than the field")
        << QByteArray(100, 'n') + "| 00:11:22:33:44:55"
        << QStringList{QString(79, 'n'), "00", "11", "22", "33", "44", "55"}
        << QByteArray(79, 'n') + "| 00:11:22:33:44:55" << QString();
}

void DeviceDialogTest::editShowsTheEntryAndConfirmsIt() {
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, confirmed);
    QFETCH(QString, focus);
    const std::string before = "First| 00:00:00:00:00:01\n";
    const std::string after = "Last| 00:00:00:00:00:02\n";
    // The entry stands between two others, so the checks also show that confirming replaces this
    // one alone and that the neighbours keep their places.
    RunningProgram running({.listFile = before + entry.toStdString() + "\n" + after});
    const std::vector<std::string> entries = Entries(running);
    ClickEntry(1);
    Click("EditButton");
    QWidget* window = Window("EditWindow");
    QTRY_VERIFY(window->isVisible());
    QVERIFY(MainWindowAsleep(running));
    QCOMPARE(Shown("Edit"), shown);

    Click("EditOkButton");
    if (confirmed.isEmpty()) {
        // Refused without a word: the focus shows what to mend.
        QCOMPARE(FocusIn("EditWindow"), focus);
        QCOMPARE(VisibleWindows(), (QStringList{"EditWindow", "MainWindow"}));
        QVERIFY(running.requester().questions.empty());
        QVERIFY(MainWindowAsleep(running));
        QCOMPARE(Entries(running), entries);
        // A refused confirmation leaves the window open, so the checks below for a closed window
        // and a saved file do not apply to these rows.
        return;
    }
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(MainWindowAwake(running));
    QCOMPARE(Entries(running),
             (std::vector<std::string>{entries[0], confirmed.toStdString(), entries[2]}));
    QCOMPARE(Selected(running), -1L);
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.folder().readListFile(), before + confirmed.toStdString() + "\n" + after);
}

void DeviceDialogTest::editKeepsThePlace_data() {
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<int>("row");
    const QByteArrayList three{"A| 00:00:00:00:00:0a", "B| 00:00:00:00:00:0b",
                               "C| 00:00:00:00:00:0c"};
    QTest::newRow("first") << three << 0;
    QTest::newRow("last") << three << 2;
    QTest::newRow("only") << three.first(1) << 0;
}

void DeviceDialogTest::editKeepsThePlace() {
    QFETCH(QByteArrayList, entries);
    QFETCH(int, row);
    RunningProgram running({.listFile = Lines(Strings(entries))});
    ClickEntry(row);
    Click("EditButton");
    QTRY_VERIFY(Window("EditWindow")->isVisible());
    Fill("Edit", "New", kParts);
    Click("EditOkButton");
    QTRY_VERIFY(!Window("EditWindow")->isVisible());
    // The expected list changes in place. An edit that removed the entry and added it at the
    // bottom would fail the row "first", where the new entry has to stay above B and C.
    entries[row] = "New| 00:1a:2b:3c:4d:5e";
    QCOMPARE(Entries(running), Strings(entries));
    QCOMPARE(Selected(running), -1L);
}

void DeviceDialogTest::quitWithADialogOpenSavesTheList_data() {
    QTest::addColumn<QString>("prefix");
    QTest::newRow("Add") << "Add";
    QTest::newRow("Edit") << "Edit";
}

void DeviceDialogTest::quitWithADialogOpenSavesTheList() {
    QFETCH(QString, prefix);
    const QByteArray p = prefix.toLatin1();
    RunningProgram running({.listFile = kThree});
    ClickEntry(0);
    // Removing the first entry makes the list differ from the file the program started with, so
    // the file can only match at the end if quitting wrote it. The next click then selects Office,
    // which Edit needs.
    Click("RemoveButton");
    ClickEntry(0);
    Click(p + "Button");
    QTRY_VERIFY(Window(p + "Window")->isVisible());
    // The typed texts would be accepted if confirmed. They must not reach the file all the same,
    // because nobody pressed the button.
    Fill(p, "Typed", kParts);
    // As the scripting port asks for it.
    running.program().objects.App->returnId(platform::Application::kReturnIdQuit);
    // The quit has already been requested, so the program's loop only has to run to its end.
    QCOMPARE(running.runUntilQuit(), 0);
    QCOMPARE(running.folder().readListFile(),
             std::string("Office| 00:1a:2b:3c:4d:5e\nLast| 00:00:00:00:00:02\n"));
}

void DeviceDialogTest::nonAsciiNameSurvivesARestart_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Latin") << QStringLiteral("B\u00fcro-PC");
    QTest::newRow("CJK") << QStringLiteral("\u5ba2\u5385\u7535\u89c6");
    // The longest name the field takes, in characters of three UTF-8 bytes: 237 bytes for the name
    // alone. Saving and loading must not cut it.
    QTest::newRow("79 CJK, the whole field") << QString(79, QChar(0x5ba2));
}

void DeviceDialogTest::nonAsciiNameSurvivesARestart() {
    QFETCH(QString, name);
    const std::string line = name.toStdString() + "| 00:1a:2b:3c:4d:5e\n";
    std::string saved;
    {
        // Starting without any list file means that quitting has to create it.
        RunningProgram running({.noListFile = true});
        Click("AddButton");
        Fill("Add", name, kParts);
        Click("AddOkButton");
        QTRY_VERIFY(!Window("AddWindow")->isVisible());
        QCOMPARE(running.quit(), 0);
        // Read while this program and its folder still exist. The block then ends the first
        // program before the second one starts, and only the saved text passes between them.
        saved = running.folder().readListFile();
    }
    QCOMPARE(saved, line);
    RunningProgram restarted({.listFile = saved});
    // Checks the list first and the Edit field after it, so a name damaged on loading can be told
    // from one damaged on opening the window.
    QCOMPARE(List()->model()->index(0, 0).data().toString(), name);
    ClickEntry(0);
    Click("EditButton");
    QTRY_VERIFY(Window("EditWindow")->isVisible());
    QCOMPARE(Field("EditNameField")->text(), name);
}

void DeviceDialogTest::windowsShowTheirTexts_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("okHelp");
    QTest::addColumn<QString>("id");
    QTest::newRow("Add") << "Add"
                         << "Add device"
                         << "Add"
                         << "Add device name and MAC address."
                         << "AWIN";
    QTest::newRow("Edit") << "Edit"
                          << "Edit device"
                          << "Edit"
                          << "Edit device name and MAC address."
                          << "EWIN";
}

void DeviceDialogTest::windowsShowTheirTexts() {
    QFETCH(QString, prefix);
    QFETCH(QString, title);
    QFETCH(QString, ok);
    QFETCH(QString, okHelp);
    QFETCH(QString, id);
    const QByteArray p = prefix.toLatin1();
    RunningProgram running;
    // The window is never opened in this test: its title, ids, labels and helps have to be in
    // place from the start.
    QWidget* window = Window(p + "Window");
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->property("screenTitle").toString(), QStringLiteral("Dorvale"));
    QCOMPARE(window->property("windowId").toString(), id);
    QVERIFY(!window->findChild<QMenuBar*>());

    auto* okButton = RunningProgram::find<QPushButton>(p + "OkButton");
    auto* cancelButton = RunningProgram::find<QPushButton>(p + "CancelButton");
    QCOMPARE(okButton->text(), ok);
    QCOMPARE(cancelButton->text(), QStringLiteral("Cancel"));
    // The helps sit on the rows and groups, which show them for what is in them.
    QCOMPARE(okButton->parentWidget()->toolTip(), okHelp);
    QCOMPARE(cancelButton->parentWidget()->toolTip(), QStringLiteral("Cancel, go back."));
    QCOMPARE(Field(prefix + "NameField")->parentWidget()->toolTip(),
             QStringLiteral("Device name."));
    QCOMPARE(Field(MacField(p, 1))->parentWidget()->toolTip(), QStringLiteral("MAC address."));

    QStringList labels;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        QVERIFY2(label->font().bold(), qPrintable(label->text()));
        labels << label->text();
    }
    // The order is that of the window's children. The comparison also fails if a further label is
    // added, so the list has to be kept in step with the window.
    QCOMPARE(labels, (QStringList{"Name", "Address"}));
}

// This main creates no application object. The test functions build a RunningProgram before they
// touch a widget, and the data functions use no widgets at all; new tests have to keep to that.
QTEST_APPLESS_MAIN(DeviceDialogTest)
#include "DeviceDialogTest.moc"
