// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging an entry of the list with the toolkit's own drag loop, on a real X
// server: the line that shows where the entry will land, and where it lands.
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "XServer.h"

using namespace steps;

// One program for every case: each starts a toolkit of its own on the X
// server otherwise, and the list is set anew for each case anyway.
class ListDragTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        running_ = std::make_unique<RunningProgram>(RunningProgram::Options{});
        QCOMPARE(running_->started(), ErrNone);
    }
    void cleanupTestCase() { QCOMPARE(running_->quit(), 0); }
    void dragMarksWhereTheEntryLands_data();
    void dragMarksWhereTheEntryLands();

  private:
    std::unique_ptr<RunningProgram> running_;
};

void ListDragTest::dragMarksWhereTheEntryLands_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("over");  // the entry under the pointer; 3: below the last
    QTest::addColumn<bool>("lowerHalf");
    QTest::addColumn<int>("mark");  // the entry the line is drawn above; 3: the end; -1: none
    QTest::addColumn<QByteArray>("order");
    QTest::newRow("upper half: before it") << 0 << 2 << false << 2 << QByteArray("BAC");
    QTest::newRow("lower half: after it") << 0 << 1 << true << 2 << QByteArray("BAC");
    QTest::newRow("upper half of the first: the top") << 2 << 0 << false << 0 << QByteArray("CAB");
    QTest::newRow("lower half of the last: the end") << 0 << 2 << true << 3 << QByteArray("BCA");
    QTest::newRow("below the last: the end") << 1 << 3 << false << 3 << QByteArray("ACB");
    QTest::newRow("over itself: nowhere") << 1 << 1 << false << -1 << QByteArray("ABC");
}

// A real drag, with the toolkit's own drag loop: the pointer is pressed on
// an entry and moved; within the loop it moves over the target, the list is
// drawn, and the button is let go.
void ListDragTest::dragMarksWhereTheEntryLands() {
    QFETCH(int, from);
    QFETCH(int, over);
    QFETCH(bool, lowerHalf);
    QFETCH(int, mark);
    QFETCH(QByteArray, order);
    platform::ListView& entries = *running_->program().objects.DeviceListView;
    while (entries.entries() > 0) {
        entries.remove(0);
    }
    for (const char* entry : {"A| 1", "B| 2", "C| 3"}) {
        entries.insert(entry, platform::ListView::kInsertBottom);
    }
    entries.setActive(platform::ListView::kActiveOff);
    QAbstractItemView* list = List();
    QWidget* viewport = list->viewport();
    QAbstractItemModel* model = list->model();
    const auto rowRect = [&](int row) { return list->visualRect(model->index(row, 0)); };
    const int rowHeight = rowRect(0).height();
    const QPoint start = rowRect(from).center();
    QPoint target(start.x(),
                  over < 3 ? rowRect(over).center().y() : rowRect(2).bottom() + rowHeight);
    target.ry() += over < 3 ? (lowerHalf ? rowHeight / 4 : -rowHeight / 4) : 0;
    QVERIFY(viewport->rect().contains(target));

    QImage drawn;
    bool dropped = false;
    // The drag loop follows the pointer as the window system reports it.
    QWindow* window = list->window()->windowHandle();
    const QPoint inWindow = viewport->mapTo(list->window(), target);
    QTimer::singleShot(0, list, [&] {
        QTest::mouseMove(window, inWindow);
        drawn = viewport->grab().toImage();
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
        dropped = true;
    });
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(1, 0));
    QTest::mouseMove(viewport, start + QPoint(QApplication::startDragDistance() + 2, 0));
    QTRY_VERIFY(dropped);

    // The line: the dark pixels in the name column, right of any text.
    const int x = list->findChild<QHeaderView*>()->sectionSize(0) - 6;
    const auto darkRows = [x](const QImage& image) {
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 80) {
                rows << y;
            }
        }
        return rows;
    };
    const QList<int> line = darkRows(drawn);
    // Gone with the drop.
    QCOMPARE(darkRows(viewport->grab().toImage()), QList<int>());
    if (mark < 0) {
        QCOMPARE(line, QList<int>());
    } else {
        const int boundary = mark < 3 ? rowRect(mark).top() : rowRect(2).bottom() + 1;
        QVERIFY2(!line.isEmpty(), "no drop line");
        QVERIFY2(line.first() >= boundary - 1 && line.last() <= boundary,
                 qPrintable(QStringLiteral("line at %1..%2, the place at %3")
                                .arg(line.first())
                                .arg(line.last())
                                .arg(boundary)));
    }
    std::string after;
    for (const std::string& entry : Entries(*running_)) {
        after += entry.substr(0, 1);
    }
    QCOMPARE(QByteArray::fromStdString(after), order);
}

int main(int argc, char** argv) {
    // The drag loop needs a window system: offscreen, a drag ends as it starts.
    session::XServer server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ListDragTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ListDragTest.moc"
