// SPDX-License-Identifier: GPL-3.0-or-later
// Waking from the tray, through a real tray host: tint2 on an X server of the test's own (with
// openbox) embeds the icon, and xdotool clicks as a user does. The icon's menu has Wake, a menu of
// the first 20 devices in list order and then "More…"; a device chosen there is woken while every
// window stays hidden, and More shows the main window. Screen readers read Wake as a menu. The wake
// command is the recording stand-in.
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "GuiSteps.h"
#include "ManagedDesktop.h"
#include "ProgramFixture.h"
#include "TemporaryFolder.h"
#include "platform/Application.h"
#include "platform/Window.h"

using namespace steps;

namespace {

constexpr int kMostWaitMs = 30000;

void XDo(const QStringList& arguments) {
    QProcess::execute(QStringLiteral(XDOTOOL_PATH), arguments);
}

// A click of `button` at a place of the screen, as the user's pointer gives it.
void ClickAt(const QPoint& place, int button = 1) {
    XDo({"mousemove", QString::number(place.x()), QString::number(place.y())});
    XDo({"click", QString::number(button)});
}

QMenu* Menu(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->objectName() == name) {
            return menu;
        }
    }
    return nullptr;
}

QAction* Item(QMenu* menu, const QString& name) {
    return menu != nullptr ? menu->findChild<QAction*>(name) : nullptr;
}

QPoint PlaceOf(QMenu* menu, QAction* item) {
    return menu->mapToGlobal(menu->actionGeometry(item).center());
}

// 25 devices, "Device 1" to "Device 25", each with its number in the last part.
std::string ListOf25() {
    std::string list;
    for (int i = 1; i <= 25; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "Device %d| 00:00:5e:00:53:%02d\n", i, i);
        list += line;
    }
    return list;
}

}  // namespace

class TrayWakeTest : public QObject {
    Q_OBJECT

  private slots:
    void wakesWithoutShowingAWindow();
};

void TrayWakeTest::wakesWithoutShowingAWindow() {
    RunningProgram running({.listFile = ListOf25()});
    platform::Application* app = running.program().objects.App;
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kMostWaitMs);
    MenuAction("MenuHide")->trigger();
    QVERIFY(app->isIconified());
    auto* icon = app->qobject()->findChild<QSystemTrayIcon*>("TrayIcon");
    QVERIFY(icon != nullptr);
    // Embedded by the tray host, and shown there: in its panel, at the foot of the screen.
    QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().width() > 0 && icon->geometry().top() > 0,
                             kMostWaitMs);

    const auto openWakeMenu = [&] {
        ClickAt(icon->geometry().center(), 3);
        QMenu* menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = Menu("TrayMenu")) != nullptr && menu->isVisible(),
                                 kMostWaitMs);
        QAction* wake = Item(menu, "TrayWake");
        QVERIFY(wake != nullptr && wake->isEnabled() && wake->menu() != nullptr);
        ClickAt(PlaceOf(menu, wake));
        QTRY_VERIFY_WITH_TIMEOUT(wake->menu()->isVisible(), kMostWaitMs);
    };

    openWakeMenu();
    QMenu* wakeMenu = Menu("TrayWakeMenu");
    QVERIFY(wakeMenu != nullptr);
    QStringList shown;
    for (QAction* item : wakeMenu->actions()) {
        if (!item->isSeparator()) {
            shown << item->text();
        }
    }
    QStringList expected;
    for (int i = 1; i <= 20; ++i) {
        expected << QStringLiteral("Device %1").arg(i);
    }
    expected << QStringLiteral("More…");
    QCOMPARE(shown, expected);
    // A menu of its own, as screen readers read it.
    QAccessibleInterface* readAs = QAccessible::queryAccessibleInterface(wakeMenu);
    QVERIFY(readAs != nullptr);
    QCOMPARE(readAs->role(), QAccessible::PopupMenu);
    QCOMPARE(readAs->childCount(), 22);  // twenty devices, the separator and More

    ClickAt(PlaceOf(wakeMenu, Item(wakeMenu, "TrayWakeDevice1")));
    QTRY_COMPARE_WITH_TIMEOUT(running.wakes(),
                              (std::vector<std::vector<std::string>>{{"00:00:5e:00:53:02"}}),
                              kMostWaitMs);
    QVERIFY(app->isIconified());
    // Only the icon's own window, in the tray host.
    QCOMPARE(VisibleWindows(), QStringList{"QSystemTrayIconSys"});

    openWakeMenu();
    ClickAt(PlaceOf(wakeMenu, Item(wakeMenu, "TrayWakeMore")));
    QTRY_VERIFY_WITH_TIMEOUT(!app->isIconified(), kMostWaitMs);
    QTRY_VERIFY(running.program().objects.MainWindow->isOpen());
    QCOMPARE(running.wakes().size(), std::size_t(1));
    QCOMPARE(running.quit(), 0);
}

int main(int argc, char** argv) {
    TemporaryFolder settings;
    ::setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
    // A window manager first: without one, tint2 waits for one a long while.
    session::ManagedDesktop desktop;
    if (!desktop.ready()) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", desktop.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    session::Environment environment({{"DISPLAY", desktop.display()}});
    // A panel with the tray alone, at the foot of the screen: no launcher to look icons up for.
    const std::filesystem::path config = settings.path() / "tint2rc";
    std::ofstream(config) << "panel_items = S\npanel_position = bottom center horizontal\n"
                             "panel_size = 100% 30\nsystray_icon_size = 22\n";
    session::Child trayHost({TINT2_PATH, "-c", config.string()}, environment.get());
    TrayWakeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TrayWakeTest.moc"
