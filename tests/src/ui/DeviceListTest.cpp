// SPDX-License-Identifier: GPL-3.0-or-later
// The device list as the list file fills it: how entries are shown, and how
// removing and re-ordering reach the file when the program quits, and how a
// long list scrolls.
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "GuiSteps.h"
#include "ProgramFixture.h"

using namespace steps;

// Each test writes a list file, starts a whole program on it through RunningProgram, works on the
// real list view or its model, and then checks both what is shown and, in most tests, the file
// after quit(). Qt Test runs the private slots in the order declared; a slot ending in _data is
// not a test itself but supplies the rows over which the slot of the same name is repeated. Every
// row starts a fresh program, so no state passes from one row to the next. Changes to the list
// live in memory until quit() writes them, so the file is compared after it.
class DeviceListTest : public QObject {
    Q_OBJECT

  private slots:
    void showsEachEntryInTwoColumns_data();
    void showsEachEntryInTwoColumns();
    void removeTakesTheSelectedEntryAtQuit_data();
    void removeTakesTheSelectedEntryAtQuit();
    void reorderingReachesTheFile_data();
    void reorderingReachesTheFile();
    void bytesRoundTripWithAFinalLineFeed();
    void longListScrollsToItsLastRow_data();
    void longListScrollsToItsLastRow();
    void screenReadersReadEachRow();
};

void DeviceListTest::showsEachEntryInTwoColumns_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mac");
    const QByteArray x300(300, 'x');
    QTest::newRow("name and address") << QByteArray("Office| 00:1a:2b:3c:4d:5e") << "Office"
                                      << "00:1a:2b:3c:4d:5e";
    // Without the separator the whole line becomes the name, and the second column holds one blank
    // rather than an empty text.
    QTest::newRow("no separator") << QByteArray("Office 00:1a:2b:3c:4d:5e")
                                  << "Office 00:1a:2b:3c:4d:5e"
                                  << " ";
    // The separator is the bar together with the blank after it; a bar alone stays part of the
    // name.
    QTest::newRow("bar without blank")
        << QByteArray("PC|00:11:22:33:44:55") << "PC|00:11:22:33:44:55"
        << " ";
    QTest::newRow("empty line") << QByteArray() << ""
                                << " ";
    QTest::newRow("split at the first separator") << QByteArray("a| b| 00:11:22:33:44:55") << "a"
                                                  << "b| 00:11:22:33:44:55";
    QTest::newRow("blank name") << QByteArray(" | 00:11:22:33:44:55") << " "
                                << "00:11:22:33:44:55";
    // Only the first 256 of the 300 characters are shown, and as no separator is among them the
    // second column is the single blank.
    QTest::newRow("longer than 256") << x300 << QString(256, 'x') << " ";
    // The cut is made on the entry before it is split: "n| " takes 3 of the 256 characters, which
    // leaves 253 for the address.
    QTest::newRow("long address cut with the entry") << "n| " + x300 << "n" << QString(253, 'x');
    // Each U+00E9 is two bytes in UTF-8, so the line has 600 bytes. A cut at 256 bytes would show
    // only 128 characters; the test wants 256.
    QTest::newRow("256 characters, not bytes")
        << QString(300, QChar(0xe9)).toUtf8() << QString(256, QChar(0xe9)) << " ";
    // Bytes that are not valid UTF-8 are each shown as one replacement character, and the text
    // around them survives.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe| 00:11:22:33:44:\xff")
                               << QStringLiteral("\ufffd\ufffd")
                               << QStringLiteral("00:11:22:33:44:\ufffd");
}

void DeviceListTest::showsEachEntryInTwoColumns() {
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    QFETCH(QString, mac);
    // Between two others, to show the file's order is kept.
    const std::string file =
        "First| 00:00:00:00:00:01\n" + line.toStdString() + "\nLast| 00:00:00:00:00:02\n";
    RunningProgram running({.listFile = file});
    QAbstractItemModel* model = List()->model();
    // An empty line between the other two still counts as a row of its own.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("First"));
    QCOMPARE(model->index(1, 0).data().toString(), name);
    QCOMPARE(model->index(1, 1).data().toString(), mac);
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("Last"));
    // What is shown is the list's business; the bytes go back as they came.
    QCOMPARE(running.quit(), 0);
    // The 300-character and non-UTF-8 entries must come back whole, so the list has to keep the
    // original bytes and not the text it shows.
    QCOMPARE(running.folder().readListFile(), file);
}

