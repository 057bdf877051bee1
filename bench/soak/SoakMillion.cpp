// SPDX-License-Identifier: GPL-3.0-or-later
// A list of a million devices through the whole program, as a user goes through it: the list
// loads and is shown, the view is driven to the end and back, the device in the middle is edited
// through the Edit window, the top one removed, the bottom one dragged to the top, and the quit
// saves. The saved file must be byte for byte the list that these steps make.
//
//   soak_million [COUNT]     (default 1000000)
//
// Prints the time of each step and the peak resident memory; exits 0 when every step did what it
// should and the file is exact, 1 otherwise. Run it through million.sh.
#include <sys/resource.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"

namespace {

int failures = 0;

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "soak: %s\n", what);
        ++failures;
    }
}

class Steps {
  public:
    void done(const char* step) {
        const auto now = std::chrono::steady_clock::now();
        std::printf("%-32s %8.3f s\n", step, std::chrono::duration<double>(now - last_).count());
        std::fflush(stdout);
        last_ = now;
    }

  private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

std::string Mac(std::size_t i) {
    char text[18];
    std::snprintf(text, sizeof text, "02:00:%02zx:%02zx:%02zx:%02zx", (i >> 24) & 0xFF,
                  (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    return text;
}

std::string Lines(const std::vector<std::string>& entries) {
    std::string bytes;
    for (const std::string& entry : entries) {
        bytes += entry;
        bytes += '\n';
    }
    return bytes;
}

QAbstractItemView* List() {
    return RunningProgram::find<QAbstractItemView>("DeviceListView");
}

void Settle() {
    QApplication::processEvents();
}

// Brings the row into view and clicks it, as the user would.
void Select(int row) {
    QAbstractItemView* list = List();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    Settle();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void Click(const char* button) {
    QTest::mouseClick(RunningProgram::find<QPushButton>(button), Qt::LeftButton);
}

long PeakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

int RowAt(QPoint point) {
    return List()->indexAt(point).row();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
    const int last = static_cast<int>(count) - 1;
    const int middle = static_cast<int>(count / 2);
    Steps steps;
    std::vector<std::string> expected;
    expected.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        expected.push_back("Device " + std::to_string(i) + "| " + Mac(i));
    }
    std::string file = Lines(expected);
    std::printf("%zu devices, %zu bytes\n", count, file.size());
    steps.done("make the list");
    const long before = PeakMiB();

    RunningProgram running({.listFile = file});
    std::string().swap(file);
    Expect(running.started() == ErrNone, "start-up failed");
    if (running.started() != ErrNone) {
        return 1;
    }
    Expect(List()->model()->rowCount() == static_cast<int>(count), "not every device loaded");
    steps.done("start and load");
    Settle();
    steps.done("show");

    QWidget* viewport = List()->viewport();
    List()->scrollToBottom();
    Settle();
    Expect(RowAt({4, viewport->height() - 4}) == last, "the end of the list is not in view");
    List()->scrollToTop();
    Settle();
    Expect(RowAt({4, 4}) == 0, "the top of the list is not in view");
    steps.done("scroll to the end and back");

    Select(middle);
    Click("EditButton");
    auto* name = RunningProgram::find<QLineEdit>("EditNameField");
    Expect(name != nullptr &&
               name->text() == QString::fromStdString("Device " + std::to_string(middle)),
           "the Edit window does not show the device in the middle");
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClicks(name, "Edited in the middle");
    Click("EditOkButton");
    Expect(
        QTest::qWaitFor([] { return !RunningProgram::find<QWidget>("EditWindow")->isVisible(); }),
        "the Edit window stays open");
    expected[std::size_t(middle)] = "Edited in the middle| " + Mac(std::size_t(middle));
    steps.done("edit the middle");

    Select(0);
    Click("RemoveButton");
    expected.erase(expected.begin());
    Expect(List()->model()->rowCount() == static_cast<int>(count) - 1, "the top was not removed");
    steps.done("remove the top");

    QAbstractItemModel* model = List()->model();
    const int bottom = model->rowCount() - 1;
    const std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(bottom, 0)}));
    model->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {});
    Settle();
    expected.insert(expected.begin(), expected.back());
    expected.pop_back();
    Expect(model->index(0, 0).data().toString().startsWith(
               QString::fromStdString("Device " + std::to_string(last))),
           "the bottom device was not dragged to the top");
    steps.done("drag the bottom to the top");

    Expect(running.quit() == 0, "the quit failed");
    Expect(running.requester().questions.empty(), "the user was asked something");
    steps.done("quit and save");
    const long program = PeakMiB();

    const std::string saved = running.folder().readListFile();
    const std::string wanted = Lines(expected);
    if (saved != wanted) {
        std::size_t at = 0;
        while (at < saved.size() && at < wanted.size() && saved[at] == wanted[at]) {
            ++at;
        }
        std::fprintf(stderr, "soak: the saved file differs at byte %zu of %zu (expected %zu)\n", at,
                     saved.size(), wanted.size());
        ++failures;
    } else {
        std::printf("saved file byte-exact: %zu bytes\n", saved.size());
    }
    steps.done("compare");

    std::printf(
        "peak resident memory: %ld MiB before the program started (the list made here), "
        "%ld MiB up to the save, %ld MiB in all\n",
        before, program, PeakMiB());
    return failures == 0 ? 0 : 1;
}
