// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, its menus and the ways out, driven through the real
// widgets of a program started in this process.
#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "ProgramFixture.h"
#include "platform/Application.h"
#include "shell/texts/Version.h"

namespace {

// Counts the trace entries equal to the whole event text. The result is a long because QCOMPARE
// needs both sides to have the same type, hence the 1L it is compared with.
long Count(const std::vector<std::string>& trace, const std::string& event) {
    return std::count(trace.begin(), trace.end(), event);
}

// Looks a menu item up by its object name, at any depth below the menu bar. The result is null
// when the bar or the item is not there, and a caller that triggers it directly relies on its
// being found.
QAction* MenuAction(const char* name) {
    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    return bar != nullptr ? bar->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

}  // namespace

// Starts a complete program in each test, finds its widgets by object name and drives them with
// keys, menu actions and window calls. A RunningProgram lives on the test's stack, so the program
// ends with its scope, and widgets found through it must not be used after that. What Qt does only
// once events are handled, such as showing, activating or focusing a window, is awaited with the
// QTRY macros; what must hold at once is checked with QVERIFY or QCOMPARE. The tests of leaving
// also read the fixture's trace of events and the list file.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void showsItsTextsKeysAndHelps();
    void altAndTheMarkedLetterPressTheButton();
    void titleRowIsBoldAndListStartsEmpty();
    void menuStripHasBothMenusWithCtrlShortcuts();
    void tabWalksTheCycleChain();
    void bothWaysOutSaveOnce_data();
    void bothWaysOutSaveOnce();
    void aboutOpensTheAboutWindowWithItsCredits();
    void toolkitWindowsOpen();
    void hideIconifiesAndShowRestores();
    void f1OpensHelpAtMain();
    void aMovedWindowOpensWhereItWasLeft();
};

void MainWindowTest::showsItsTextsKeysAndHelps() {
    RunningProgram running;
    QCOMPARE(running.started(), ErrNone);
    auto* window = RunningProgram::find<QWidget>("MainWindow");
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Dorvale"));
    // The version and the release day are macros that expand to string literals, so the compiler
    // joins all the pieces into one text.
    QCOMPARE(window->property("screenTitle").toString(),
             QStringLiteral("Dorvale " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")"));
    QCOMPARE(window->property("windowId").toString(), QStringLiteral("MWIN"));
    QTRY_VERIFY(window->isVisible());

    struct Expected {
        const char* name;
        const char* text;
        const char* help;
    };
    // The & marks the letter that presses the button together with Alt. "Wake up" has none, so it
    // has no such key.
    const Expected buttons[] = {{"AddButton", "&Add", "Add new device."},
                                {"EditButton", "&Edit", "Edit device."},
                                {"RemoveButton", "&Remove", "Remove device."},
                                {"WakeButton", "Wake up", "Wake up selected device."}};
    for (const Expected& e : buttons) {
        auto* button = RunningProgram::find<QPushButton>(e.name);
        // The second argument puts the button's name in the failure message, which otherwise would
        // not tell which turn of the loop failed.
        QVERIFY2(button, e.name);
        QCOMPARE(button->text(), QString::fromUtf8(e.text));
        QVERIFY(!button->autoDefault() && !button->isDefault());
        // The help sits on the group around the button, which shows it for the button.
        QCOMPARE(button->toolTip(), QString());
        QCOMPARE(button->parentWidget()->toolTip(), QString::fromUtf8(e.help));
    }
    auto* list = RunningProgram::find<QAbstractItemView>("DeviceListView");
    QCOMPARE(list->toolTip(), QStringLiteral("Address list."));

    // The three buttons share one width, and Wake up spans the window.
    auto* add = RunningProgram::find<QPushButton>("AddButton");
    auto* edit = RunningProgram::find<QPushButton>("EditButton");
    auto* remove = RunningProgram::find<QPushButton>("RemoveButton");
    auto* wake = RunningProgram::find<QPushButton>("WakeButton");
    // Equal, but for the pixel that rounding leaves over.
    QVERIFY(std::abs(add->width() - edit->width()) <= 1);
    QVERIFY(std::abs(edit->width() - remove->width()) <= 1);
    QVERIFY(wake->width() >= remove->geometry().right() - add->geometry().left());
}

void MainWindowTest::altAndTheMarkedLetterPressTheButton() {
    // Two entries, so that the one left over shows which was removed.
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\nNAS| 00:11:32:aa:bb:cc\n"});
    auto* window = RunningProgram::find<QWidget>("MainWindow");
    window->activateWindow();
    // A shortcut only works in the active window, so the key must wait until the window has become
    // that.
    QTRY_VERIFY(window->isActiveWindow());
    running.program().objects.DeviceListView->setActive(0);
    QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
    // A shortcut presses a button with a short animated click, so the entry goes a moment after
    // the key and has to be waited for.
    QTRY_COMPARE(running.program().objects.DeviceListView->entries(), 1L);
    QCOMPARE(running.program().objects.DeviceListView->entry(0),
             std::string_view("NAS| 00:11:32:aa:bb:cc"));
}