void DeviceListTest::removeTakesTheSelectedEntryAtQuit_data() {
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<int>("selected");  // -1: none
    QTest::addColumn<QByteArrayList>("remaining");
    const QByteArrayList three{"A| 00:00:00:00:00:0a", "B| 00:00:00:00:00:0b",
                               "C| 00:00:00:00:00:0c"};
    QTest::newRow("no selection") << three << -1 << three;
    QTest::newRow("first") << three << 0 << QByteArrayList{three[1], three[2]};
    QTest::newRow("middle") << three << 1 << QByteArrayList{three[0], three[2]};
    QTest::newRow("last") << three << 2 << QByteArrayList{three[0], three[1]};
    QTest::newRow("only entry") << QByteArrayList{three[0]} << 0 << QByteArrayList{};
}

void DeviceListTest::removeTakesTheSelectedEntryAtQuit() {
    QFETCH(QByteArrayList, entries);
    QFETCH(int, selected);
    QFETCH(QByteArrayList, remaining);
    const std::string before = Lines(Strings(entries));
    RunningProgram running({.listFile = before});
    // With -1 nothing is clicked, so the button is pressed without a selection and must leave all
    // three entries in place.
    if (selected >= 0) {
        ClickEntry(selected);
        QCOMPARE(Selected(running), long(selected));
    }
    Click("RemoveButton");
    // The program's own entries and the row count the view works from are checked separately, as a
    // removal must reach both.
    QCOMPARE(Entries(running), Strings(remaining));
    QCOMPARE(List()->model()->rowCount(), int(remaining.size()));
    // An empty list keeps its title row.
    QVERIFY(List()->findChild<QHeaderView*>());
    QVERIFY(!List()->findChild<QHeaderView*>()->isHidden());
    QCOMPARE(List()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // Removing changes only the list in memory: until the program quits, the file still holds the
    // old text.
    QCOMPARE(running.folder().readListFile(), before);

    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.folder().readListFile(), Lines(Strings(remaining)));
}

// Ways to move a row: Rows calls the model's moveRows directly, while the other three go through
// dropMimeData with the arguments a view passes for a drop at that place.
enum class Move { Rows, DropOnEntry, DropBetween, DropBelowLast };
// Makes Move known to the metatype system, by which addColumn and QFETCH store and check the
// values of a column.
Q_DECLARE_METATYPE(Move)

void DeviceListTest::reorderingReachesTheFile_data() {
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");  // the row moved before; 3 is the end
    QTest::addColumn<QByteArray>("order");
    QTest::newRow("first to the end") << Move::Rows << 0 << 3 << QByteArray("BCA");
    QTest::newRow("last to the top") << Move::Rows << 2 << 0 << QByteArray("CAB");
    QTest::newRow("onto itself") << Move::Rows << 1 << 1 << QByteArray("ABC");
    // Dropping A (row 0) on C (row 2) puts it before C, so ABC becomes BAC and not BCA.
    QTest::newRow("drop on an entry lands before it")
        << Move::DropOnEntry << 0 << 2 << QByteArray("BAC");
    QTest::newRow("drop between entries") << Move::DropBetween << 2 << 1 << QByteArray("ACB");
    // The 3 only says where the row ends up; for this kind of drop it is not passed to the model.
    QTest::newRow("drop below the last") << Move::DropBelowLast << 0 << 3 << QByteArray("BCA");
}

