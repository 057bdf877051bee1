// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's menu and clicks, as far as a run without a system tray reaches them: the menu
// offers Show or Hide, as the windows are, Wake with the list's first devices, and Quit; a
// left click shows the windows; and every command runs only after the click or the menu is done
// with the icon.
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <vector>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/TrayIcon.h"

namespace {

// Each test starts a program, makes a tray icon for its application and plays the desktop's part,
// as no tray is there to do it: it emits `aboutToShow` and `activated` by hand and triggers the
// actions itself. The icon calls back through the command table it was given, and the callbacks
// note what was asked. A test first checks that nothing was noted straight after the trigger, then
// lets the event loop run and checks again. The callbacks keep a pointer to the recorder, so it is
// declared before the tray icon and outlives it.
struct Recorder {
    bool shown = true;
    std::vector<std::string> commands;
    platform::TrayCommands tray() {
        return {.windowsShown = [this] { return shown; },
                .showWindows = [this] { commands.push_back("show"); },
                .hideWindows = [this] { commands.push_back("hide"); },
                .quit = [this] { commands.push_back("quit"); }};
    }
};

// Looks the menu up by object name among the application's top-level widgets, so an application
// must be running. Gives null where no such menu exists.
QMenu* TrayMenu() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->objectName() == "TrayMenu") {
            return menu;
        }
    }
    return nullptr;
}

// Null both for a missing menu and for a missing action, so a test can check either with one
// comparison. The search goes through all descendants of the menu.
QAction* Item(const char* name) {
    QMenu* menu = TrayMenu();
    return menu != nullptr ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

}  // namespace

// Qt Test pairs a slot with the one of the same name ending in `_data` and runs it once for each
// row added there.
class TrayMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void menuItemsActAfterTheMenu();
    void clicksOnTheIcon_data();
    void clicksOnTheIcon();
    void wakeMenuShowsTheListAsItIs_data();
    void wakeMenuShowsTheListAsItIs();
};

void TrayMenuTest::menuItemsActAfterTheMenu() {
    // Declared first and so destroyed last: the tray icon is made for this program's application
    // and must be gone before it.
    RunningProgram running;
    Recorder recorder;
    const auto tray = platform::TrayIcon::Create(*running.program().objects.App, nullptr, "Dorvale",
                                                 nullptr, recorder.tray());
    QMenu* menu = TrayMenu();
    QVERIFY(menu != nullptr);
    QVERIFY(Item("TrayShowHide") != nullptr && Item("TrayQuit") != nullptr);
    QCOMPARE(Item("TrayQuit")->text(), QStringLiteral("Quit"));

    recorder.shown = false;
    // The label is read after this signal, so it has to follow `shown` as it is when the menu
    // opens, not as it was when the icon was made.
    emit menu->aboutToShow();
    QCOMPARE(Item("TrayShowHide")->text(), QStringLiteral("Show"));
    Item("TrayShowHide")->trigger();
    QVERIFY(recorder.commands.empty());  // not from within the menu
    // Waits with the event loop running, which the deferred command needs.
    QTRY_COMPARE(recorder.commands, std::vector<std::string>{"show"});

    recorder.shown = true;
    emit menu->aboutToShow();
    QCOMPARE(Item("TrayShowHide")->text(), QStringLiteral("Hide"));
    Item("TrayShowHide")->trigger();
    Item("TrayQuit")->trigger();
    // Two commands triggered back to back must keep their order; "show" is left from the first
    // half. The extra parentheses keep the macro from splitting the list at its commas.
    QTRY_COMPARE(recorder.commands, (std::vector<std::string>{"show", "hide", "quit"}));
}

void TrayMenuTest::clicksOnTheIcon_data() {
    // Kept as a plain number and cast back to the enum when the signal is emitted.
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("shows");
    QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
    // The right button is the menu's; it must not pull the icon away under the menu.
    QTest::newRow("right click") << int(QSystemTrayIcon::Context) << false;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
}

void TrayMenuTest::clicksOnTheIcon() {
    QFETCH(int, reason);
    QFETCH(bool, shows);
    RunningProgram running;
    Recorder recorder;
    // With the windows hidden, a click that shows them is told from one that does nothing by the
    // single "show" it leaves.
    recorder.shown = false;
    const auto tray = platform::TrayIcon::Create(*running.program().objects.App, nullptr, "Dorvale",
                                                 nullptr, recorder.tray());
    auto* icon = running.program().objects.App->qobject()->findChild<QSystemTrayIcon*>("TrayIcon");
    QVERIFY(icon != nullptr);
    QCOMPARE(icon->contextMenu(), TrayMenu());
    emit icon->activated(QSystemTrayIcon::ActivationReason(reason));
    QVERIFY(recorder.commands.empty());
    // One pass of the loop instead of a retrying comparison: for the rows that expect nothing, a
    // retry would succeed at once, before a late command could arrive.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.commands,
             shows ? std::vector<std::string>{"show"} : std::vector<std::string>{});
}

