// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows open and how large, on a real X server with a window manager, from one run
// to the next: a remembered size and place come back exactly in every font, notices and the
// toolkit's windows open over the window that asked for them, and a dialog whose remembered
// place is on no screen any more opens over the main window.
#include <QApplication>
#include <QDataStream>
#include <QFont>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>

#include "FaultyFileCalls.h"
#include "GuiSteps.h"
#include "ManagedDesktop.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/help/HelpViewer.h"

using namespace steps;

namespace {

const std::string kList = "Office| 00:1a:2b:3c:4d:5e\n";

void XDo(const QStringList& arguments) {
    QProcess::execute(QStringLiteral(XDOTOOL_PATH), arguments);
}

QWidget* Window(const char* name) {
    return RunningProgram::find<QWidget>(name);
}

// Shown, and framed by the window manager.
bool Managed(const QWidget* window) {
    return window != nullptr && window->isVisible() &&
           window->frameGeometry() != window->geometry();
}

// The settings of the next program: none but the font, if one is given.
std::function<void(const TemporaryProgramFolder&)> StartWithFont(int points) {
    return [points](const TemporaryProgramFolder&) {
        QSettings settings(QStringLiteral("dorvale"), QStringLiteral("Dorvale"));
        settings.clear();
        if (points > 0) {
            settings.setValue(QStringLiteral("DORVALE/font"),
                              QFont(QStringLiteral("DejaVu Sans"), points).toString());
        }
    };
}

QString Describe(const QRect& rect) {
    return QStringLiteral("%1x%2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

// How far the centres of two windows lie apart, frames included.
int CentreDistance(const QWidget* window, const QWidget* over) {
    return (window->frameGeometry().center() - over->frameGeometry().center()).manhattanLength();
}

// Moves a window as the user does, and waits until the window manager has put it there.
void MoveByUser(QWidget* window, const QPoint& to) {
    XDo({"windowmove", QString::number(window->winId()), QString::number(to.x()),
         QString::number(to.y())});
    QTRY_VERIFY2(window->pos() == to || window->geometry().topLeft() == to,
                 qPrintable(Describe(window->frameGeometry())));
}

// The dialog `button` opens, once the window manager has framed it.
QWidget* OpenDialog(const char* button, const char* window) {
    Click(button);
    QWidget* dialog = Window(window);
    [&] { QTRY_VERIFY(Managed(dialog)); }();
    return dialog;
}

void CloseDialog(const char* cancel, QWidget* dialog) {
    Click(cancel);
    QTRY_VERIFY(!dialog->isVisible());
}

// A place as QWidget::saveGeometry keeps it (its third version), with every rectangle
// `rect`, on the first screen, neither maximised nor full screen.
QByteArray KeptPlace(const QRect& rect, qint32 screenWidth) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << rect << rect << qint32(0)
           << quint8(0) << quint8(0) << screenWidth << rect;
    return bytes;
}

// A help file with a page for every window.
void PutHelpFile(const TemporaryProgramFolder& folder) {
    std::filesystem::copy_file(DORVALE_SHIPPED_GUIDE, folder.path() / "Dorvale.guide");
}

}  // namespace

class WindowPlacesTest : public QObject {
    Q_OBJECT