void DeviceListTest::reorderingReachesTheFile() {
    QFETCH(Move, move);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, order);
    // Each letter has its own number, so the file also shows that an address travelled with its
    // name.
    RunningProgram running({.listFile = "A| 1\nB| 2\nC| 3\n"});
    QAbstractItemModel* model = List()->model();
    if (move == Move::Rows) {
        model->moveRows({}, from, 1, {}, to);
    } else {
        // mimeData() hands its result to the caller, so the pointer must be owned here;
        // dropMimeData only reads it.
        const std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(from, 0)}));
        QVERIFY(dragged);
        // Qt describes a drop by row and parent: a valid parent with row -1 is a drop on that
        // entry, a row of 0 or more with no parent is a drop before that row, and -1 with no
        // parent is the empty space below the last entry.
        const int row = move == Move::DropBetween ? to : -1;
        const QModelIndex onto = move == Move::DropOnEntry ? model->index(to, 0) : QModelIndex();
        // False: the row is moved already, and the view must not remove it.
        QVERIFY(!model->dropMimeData(dragged.get(), Qt::MoveAction, row, 0, onto));
    }
    // A drop that copied the row without taking the old one away would leave four.
    QCOMPARE(model->rowCount(), 3);
    std::string expected;
    for (const char letter : order) {
        // Rebuilds the file's line from its letter: 'B' - 'A' + 1 is 2, which gives "B| 2".
        expected += std::string(1, letter) + "| " + std::to_string(letter - 'A' + 1) + "\n";
    }
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.folder().readListFile(), expected);
}

void DeviceListTest::bytesRoundTripWithAFinalLineFeed() {
    using namespace std::string_literals;
    // The s suffix makes a std::string of the full length; a plain literal would end at the zero
    // byte. The text also has a carriage return before one line feed and no line feed at the end.
    const std::string file = "Office| 00:1a:2b:3c:4d:5e\r\nZero\0byte| 00:11:22:33:44:55\nLast"s;
    RunningProgram running({.listFile = file});
    QCOMPARE(List()->model()->rowCount(), 3);
    QCOMPARE(running.program().objects.DeviceListView->entry(1), "Zero\0byte| 00:11:22:33:44:55"s);
    // Moved, so that the order of what is written shows as well.
    List()->model()->moveRows({}, 2, 1, {}, 0);
    QCOMPARE(running.quit(), 0);
    // The last entry had no line feed and gains one now that it is written first, while the
    // carriage return stays with its own entry.
    QCOMPARE(running.folder().readListFile(),
             "Last\nOffice| 00:1a:2b:3c:4d:5e\r\nZero\0byte| 00:11:22:33:44:55\n"s);
}

void DeviceListTest::longListScrollsToItsLastRow_data() {
    QTest::addColumn<int>("entries");
    QTest::newRow("more than a screenful") << 40;
    // Far more rows than pixels fit in an int.
    QTest::newRow("a million") << 1000000;
}