void MainWindowTest::titleRowIsBoldAndListStartsEmpty() {
    // Started without any list file, the program must come up with an empty list and its title row
    // in place.
    RunningProgram running({.noListFile = true});
    auto* list = RunningProgram::find<QAbstractItemView>("DeviceListView");
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(list->findChild<QHeaderView*>());
    QVERIFY(!list->findChild<QHeaderView*>()->isHidden());
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("MAC address"));
    // The bold font is asked of the model, so this holds whatever font the header view itself is
    // set to.
    QVERIFY(list->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(list->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
}

void MainWindowTest::menuStripHasBothMenusWithCtrlShortcuts() {
    RunningProgram running;
    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    QVERIFY(bar);
    const QList<QAction*> menus = bar->actions();
    QCOMPARE(menus.size(), 2);
    // Each title's first letter is its key with Alt.
    QCOMPARE(menus[0]->text(), QStringLiteral("&Project"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&MUI"));

    // Separators are written as "---", so a single comparison covers the texts, their order and
    // their grouping.
    QStringList project;
    for (QAction* item : menus[0]->menu()->actions()) {
        project << (item->isSeparator() ? QStringLiteral("---") : item->text());
    }
    // The expected list is in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    QCOMPARE(project,
             (QStringList{"About...", "About MUI...", "---", "Wake up", "---", "Hide", "Quit"}));
    QCOMPARE(menus[1]->menu()->actions().size(), 1);
    QCOMPARE(menus[1]->menu()->actions()[0]->text(), QStringLiteral("MUI Settings..."));

    // An empty QKeySequence stands for an item without a shortcut, so a shortcut added to "Wake
    // up" or to the settings item would fail here too.
    const struct {
        const char* item;
        QKeySequence key;
    } shortcuts[] = {{"MenuAbout", QKeySequence(QStringLiteral("Ctrl+?"))},
                     {"MenuAboutMui", QKeySequence(QStringLiteral("Ctrl+!"))},
                     {"MenuWake", QKeySequence()},
                     {"MenuHide", QKeySequence(QStringLiteral("Ctrl+H"))},
                     {"MenuQuit", QKeySequence(QStringLiteral("Ctrl+Q"))},
                     {"MenuMuiSettings", QKeySequence()}};
    for (const auto& s : shortcuts) {
        QAction* action = MenuAction(s.item);
        QVERIFY2(action, s.item);
        QCOMPARE(action->shortcut(), s.key);
    }
}

void MainWindowTest::tabWalksTheCycleChain() {
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    auto* window = RunningProgram::find<QWidget>("MainWindow");
    window->activateWindow();
    // Looked up as a plain QWidget, so that it has the same type as focusWidget() in the
    // comparison below.
    auto* list = RunningProgram::find<QWidget>("DeviceListView");
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    // The order in which Tab must reach the widgets, starting from the list. The list comes last
    // as well, which shows that the chain closes into a ring.
    const char* chain[] = {"AddButton", "EditButton", "RemoveButton", "WakeButton",
                           "DeviceListView"};
    for (const char* next : chain) {
        // The key goes to whichever widget has the focus now, so each step starts where the one
        // before ended. That is why the focus is awaited before the next Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
    // From the list, Shift+Tab must go back over the point where the ring closes, to the last
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("WakeButton"));
}

void MainWindowTest::bothWaysOutSaveOnce_data() {
    QTest::addColumn<bool>("throughMenu");
    QTest::newRow("close button") << false;
    QTest::newRow("Quit menu item") << true;
}

void MainWindowTest::bothWaysOutSaveOnce() {
    QFETCH(bool, throughMenu);
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    auto* window = RunningProgram::find<QWidget>("MainWindow");
    // Both ways only ask the program to quit; saving and leaving happen in runUntilQuit() below.
    if (throughMenu) {
        MenuAction("MenuQuit")->trigger();
    } else {
        window->close();
    }
    // The window stays open until the loop has saved the list.
    QVERIFY(window->isVisible());
    QCOMPARE(running.runUntilQuit(), 0);
    const auto& trace = running.trace();
    // Exactly one save: none would lose the list, and a second would mean that closing and
    // quitting each wrote it.
    QCOMPARE(Count(trace, "save list"), 1L);
    const auto save = std::find(trace.begin(), trace.end(), "save list");
    const auto dispose = std::find(trace.begin(), trace.end(), "dispose application");
    // The iterators point into one vector, so the smaller one is the earlier event: the list must
    // be saved before the application is taken down.
    QVERIFY(save < dispose);
    QCOMPARE(running.folder().readListFile(), std::string("Office| 00:1a:2b:3c:4d:5e\n"));
}

void MainWindowTest::aboutOpensTheAboutWindowWithItsCredits() {
    RunningProgram running;
    auto* about = RunningProgram::find<QWidget>("AboutWindow");
    QVERIFY(about);
    // The window is there from the start but hidden; the menu item only shows it.
    QVERIFY(!about->isVisible());
    MenuAction("MenuAbout")->trigger();
    QTRY_VERIFY(about->isVisible());
    QCOMPARE(about->findChild<QLabel*>("AboutTitle")->text(), QStringLiteral("Dorvale"));
    QCOMPARE(about->findChild<QLabel*>("AboutVersion")->text(),
             QStringLiteral("Dorvale " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")"));
    QCOMPARE(about->findChild<QLabel*>("AboutDescription")->text(), QStringLiteral("Wake On Lan"));
    QVERIFY(!about->findChild<QLabel*>("AboutCredits")->text().isEmpty());
    QVERIFY(about->findChild<QLabel*>("AboutCopyright")->text().contains("Dorvale developers"));
    about->close();
    // The pointer is still used after close(), so closing must hide the window and not delete it.
    QTRY_VERIFY(!about->isVisible());
}

void MainWindowTest::toolkitWindowsOpen() {
    RunningProgram running;
    MenuAction("MenuAboutMui")->trigger();
    QWidget* aboutToolkit = nullptr;
    // The search is part of the awaited condition, so it is repeated until the window exists. The
    // pointer is then set for the checks that follow.
    QTRY_VERIFY((aboutToolkit = RunningProgram::find<QWidget>("ToolkitAboutWindow")) != nullptr);
    QTRY_VERIFY(aboutToolkit->isVisible());
    // qVersion() is the version of the Qt library in use at run time, not the one the test was
    // compiled against.
    QVERIFY(aboutToolkit->findChild<QLabel*>("ToolkitAboutText")->text().contains(qVersion()));

    MenuAction("MenuMuiSettings")->trigger();
    QWidget* settings = nullptr;
    QTRY_VERIFY((settings = RunningProgram::find<QWidget>("ToolkitSettingsWindow")) != nullptr);
    QTRY_VERIFY(settings->isVisible());
    QVERIFY(settings->findChild<QWidget*>("StyleChooser"));
    QVERIFY(settings->findChild<QWidget*>("FontChooser"));
    QVERIFY(settings->findChild<QWidget*>("ForgetWindowPositions"));
}

void MainWindowTest::hideIconifiesAndShowRestores() {
    RunningProgram running;
    auto* window = RunningProgram::find<QWidget>("MainWindow");
    QTRY_VERIFY(window->isVisible());
    MenuAction("MenuHide")->trigger();
    platform::Application& app = *running.program().objects.App;
    // The program's own flag changes at once, while the window follows when events are handled;
    // hence QVERIFY here and QTRY_VERIFY for the window.
    QVERIFY(app.isIconified());
    // No tray here: the main window is minimised instead.
    QTRY_VERIFY(window->isMinimized() || !window->isVisible());
    app.setIconified(false);
    QTRY_VERIFY(window->isVisible() && !window->isMinimized());
    QVERIFY(!app.isIconified());
}

void MainWindowTest::f1OpensHelpAtMain() {
    RunningProgram running;
    // The program folder's help file, with its contents page.
    std::ofstream(running.folder().path() / "Dorvale.guide")
        << "@database Dorvale.guide\n@node Main \"Dorvale help\"\nWelcome.\n@endnode\n";
    auto* window = RunningProgram::find<QWidget>("MainWindow");
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    QTest::keyClick(window, Qt::Key_F1);
    QWidget* help = nullptr;
    QTRY_VERIFY((help = RunningProgram::find<QWidget>("HelpViewer")) != nullptr);
    QTRY_VERIFY(help->isVisible());
    // The part after "Help: " is the quoted title of the Main node, not its name or that of the
    // database.
    QCOMPARE(help->windowTitle(), QStringLiteral("Help: Dorvale help"));
}

// The position is kept when the window closes, and a later run that leaves
// it where it opened keeps it as it was.
void MainWindowTest::aMovedWindowOpensWhereItWasLeft() {
    // Settings of its own: the other tests running at the same time keep theirs.
    QTemporaryDir settingsHome;
    QVERIFY(settingsHome.isValid());
    // Read before the path is changed, as this is what the guard below puts back.
    const QString sharedHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The path is shared by the whole process and applies to QSettings objects made from now on,
    // so it must be set before the first program starts.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
    // Runs on every way out, including the early return of a failed check, so later tests never
    // get the temporary path. Being declared after settingsHome, it also runs before that folder
    // is deleted.
    const auto restore = qScopeGuard(
        [&] { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sharedHome); });
    QRect left;
    {
        RunningProgram running;
        auto* window = RunningProgram::find<QWidget>("MainWindow");
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        // Changes both place and size: a window at 100,100 of 400 by 300 goes to 137,123 and
        // becomes 440 by 330.
        window->setGeometry(window->geometry().translated(37, 23).adjusted(0, 0, 40, 30));
        // Read back rather than computed, so that the later runs are compared with what the window
        // really took.
        left = window->geometry();
    }
    // The first run shows that the geometry was kept. The second shows that merely opening and
    // closing does not shift it, as it would if, say, the width of the frame were added each time.
    for (int run = 0; run < 2; ++run) {
        RunningProgram running;
        auto* window = RunningProgram::find<QWidget>("MainWindow");
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->geometry(), left);
    }
}

// No application object is made here; each test gets one with the program it starts.
QTEST_APPLESS_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