  private slots:
    void rememberedSizesComeBackExactly_data();
    void rememberedSizesComeBackExactly();
    void noticeOfAnUnreadableListOpensOverTheMainWindow();
    void settingsAndHelpOpenOverTheWindowThatAsked();
    void dialogWhosePlaceIsOnNoScreenOpensOverTheMainWindow();
    void hugeKeptPlacesAreBroughtOntoTheScreen_data();
    void hugeKeptPlacesAreBroughtOntoTheScreen();
};

void WindowPlacesTest::rememberedSizesComeBackExactly_data() {
    QTest::addColumn<int>("points");
    for (const int points : {9, 12, 14}) {
        QTest::addRow("%d pt", points) << points;
    }
}

// The user sizes the main window and moves the two device windows in the first run; three
// starts later each is where and as large as the user left it.
void WindowPlacesTest::rememberedSizesComeBackExactly() {
    QFETCH(int, points);
    QRect main;
    QRect add;
    QRect edit;
    for (int run = 0; run < 4; ++run) {
        RunningProgram running(
            {.listFile = kList,
             .beforeStart = run == 0 ? StartWithFont(points)
                                     : std::function<void(const TemporaryProgramFolder&)>()});
        QCOMPARE(QApplication::font().pointSize(), points);
        QWidget* mainWindow = Window("MainWindow");
        QTRY_VERIFY(Managed(mainWindow));
        if (run == 0) {
            const QSize larger = mainWindow->size() + QSize(90, 40);
            XDo({"windowsize", QString::number(mainWindow->winId()),
                 QString::number(larger.width()), QString::number(larger.height())});
            QTRY_COMPARE(mainWindow->size(), larger);
            main = mainWindow->geometry();
        }
        QTRY_COMPARE(mainWindow->geometry(), main);

        QWidget* addWindow = OpenDialog("AddButton", "AddWindow");
        if (run == 0) {
            MoveByUser(addWindow, QPoint(40, 60));
            add = addWindow->geometry();
        }
        QTRY_COMPARE(addWindow->geometry(), add);
        CloseDialog("AddCancelButton", addWindow);

        ClickEntry(0);
        QWidget* editWindow = OpenDialog("EditButton", "EditWindow");
        if (run == 0) {
            MoveByUser(editWindow, QPoint(300, 420));
            edit = editWindow->geometry();
        }
        QTRY_COMPARE(editWindow->geometry(), edit);
        CloseDialog("EditCancelButton", editWindow);
        // Still as the user left it, the font's change long delivered.
        QCOMPARE(mainWindow->geometry(), main);
        QCOMPARE(running.quit(), 0);
    }
}

void WindowPlacesTest::noticeOfAnUnreadableListOpensOverTheMainWindow() {
    FaultyFileCalls refusing;
    refusing.failCall(FileCall::Open, EACCES, 0, 1);
    RunningProgram running({.listFile = kList,
                            .files = &refusing,
                            .noRequester = true,
                            .beforeStart = StartWithFont(0)});
    QWidget* main = Window("MainWindow");
    QMessageBox* notice = nullptr;
    QTRY_VERIFY((notice = RunningProgram::find<QMessageBox>("Notice")) != nullptr &&
                Managed(notice) && Managed(main));
    QVERIFY2(
        CentreDistance(notice, main) < 32,
        qPrintable(Describe(notice->frameGeometry()) + " over " + Describe(main->frameGeometry())));
    notice->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(RunningProgram::find<QMessageBox>("Notice") == nullptr);
}

// The settings and the help open over the window they were asked from, wherever the user has
// put it, and not where the desktop puts a new window or where the help was last.
void WindowPlacesTest::settingsAndHelpOpenOverTheWindowThatAsked() {
    RunningProgram running(
        {.listFile = kList, .beforeStart = [](const TemporaryProgramFolder& folder) {
             StartWithFont(0)(folder);
             PutHelpFile(folder);
         }});
    QWidget* main = Window("MainWindow");
    QTRY_VERIFY(Managed(main));
    MoveByUser(main, QPoint(500, 400));
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    MenuAction("MenuMuiSettings")->trigger();
    QWidget* settings = nullptr;
    QTRY_VERIFY(Managed(settings = Window("ToolkitSettingsWindow")));
    QTRY_VERIFY2(CentreDistance(settings, main) < 32,
                 qPrintable(Describe(settings->frameGeometry()) + " over " +
                            Describe(main->frameGeometry())));
    settings->hide();

    XDo({"windowactivate", "--sync", QString::number(main->winId())});
    QTRY_VERIFY(main->isActiveWindow());
    XDo({"key", "F1"});
    QWidget* help = nullptr;
    QTRY_VERIFY(Managed(help = Window("HelpViewer")));
    QVERIFY2(
        CentreDistance(help, main) < 32,
        qPrintable(Describe(help->frameGeometry()) + " over " + Describe(main->frameGeometry())));
    XDo({"key", "Escape"});
    QTRY_VERIFY(Window("HelpViewer") == nullptr);

    QWidget* add = OpenDialog("AddButton", "AddWindow");
    MoveByUser(add, QPoint(1000, 700));
    XDo({"windowactivate", "--sync", QString::number(add->winId())});
    QTRY_VERIFY(add->isActiveWindow());
    XDo({"key", "F1"});
    QTRY_VERIFY(Managed(help = Window("HelpViewer")));
    QCOMPARE(help->windowTitle(), QStringLiteral("Help: Adding a device"));
    QTRY_VERIFY2(
        CentreDistance(help, add) < 32,
        qPrintable(Describe(help->frameGeometry()) + " over " + Describe(add->frameGeometry())));
}

// A place remembered on a screen that is gone: the first run has a wider screen than the second,
// and the Add window is left on the part that the second one lacks.
void WindowPlacesTest::dialogWhosePlaceIsOnNoScreenOpensOverTheMainWindow() {
    const std::string narrow = std::getenv("DISPLAY");
    {
        session::ManagedDesktop wide("1960x1200x24");
        QVERIFY(wide.ready());
        ::setenv("DISPLAY", wide.display().c_str(), 1);
        RunningProgram running({.listFile = kList, .beforeStart = StartWithFont(0)});
        // A window manager that has just started can take its time with the first window.
        QTRY_VERIFY2_WITH_TIMEOUT(
            Managed(Window("MainWindow")),
            qPrintable(Describe(Window("MainWindow")->frameGeometry()) + " visible " +
                       QString::number(Window("MainWindow")->isVisible())),
            30000);
        QWidget* add = OpenDialog("AddButton", "AddWindow");
        MoveByUser(add, QPoint(1620, 300));
        CloseDialog("AddCancelButton", add);
        QCOMPARE(running.quit(), 0);
    }
    ::setenv("DISPLAY", narrow.c_str(), 1);
    RunningProgram running({.listFile = kList});
    QWidget* main = Window("MainWindow");
    QTRY_VERIFY(Managed(main));
    // Wherever the desktop put it first, the dialog opens over where it is now.
    MoveByUser(main, QPoint(200, 300));
    QWidget* add = OpenDialog("AddButton", "AddWindow");
    QTRY_VERIFY2(
        CentreDistance(add, main) < 32,
        qPrintable(Describe(add->frameGeometry()) + " over " + Describe(main->frameGeometry())));
}

void WindowPlacesTest::hugeKeptPlacesAreBroughtOntoTheScreen_data() {
    QTest::addColumn<QRect>("kept");
    constexpr int kHuge = 2147483000;
    QTest::newRow("as large as an int") << QRect(QPoint(0, 0), QPoint(kHuge, kHuge));
    QTest::newRow("far off, then huge") << QRect(QPoint(kHuge - 10, -kHuge), QPoint(kHuge, kHuge));
    QTest::newRow("larger than the screen") << QRect(100, 100, 5000, 4000);
}

// The settings file is the user's to edit, and anything may stand in it: every window opens
// on the screen (1600x1200 here), no larger than it.
void WindowPlacesTest::hugeKeptPlacesAreBroughtOntoTheScreen() {
    QFETCH(QRect, kept);
    RunningProgram running(
        {.listFile = kList, .beforeStart = [kept](const TemporaryProgramFolder& folder) {
             StartWithFont(0)(folder);
             PutHelpFile(folder);
             QSettings settings(QStringLiteral("dorvale"), QStringLiteral("Dorvale"));
             for (const char* id : {"MWIN", "AWIN", "EWIN", "HELP"}) {
                 settings.setValue(QStringLiteral("DORVALE/windows/") + QLatin1String(id),
                                   KeptPlace(kept, 1600));
             }
         }});
    const QRect screen(0, 0, 1600, 1200);
    // Placed by the window manager, on the screen and no larger than it, frame and all.
    const auto onScreen = [&screen](const QWidget* window) {
        const QRect frame = window->frameGeometry();
        return screen.contains(window->geometry().topLeft()) && frame.width() <= screen.width() &&
               frame.height() <= screen.height() && window->windowHandle() != nullptr &&
               window->windowHandle()->width() <= screen.width() &&
               window->windowHandle()->height() <= screen.height();
    };
    QWidget* main = Window("MainWindow");
    QTRY_VERIFY(Managed(main));
    QVERIFY2(onScreen(main), qPrintable(Describe(main->geometry())));
    for (const auto& [button, name, cancel] :
         {std::tuple{"AddButton", "AddWindow", "AddCancelButton"},
          std::tuple{"EditButton", "EditWindow", "EditCancelButton"}}) {
        ClickEntry(0);
        QWidget* dialog = OpenDialog(button, name);
        QVERIFY2(onScreen(dialog),
                 qPrintable(QLatin1String(name) + u' ' + Describe(dialog->geometry())));
        CloseDialog(cancel, dialog);
    }
    // What F1 does, without waiting for the window manager to give the main window the focus.
    Program& program = running.program();
    platform::OpenHelp(program.objects.App->helpFilePath(), "Main",
                       program.objects.MainWindow->widget(),
                       {.settingsGroup = program.objects.App->attributes().base});
    QWidget* help = nullptr;
    QTRY_VERIFY(Managed(help = Window("HelpViewer")));
    QVERIFY2(onScreen(help), qPrintable(Describe(help->geometry())));
}

int main(int argc, char** argv) {
    session::ManagedDesktop desktop("1600x1200x24");
    if (!desktop.ready()) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", desktop.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    WindowPlacesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowPlacesTest.moc"