void DeviceListTest::longListScrollsToItsLastRow() {
    QFETCH(int, entries);
    std::string file;
    for (int i = 0; i < entries; ++i) {
        file += "D" + std::to_string(i) + "| 1\n";
    }
    RunningProgram running({.listFile = file});
    QAbstractItemView* list = List();
    QAbstractItemModel* model = list->model();
    QCOMPARE(model->rowCount(), entries);
    QScrollBar* bar = list->verticalScrollBar();
    // The viewport's rectangle, visualRect() and the points given to indexAt() share the
    // viewport's coordinates, so they can be compared directly.
    const QRect shown = list->viewport()->rect();
    const int x = shown.center().x();

    // End selects the last entry and scrolls it into sight, at the bottom edge.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(Selected(running), long(entries - 1));
    QCOMPARE(bar->value(), bar->maximum());
    const QRect last = list->visualRect(model->index(entries - 1, 0));
    QVERIFY(shown.contains(last));
    QCOMPARE(last.bottom(), shown.bottom());
    QCOMPARE(list->indexAt(QPoint(x, last.center().y())).row(), entries - 1);
    // One pixel below the last row there must be no entry, so nothing follows it.
    QVERIFY(!list->indexAt(QPoint(x, last.bottom() + 1)).isValid());
    // The first row has to lie wholly above the viewport, which proves that the list really
    // scrolled.
    QVERIFY(list->visualRect(model->index(0, 0)).bottom() < 0);
    // The row at the top edge: the first one shown whole, or the one above it in part.
    const QRect top = list->visualRect(list->indexAt(QPoint(x, 0)));
    QVERIFY(top.top() <= 0 && top.bottom() >= 0);

    // Page Up goes back by the rows shown, and keeps the entry in sight.
    QTest::keyClick(list, Qt::Key_PageUp);
    const long paged = Selected(running);
    // The selection must move up, but by no more than a page: with 40 entries and a page step of
    // 10, from row 39 to one of the rows 29 to 38.
    QVERIFY(paged < entries - 1 && paged >= entries - 1 - bar->pageStep());
    QVERIFY(shown.contains(list->visualRect(model->index(int(paged), 0))));

    // The last row takes a click.
    ClickEntry(entries - 1);
    QCOMPARE(Selected(running), long(entries - 1));

    // Home goes back to the top, and the wheel scrolls from there.
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(list->visualRect(model->index(0, 0)).top(), 0);
    const QPoint middle = shown.center();
    // An angle delta of -120 is one notch of an ordinary wheel turned towards the user, which
    // scrolls down. The event goes to the viewport, where a scroll area takes its wheel events.
    QWheelEvent wheel(middle, list->viewport()->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    QVERIFY(bar->value() > 0);
    // The bar counts in rows, not pixels: at value 3, row 3 is the one at the top edge.
    QCOMPARE(list->indexAt(QPoint(x, 0)).row(), bar->value());
}

// A screen reader sees a list of rows, each read as its two columns, and
// keeps seeing the right entry in each place as the list changes.
void DeviceListTest::screenReadersReadEachRow() {
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\nNAS| 00:11:32:aa:bb:cc\n"});
    QAbstractItemView* list = List();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::List);
    // The same reader is asked again after every change. A child that has the wrong role, or whose
    // index does not lead back to its place, gives "not an item", so the comparison fails at that
    // row.
    const auto rowTexts = [reader] {
        QStringList texts;
        for (int i = 0; i < reader->childCount(); ++i) {
            QAccessibleInterface* row = reader->child(i);
            const bool item =
                row->role() == QAccessible::ListItem && reader->indexOfChild(row) == i;
            texts << (item ? row->text(QAccessible::Name) : QStringLiteral("not an item"));
        }
        return texts;
    };
    QCOMPARE(rowTexts(), QStringList({"Office, 00:1a:2b:3c:4d:5e", "NAS, 00:11:32:aa:bb:cc"}));

    running.program().objects.DeviceListView->setActive(1);
    QVERIFY(reader->child(1)->state().selected);
    QVERIFY(!reader->child(0)->state().selected);
    // Accessible rectangles are in screen coordinates, so the list's own rectangle is mapped to
    // the screen before the two are compared.
    const QRect second = reader->child(1)->rect();
    QVERIFY(QRect(list->mapToGlobal(QPoint(0, 0)), list->size()).contains(second));
    // Compares pointers: looking a row up by position must give the very interface that child()
    // gives for it.
    QCOMPARE(reader->childAt(second.center().x(), second.center().y()), reader->child(1));

    running.program().objects.DeviceListView->insert("Lamp| 00:00:5e:00:53:01", 0);
    // After the insertion the order is Lamp, Office, NAS; moving row 2 to the top makes it NAS,
    // Lamp, Office.
    list->model()->moveRows({}, 2, 1, {}, 0);
    QCOMPARE(rowTexts(), QStringList({"NAS, 00:11:32:aa:bb:cc", "Lamp, 00:00:5e:00:53:01",
                                      "Office, 00:1a:2b:3c:4d:5e"}));
    running.program().objects.DeviceListView->remove(0);
    QCOMPARE(rowTexts(), QStringList({"Lamp, 00:00:5e:00:53:01", "Office, 00:1a:2b:3c:4d:5e"}));
}

// This main() creates no application object, unlike QTEST_MAIN; the tests leave that to the
// program they start.
QTEST_APPLESS_MAIN(DeviceListTest)
#include "DeviceListTest.moc"