void TrayMenuTest::wakeMenuShowsTheListAsItIs_data() {
    QTest::addColumn<int>("devices");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("items");  // as shown; "-" a separator
    QTest::newRow("empty list") << 0 << false << QStringList{};
    // The device is called "A&B", a tab, "C". In a menu text a single & marks a shortcut key and a
    // tab starts the shortcut column, so the & is doubled and the tab becomes a space.
    QTest::newRow("one, with marks a menu would take") << 1 << false << QStringList{"A&&B C"};
    // An empty `items` here means that the test works out the entries from the number of devices.
    // Twenty is the most that are listed without a "More…" entry.
    QTest::newRow("twenty") << 20 << false << QStringList{};
    QTest::newRow("twenty-one") << 21 << false << QStringList{};
    QTest::newRow("while a wake runs") << 2 << true << QStringList{};
}

void TrayMenuTest::wakeMenuShowsTheListAsItIs() {
    QFETCH(int, devices);
    QFETCH(bool, busy);
    QFETCH(QStringList, items);
    RunningProgram running;
    Recorder recorder;
    std::vector<std::size_t> woken;
    platform::TrayCommands commands = recorder.tray();
    // Honours the limit it is given. Asked for 20 at most, it would answer alike for 20 and for 21
    // devices, and "More…" could not depend on the difference.
    commands.devices.devices = [devices](std::size_t most) {
        std::vector<platform::ShownDevice> shown;
        for (int i = 0; i < devices && shown.size() < most; ++i) {
            shown.push_back({i == 0 && devices == 1 ? "A&B\tC" : "D" + std::to_string(i), "m"});
        }
        return shown;
    };
    commands.devices.wakeAt = [&](std::size_t position) {
        // The order is carried out after this call has returned, so it holds the position by
        // value; `woken` is held by reference and outlives the tray icon.
        return platform::WakeOrder{.answer = platform::WakeAnswer::Started,
                                   .run = [&woken, position] { woken.push_back(position); }};
    };
    commands.devices.busy = [busy] { return busy; };
    const auto tray = platform::TrayIcon::Create(*running.program().objects.App, nullptr, "Dorvale",
                                                 nullptr, std::move(commands));
    emit TrayMenu()->aboutToShow();
    // Depends on the list alone: while a wake runs the submenu can still be opened, and it is its
    // device entries that are disabled.
    QCOMPARE(Item("TrayWake")->isEnabled(), devices > 0);
    auto* wake = TrayMenu()->findChild<QMenu*>("TrayWakeMenu");
    QVERIFY(wake != nullptr);
    QCOMPARE(Item("TrayWake")->menu(), wake);
    emit wake->aboutToShow();
    QStringList shown;
    for (QAction* item : wake->actions()) {
        shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    // For 21 devices this gives D0 to D19, a separator and "More…", 22 entries in all; for none it
    // stays empty.
    if (items.isEmpty()) {
        for (int i = 0; i < std::min(devices, 20); ++i) {
            items << QStringLiteral("D%1").arg(i);
        }
        if (devices > 20) {
            items << "-" << QStringLiteral("More…");
        }
    }
    QCOMPARE(shown, items);
    // With no devices the index below would be -1.
    if (devices == 0) {
        return;
    }
    // Names count from 0: the last of 21 devices that is listed is `TrayWakeDevice19`.
    QAction* last = wake->findChild<QAction*>(
        QStringLiteral("TrayWakeDevice%1").arg(std::min(devices, 20) - 1));
    QCOMPARE(last->isEnabled(), !busy);
    last->trigger();
    QVERIFY(woken.empty());  // not from within the menu
    QCoreApplication::processEvents();
    // A device that cannot be chosen while a wake runs wakes nothing.
    QCOMPARE(woken, busy ? std::vector<std::size_t>{}
                         : std::vector<std::size_t>{std::size_t(std::min(devices, 20) - 1)});
    if (devices > 20) {
        wake->findChild<QAction*>("TrayWakeMore")->trigger();
        QTRY_COMPARE(recorder.commands, std::vector<std::string>{"show"});
    }
}

// No application is made here, since each test's program brings its own.
QTEST_APPLESS_MAIN(TrayMenuTest)
#include "TrayMenuTest.moc"
