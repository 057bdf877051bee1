// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's menu and clicks, as far as a run without a system tray reaches them: the menu
// offers Show or Hide, as the windows are, and Quit; a left click shows the windows; and every
// command runs only after the click or the menu is done with the icon.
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

QMenu* TrayMenu() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->objectName() == "TrayMenu") {
            return menu;
        }
    }
    return nullptr;
}

QAction* Item(const char* name) {
    QMenu* menu = TrayMenu();
    return menu != nullptr ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

}  // namespace

class TrayMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void menuItemsActAfterTheMenu();
    void clicksOnTheIcon_data();
    void clicksOnTheIcon();
};

void TrayMenuTest::menuItemsActAfterTheMenu() {
    RunningProgram running;
    Recorder recorder;
    const auto tray = platform::TrayIcon::Create(*running.program().objects.App, nullptr, "Dorvale",
                                                 nullptr, recorder.tray());
    QMenu* menu = TrayMenu();
    QVERIFY(menu != nullptr);
    QVERIFY(Item("TrayShowHide") != nullptr && Item("TrayQuit") != nullptr);
    QCOMPARE(Item("TrayQuit")->text(), QStringLiteral("Quit"));

    recorder.shown = false;
    emit menu->aboutToShow();
    QCOMPARE(Item("TrayShowHide")->text(), QStringLiteral("Show"));
    Item("TrayShowHide")->trigger();
    QVERIFY(recorder.commands.empty());  // not from within the menu
    QTRY_COMPARE(recorder.commands, std::vector<std::string>{"show"});

    recorder.shown = true;
    emit menu->aboutToShow();
    QCOMPARE(Item("TrayShowHide")->text(), QStringLiteral("Hide"));
    Item("TrayShowHide")->trigger();
    Item("TrayQuit")->trigger();
    QTRY_COMPARE(recorder.commands, (std::vector<std::string>{"show", "hide", "quit"}));
}

void TrayMenuTest::clicksOnTheIcon_data() {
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
    recorder.shown = false;
    const auto tray = platform::TrayIcon::Create(*running.program().objects.App, nullptr, "Dorvale",
                                                 nullptr, recorder.tray());
    auto* icon = running.program().objects.App->qobject()->findChild<QSystemTrayIcon*>("TrayIcon");
    QVERIFY(icon != nullptr);
    QCOMPARE(icon->contextMenu(), TrayMenu());
    emit icon->activated(QSystemTrayIcon::ActivationReason(reason));
    QVERIFY(recorder.commands.empty());
    QCoreApplication::processEvents();
    QCOMPARE(recorder.commands,
             shows ? std::vector<std::string>{"show"} : std::vector<std::string>{});
}

QTEST_APPLESS_MAIN(TrayMenuTest)
#include "TrayMenuTest.moc"
