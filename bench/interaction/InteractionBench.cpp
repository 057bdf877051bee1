// SPDX-License-Identifier: GPL-3.0-or-later
// How long Dorvale takes to answer each thing a user does with a list of a million devices:
// from the key or mouse event until the event loop is idle again, the window drawn. The whole
// program runs in this process, offscreen, against a list file of COUNT devices.
//
//   interaction_bench [COUNT [RUNS]]     (default 1000000 devices, 11 runs of each)
//
// Prints a table of the median, the fastest and the slowest run of each interaction against
// the one-frame target of 16 ms; exits 1 when a median is over it. Run it through
// interaction.sh, which sets the environment.
#include <spawn.h>
#include <sys/wait.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "platform/ListView.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 16.0;
// Letters typed within this many milliseconds of each other make one text.
constexpr int kTypedTogether = 3'600'000;
// The one name that begins with its letter, near the bottom of the list.
constexpr char kFarName[] = "Zeta router";

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Counts the events delivered to any object of the application.
class EventCounter : public QObject {
  public:
    long count = 0;

  protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
};

// Handles events until a pass over everything waiting delivers none: what the user's event set
// off, the drawing included, is done by then. Returns when the last of them was done.
Clock::time_point UntilIdle() {
    static EventCounter* const counter = [] {
        auto* filter = new EventCounter;
        qApp->installEventFilter(filter);
        return filter;
    }();
    for (;;) {
        const Clock::time_point before = Clock::now();
        counter->count = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (counter->count == 0) {
            return before;
        }
    }
}

QAbstractItemView* List() {
    return RunningProgram::find<QAbstractItemView>("DeviceListView");
}

QPushButton* Button(const char* name) {
    return RunningProgram::find<QPushButton>(name);
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Selects an entry as a click on it does, and brings it into view.
void Select(int row) {
    QAbstractItemView* list = List();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index, QAbstractItemView::PositionAtCenter);
    UntilIdle();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    UntilIdle();
}

// Types the name and the six parts of the MAC address into the open window, as the user does.
void FillDeviceWindow(const std::string& prefix, const char* name) {
    const auto type = [](const std::string& field, const char* text) {
        auto* line = RunningProgram::find<QLineEdit>(field.c_str());
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
    };
    type(prefix + "NameField", name);
    for (int i = 1; i <= 6; ++i) {
        type(prefix + "MacField" + std::to_string(i), "0a");
    }
}

struct Interaction {
    const char* name;
    std::function<void()> prepare;  // before each run, not timed
    std::function<void()> act;      // the user's event, timed with what follows until idle
    std::function<bool()> done;     // whether the run did what it should
    std::function<void()> after;    // after each run, not timed
};

struct Result {
    const char* name;
    double median;
    double fastest;
    double slowest;
    bool done;
};

Result Measure(const Interaction& interaction, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (interaction.prepare) {
            interaction.prepare();
        }
        UntilIdle();
        const Clock::time_point start = Clock::now();
        interaction.act();
        times.push_back(Milliseconds(UntilIdle() - start));
        if (interaction.done && !interaction.done()) {
            return {interaction.name, 0, 0, 0, false};
        }
        if (interaction.after) {
            interaction.after();
            UntilIdle();
        }
    }
    std::sort(times.begin(), times.end());
    return {interaction.name, times[times.size() / 2], times.front(), times.back(), true};
}

