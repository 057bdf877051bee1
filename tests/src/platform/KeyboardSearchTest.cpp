// SPDX-License-Identifier: GPL-3.0-or-later
// Typing in the device list: the entry whose name begins with the letters typed is selected, as
// in any Qt view, and names are compared as the list shows them, whatever bytes an entry holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <random>
#include <string>
#include <vector>

#include "GuiSteps.h"
#include "ProgramFixture.h"

using namespace steps;

namespace {

// Letters typed one after another count as one text for this long.
constexpr int kQuickSuccession = 3'600'000;
// Every letter that comes later than the same millisecond starts a new text.
constexpr int kApart = 0;

std::string ListOf(const QByteArrayList& names) {
    std::string file;
    for (const QByteArray& name : names) {
        file += name.toStdString() + "| 00:11:22:33:44:55\n";
    }
    return file;
}

// Names that the list shows in ways that their bytes do not tell at once.
const std::vector<std::string> kNameParts = {
    "Device",
    "device",
    "DEVICE",
    "D",
    "Zo\xc3\xab",
    "\xc3\x9c"
    "ber",
    "\xc3\xbc"
    "ber",
    "STRASSE",
    "Stra\xc3\x9f"
    "e",
    "\xe1\xba\x9e",
    "\xe2\x84\xaa"
    "elvin",
    "kelvin",
    "\xc5\xbf"
    "tar",
    "Star",
    "\xce\xa3\xce\xaf",
    "\xcf\x83",
    "\xcf\x82",
    "\xf0\x90\x90\x80"
    "x",
    "\xf0\x90\x90\xa8"
    "X",
    "\x1b"
    "bBold",
    "B\x1bxold",
    "\x1b",
    "\xff",
    "\xc3",
    "\xe2\x82",
    "\xef\xbb\xbf",
    std::string(1, '\0'),
    "a|b",
    "| ",
    "|",
    " ",
    "",
    "\r",
    "0",
    std::string(300, 'w'),
};

}  // namespace

class KeyboardSearchTest : public QObject {
    Q_OBJECT

  private slots:
    void typingSelectsTheNameThatBeginsSo_data();
    void typingSelectsTheNameThatBeginsSo();
    void findsWhatTheShownNamesHold();
};

void KeyboardSearchTest::typingSelectsTheNameThatBeginsSo_data() {
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArray>("file");  // when not empty: the list, instead of the names
    QTest::addColumn<int>("selected");     // before typing; -1: none
    QTest::addColumn<QString>("typed");    // one key for each character
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("selectedAfter");
    const auto row = [](const char* name, QByteArrayList names, int selected, const QString& typed,
                        int interval, int selectedAfter) {
        QTest::newRow(name) << names << QByteArray() << selected << typed << interval
                            << selectedAfter;
    };
    const auto file = [](const char* name, const QByteArray& lines, int selected,
                         const QString& typed, int interval, int selectedAfter) {
        QTest::newRow(name) << QByteArrayList() << lines << selected << typed << interval
                            << selectedAfter;
    };
    const int quick = kQuickSuccession;
    const int apart = kApart;
    row("a letter: the first name it begins", {"Bob", "Alice", "Carl"}, -1, "c", quick, 2);
    row("in any case", {"bob", "alice"}, -1, "A", quick, 1);
    row("no name begins so: nothing changes", {"Bob", "Alice"}, 0, "x", quick, 0);
    row("no name begins so, nothing selected", {"Bob", "Alice"}, -1, "x", quick, -1);
    row("from the entry after the selected one", {"Anna", "Bob", "Alex"}, 0, "a", quick, 2);
    row("round from the bottom to the top", {"Anna", "Bob", "Carl", "Dan"}, 2, "a", quick, 0);
    row("round to the selected entry itself", {"Anna", "Bob"}, 0, "a", quick, 0);
    row("letters in quick succession make one text", {"Bob", "Bertha", "Berta"}, -1, "berta", quick,
        2);
    row("a text that begins no name keeps the last found", {"Bob", "Bertha"}, -1, "bex", quick, 1);
    // The list's first row is current once it has the focus, so the first letter looks on from
    // the second; each letter after a pause steps on, and round.
    row("letters apart each start anew", {"Bob", "Bertha", "Berta"}, -1, "bbb", apart, 0);
    row("letters apart: no growing text", {"Bob", "Bertha", "Ernst"}, -1, "be", apart, 2);
    row("one letter again at once looks for it twice", {"Bob", "Bbq", "Bertha"}, -1, "bb", quick,
        1);
    row("one letter again at once, no name so: it stays", {"Bob", "Bertha", "Bill"}, -1, "bb",
        quick, 1);
    row("a letter beyond ASCII, in any case",
        {"Zo\xc3\xab",
         "\xc3\x9c"
         "ber"},
        -1, QStringLiteral("\u00fc"), quick, 1);
    row("letters beyond ASCII make one text", {"\xc3\x84rger", "\xc3\x84rmel"}, -1,
        QStringLiteral("\u00e4rm"), quick, 1);
    row("a character outside the first plane",
        {"Bob",
         "\xf0\x90\x90\x80"
         "x"},
        -1, QStringLiteral("\U00010428"), quick, 1);
    row("the Kelvin sign compares as a K",
        {"Bob",
         "\xe2\x84\xaa"
         "elvin"},
        -1, "k", quick, 1);
    row("escapes are neither shown nor compared",
        {"Bob",
         "\x1b"
         "bBold"},
        -1, "bol", quick, 1);
    row("an escape inside a name", {"Bob", "Bo\x1bxld"}, -1, "bol", quick, 1);
    row("a byte outside UTF-8 is U+FFFD",
        {"\xff"
         "Alpha",
         "Alpha"},
        -1, "a", quick, 1);
    row("U+FFFD finds a byte outside UTF-8",
        {"Alpha",
         "\xff"
         "Alpha"},
        -1, QStringLiteral("\ufffda"), quick, 1);
    row("a Latin-1 letter is no letter of UTF-8", {"Caf\xe9", "Caf\xc3\xa9"}, -1,
        QStringLiteral("caf\u00e9"), quick, 1);
    row("a byte order mark is not shown",
        {"Bob",
         "\xef\xbb\xbf"
         "Beta"},
        -1, "be", quick, 1);
    file("the MAC column is not searched",
         "Office| 00:1a:2b:3c:4d:5e\n00 printer| 00:00:00:00:00:01\n", -1, "0", quick, 1);
    file("the name ends at the separator",
         "Lamp| 00:00:00:00:00:01\nLamp|aa\nBob| 00:00:00:00:00:02\n", -1, "lamp|", quick, 1);
    file("an entry without a separator is all name", "Bob| 00:00:00:00:00:02\nNAS\n", -1, "n",
         quick, 1);
}

