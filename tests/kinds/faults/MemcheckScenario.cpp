// SPDX-License-Identifier: GPL-3.0-or-later
// One short session of the whole program, for Valgrind's memcheck (see memcheck.sh): start, add
// a device through the Add window, edit it through the Edit window, wake a device (the recording
// stand-in runs, nothing is sent), remove one, quit, which saves. Exits 0 when every step did
// what it should, 1 otherwise, so a run proves the session itself as well as its memory.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramFixture.h"

namespace {

int failures = 0;

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "memcheck scenario: %s\n", what);
        ++failures;
    }
}

void Click(const char* button) {
    QTest::mouseClick(RunningProgram::find<QPushButton>(button), Qt::LeftButton);
}

void Select(int row) {
    auto* list = RunningProgram::find<QAbstractItemView>("DeviceListView");
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void SetField(const QString& name, const QString& text) {
    auto* field = RunningProgram::find<QLineEdit>(name.toLatin1().constData());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

bool Closes(const char* window) {
    return QTest::qWaitFor(
        [window] { return !RunningProgram::find<QWidget>(window)->isVisible(); });
}

int Rows() {
    return RunningProgram::find<QAbstractItemView>("DeviceListView")->model()->rowCount();
}

}  // namespace

int main() {
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    Expect(running.started() == ErrNone, "start-up failed");
    if (running.started() != ErrNone) {
        return 1;
    }

    Click("AddButton");
    SetField("AddNameField", "Lamp");
    const QStringList octets{"00", "11", "22", "33", "44", "55"};
    for (int i = 0; i < 6; ++i) {
        SetField(QStringLiteral("AddMacField%1").arg(i + 1), octets[i]);
    }
    Click("AddOkButton");
    Expect(Closes("AddWindow"), "the Add window stays open");
    Expect(Rows() == 2, "the device was not added");

    Select(1);
    Click("EditButton");
    SetField("EditNameField", "Desk lamp");
    Click("EditOkButton");
    Expect(Closes("EditWindow"), "the Edit window stays open");

    Select(0);
    Click("WakeButton");
    Expect(running.wakes() == std::vector<std::vector<std::string>>{{"00:1a:2b:3c:4d:5e"}},
           "the wake command did not run once with the MAC");

    Select(0);
    Click("RemoveButton");
    Expect(Rows() == 1, "the device was not removed");

    Expect(running.quit() == 0, "the quit failed");
    Expect(running.folder().readListFile() == "Desk lamp| 00:11:22:33:44:55\n",
           "the list file is not what the session left");
    Expect(running.requester().questions.empty(), "the user was asked something");
    return failures == 0 ? 0 : 1;
}