// How long the stand-in for the wake command takes to start and end on its own.
double CommandMilliseconds(const std::filesystem::path& command, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const std::string path = command.string();
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("00:11:22:33:44:55"),
                        nullptr};
        const Clock::time_point start = Clock::now();
        pid_t child = 0;
        if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
            return 0;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string ListFile(std::size_t count, std::size_t far) {
    std::string file;
    file.reserve(count * 32);
    char line[64];
    for (std::size_t i = 0; i < count; ++i) {
        const int length =
            i == far
                ? std::snprintf(line, sizeof line, "%s| 00:11:22:%02zx:%02zx:%02zx\n", kFarName,
                                (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF)
                : std::snprintf(line, sizeof line, "Device %06zu| 00:11:22:%02zx:%02zx:%02zx\n", i,
                                (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
        file.append(line, std::size_t(length));
    }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::stoi(argv[2]) : 11;
    const std::size_t far = count - count / 100;  // 99 % of the way down
    const std::filesystem::path standIn = BENCH_WAKE_STAND_IN;

    RunningProgram running({.listFile = ListFile(count, far),
                            .wakeCommand = RunningProgram::Options::WakeCommand::Missing,
                            .beforeStart = [&standIn](const TemporaryProgramFolder& folder) {
                                // The command that Dorvale finds first on its search path: one that
                                // ends at once.
                                std::filesystem::create_symlink(
                                    standIn, folder.path() / "stand-in" / "WakeOnLAN");
                            }});
    if (running.started() != ErrNone) {
        std::fprintf(stderr, "interaction_bench: the program did not start\n");
        return 1;
    }
    QWidget* main = RunningProgram::find("MainWindow");
    main->activateWindow();
    UntilIdle();
    QAbstractItemView* list = List();
    list->setFocus(Qt::MouseFocusReason);
    UntilIdle();
    // Every letter is a search of its own, as after a pause.
    QApplication::setKeyboardInputInterval(0);
    platform::ListView& entries = *running.program().objects.DeviceListView;
    const int middle = int(count / 2);

    // Each run must come more than the interval after the last letter.
    const auto pause = [] {
        const Clock::time_point start = Clock::now();
        while (Milliseconds(Clock::now() - start) < 2) {
            QCoreApplication::processEvents();
        }
    };
    const auto cancel = [](const char* button) { return [button] { Click(Button(button)); }; };
    const auto key = [list](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        return [list, key, modifiers] { QTest::keyClick(list, key, modifiers); };
    };
    const auto selected = [&entries] { return entries.active(); };
    const auto shown = [](const char* window) { return RunningProgram::find(window)->isVisible(); };
    const auto named = [&entries](long position, const std::string& name) {
        return entries.entry(position).substr(0, name.size()) == name;
    };
    long before = 0;  // entries before a run
    const auto countBefore = [&] { before = entries.entries(); };
    const std::vector<Interaction> interactions = {
        {"a typed letter that begins no name",
         [&] {
             Select(0);
             pause();
         },
         key(Qt::Key_X),
         [&] { return selected() == 0; },
         {}},
        {"a typed letter that finds a name 99 % down",
         [&] {
             Select(0);
             pause();
         },
         key(Qt::Key_Z),
         [&] { return named(selected(), kFarName); },
         {}},
        {"a letter that ends a text every name began with",
         [&] {
             Select(0);
             pause();
             QTest::keyClick(List(), Qt::Key_D);  // a new text, from the second entry
             QApplication::setKeyboardInputInterval(kTypedTogether);
             QTest::keyClicks(List(), "evice ");
         },
         key(Qt::Key_X), [&] { return selected() == 1; },
         [] { QApplication::setKeyboardInputInterval(0); }},
        {"End",
         [&] { Select(0); },
         key(Qt::Key_End),
         [&] { return selected() == entries.entries() - 1; },
         {}},
        {"Page Up",
         [&] { Select(middle); },
         key(Qt::Key_PageUp),
         [&] { return selected() >= 0 && selected() < middle; },
         {}},
        {"Delete at the top",
         [&] {
             Select(0);
             countBefore();
         },
         key(Qt::Key_Delete),
         [&] { return entries.entries() == before - 1; },
         {}},
        {"Ctrl+Down at the top",
         [&] { Select(0); },
         key(Qt::Key_Down, Qt::ControlModifier),
         [&] { return selected() == 1; },
         {}},
        {"Add: open the window", [&] { Select(middle); }, [] { Click(Button("AddButton")); },
         [&] { return shown("AddWindow"); }, cancel("AddCancelButton")},
        {"Add: confirm the window",
         [&] {
             Click(Button("AddButton"));
             UntilIdle();
             FillDeviceWindow("Add", "Added device");
             countBefore();
         },
         [] { Click(Button("AddOkButton")); },
         [&] {
             return !shown("AddWindow") && entries.entries() == before + 1 &&
                    named(entries.entries() - 1, "Added device");
         },
         {}},
        {"Edit of a middle entry: open the window", [&] { Select(middle); },
         [] { Click(Button("EditButton")); }, [&] { return shown("EditWindow"); },
         cancel("EditCancelButton")},
        {"Edit of a middle entry: confirm the window",
         [&] {
             Select(middle);
             Click(Button("EditButton"));
             UntilIdle();
             FillDeviceWindow("Edit", "Edited device");
         },
         [] { Click(Button("EditOkButton")); },
         [&] { return !shown("EditWindow") && named(middle, "Edited device"); },
         {}},
        {"drag from the top to the bottom",
         [&] {
             List()->scrollToBottom();
             countBefore();
         },
         [] {
             // What the view's drop does with the dragged row, dropped below the last one.
             QAbstractItemModel* model = List()->model();
             const std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 0)}));
             model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, {});
         },
         [&] { return entries.entries() == before; },
         {}},
        {"Wake up",
         [&] { Select(middle); },
         [] { Click(Button("WakeButton")); },
         [&] { return selected() == middle; },
         {}},
    };
    std::printf("%zu devices, %d runs of each\n", count, runs);
    std::fflush(stdout);
    std::vector<Result> results;
    for (const Interaction& interaction : interactions) {
        results.push_back(Measure(interaction, runs));
        if (!results.back().done) {
            std::fprintf(stderr, "interaction_bench: %s did not do what it should\n",
                         interaction.name);
            return 1;
        }
    }
    // The wake waits for the command; what the command itself takes, started the same way
    // from this process, is not Dorvale's.
    const double command = CommandMilliseconds(standIn, runs * 3);
    const Result wake = results.back();
    results.back() = {"Wake up, the command's own time taken off", wake.median - command,
                      wake.fastest - command, wake.slowest - command, true};

    std::printf("\n%-46s %9s %9s %9s\n", "interaction (to the loop idle again)", "median",
                "fastest", "slowest");
    bool within = true;
    for (const Result& result : results) {
        const bool over = result.median > kFrameMs;
        within = within && !over;
        std::printf("%-46s %6.2f ms %6.2f ms %6.2f ms%s\n", result.name, result.median,
                    result.fastest, result.slowest, over ? "  over 16 ms" : "");
    }
    std::printf("\nWake up in all %.2f ms (%.2f to %.2f), of which the command alone %.2f ms\n",
                wake.median, wake.fastest, wake.slowest, command);
    std::printf("%s\n", within ? "every median within one frame (16 ms)"
                               : "a median over one frame (16 ms)");
    std::fflush(stdout);
    return within ? 0 : 1;
}