void KeyboardSearchTest::typingSelectsTheNameThatBeginsSo() {
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArray, file);
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(int, interval);
    QFETCH(int, selectedAfter);
    RunningProgram running({.listFile = file.isEmpty() ? ListOf(names) : file.toStdString()});
    QApplication::setKeyboardInputInterval(interval);
    QWidget* main = RunningProgram::find("MainWindow");
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    List()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
    if (selected >= 0) {
        running.program().objects.DeviceListView->setActive(selected);
    }
    for (qsizetype i = 0; i < typed.size();) {
        const qsizetype size = typed[i].isHighSurrogate() ? 2 : 1;
        if (i > 0 && interval == kApart) {
            // The pause of a user who starts again.
            QElapsedTimer pause;
            pause.start();
            QTRY_VERIFY(pause.elapsed() > interval);
        }
        Type(List(), typed.mid(i, size));
        i += size;
    }
    QCOMPARE(Selected(running), long(selectedAfter));
    // A found entry is brought into view.
    if (selectedAfter >= 0) {
        const QRect shown = List()->visualRect(List()->model()->index(selectedAfter, 0));
        QVERIFY(List()->viewport()->rect().contains(shown));
    }
}

// Against what Qt's own search finds in the texts the list shows, over entries of every kind,
// also ones inserted and removed since the list was read.
void KeyboardSearchTest::findsWhatTheShownNamesHold() {
    std::mt19937 random(20);
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto makeEntry = [&] {
        std::string entry;
        for (std::size_t parts = 1 + pick(3); parts > 0; --parts) {
            entry += kNameParts[pick(kNameParts.size())];
        }
        const char* tails[] = {"| 00:11:22:33:44:55", "|00", "", "| ", "| a| b"};
        return entry + tails[pick(std::size(tails))];
    };
    std::string file;
    for (int i = 0; i < 1500; ++i) {
        file += makeEntry() + '\n';
    }
    RunningProgram running({.listFile = file});
    platform::ListView& list = *running.program().objects.DeviceListView;
    for (int i = 0; i < 100; ++i) {
        list.insert(makeEntry(), long(pick(std::size_t(list.entries()) + 1)));
        list.remove(long(pick(std::size_t(list.entries()))));
    }
    QApplication::setKeyboardInputInterval(kQuickSuccession);
    QAbstractItemView* view = List();
    QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    for (int probe = 0; probe < 600; ++probe) {
        QString typed = model->index(int(pick(std::size_t(rows))), 0).data().toString();
        typed.truncate(qsizetype(1 + pick(std::size_t(std::max<qsizetype>(typed.size(), 4)))));
        switch (pick(4)) {
            case 0:
                typed = typed.toUpper();
                break;
            case 1:
                typed = typed.toLower();
                break;
            case 2:
                typed += QChar(u"xZ\u00fc\u212a\ufffd"[pick(5)]);
                break;
            default:
                break;
        }
        if (typed.isEmpty()) {
            continue;
        }
        const int start = int(pick(std::size_t(rows)));
        // An empty text selects the entry after the current one and starts a text that the
        // next call adds to, so the search runs from `start` itself.
        view->selectionModel()->setCurrentIndex(
            model->index((start + rows - 1) % rows, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->keyboardSearch(QString());
        QCOMPARE(view->currentIndex().row(), start);
        view->keyboardSearch(typed);
        const bool sameLetter = typed.size() > 1 && typed.count(typed.back()) == typed.size();
        const QModelIndexList found =
            model->match(model->index(sameLetter ? (start + 1) % rows : start, 0), Qt::DisplayRole,
                         typed, 1, Qt::MatchStartsWith | Qt::MatchWrap);
        const int expected = found.isEmpty() ? start : found.first().row();
        if (view->currentIndex().row() != expected) {
            QFAIL(qPrintable(QStringLiteral("typed \"%1\" from row %2: row %3, Qt finds row %4")
                                 .arg(typed)
                                 .arg(start)
                                 .arg(view->currentIndex().row())
                                 .arg(expected)));
        }
    }
}

QTEST_APPLESS_MAIN(KeyboardSearchTest)
#include "KeyboardSearchTest.moc"
