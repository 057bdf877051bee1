// SPDX-License-Identifier: GPL-3.0-or-later
// The device windows on a real X server with a window manager, where offscreen cannot show
// what matters: they open centred over the main window and stay above it when it is clicked,
// a reopened window takes typing in its name field, and the help viewer stays usable while a
// device window puts the main window to sleep.
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "TemporaryFolder.h"
#include "XServer.h"

using namespace steps;

namespace {

void XDo(const QStringList& arguments) {
    QProcess::execute(QStringLiteral(XDOTOOL_PATH), arguments);
}

// The top-level windows from the bottom up, as the window manager stacks them.
QList<WId> Stacking() {
    QProcess xprop;
    xprop.start(QStringLiteral(XPROP_PATH), {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished();
    const QString line = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    for (const QString& id : line.section(u'#', 1).split(u',', Qt::SkipEmptyParts)) {
        ids << id.trimmed().toULongLong(nullptr, 16);
    }
    return ids;
}

// The window manager has taken over the screen.
// Shown, and framed by the window manager.
bool Managed(QWidget* window) {
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

QWidget* Window(const char* name) {
    return RunningProgram::find<QWidget>(name);
}

}  // namespace

class DialogWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void dialogOpensCentredAndStaysAboveTheMainWindow();
    void reopenedDialogTakesTypingInItsName();
    void helpStaysUsableWhileADialogIsOpen();
};

void DialogWindowTest::dialogOpensCentredAndStaysAboveTheMainWindow() {
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    QWidget* main = Window("MainWindow");
    // Placed and given the keyboard by the window manager, so it stays where it is. A window
    // manager that has just started can take its time with the first window.
    QTRY_VERIFY_WITH_TIMEOUT(Managed(main), 30000);
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    Click("AddButton");
    QWidget* add = Window("AddWindow");
    QTRY_VERIFY(Managed(add));
    QCOMPARE(add->windowHandle()->transientParent(), main->windowHandle());
    const QPoint offset = add->frameGeometry().center() - main->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() < 32,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    // A click on the sleeping main window, beside the dialog.
    const QPoint spot = main->mapToGlobal(QPoint(8, main->height() - 8));
    QSignalSpy focusMoved(qApp, &QGuiApplication::focusWindowChanged);
    XDo({"mousemove", QString::number(spot.x()), QString::number(spot.y()), "click", "1"});
    // The window manager may or may not move the focus; either way it has dealt with the click.
    [[maybe_unused]] const bool moved = focusMoved.wait(1000);
    const QList<WId> stacking = Stacking();
    QVERIFY(stacking.contains(add->winId()) && stacking.contains(main->winId()));
    QVERIFY(stacking.indexOf(add->winId()) > stacking.indexOf(main->winId()));
}

void DialogWindowTest::reopenedDialogTakesTypingInItsName() {
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    QWidget* main = Window("MainWindow");
    QTRY_VERIFY(Managed(main));
    Click("AddButton");
    QWidget* add = Window("AddWindow");
    QTRY_VERIFY(add->isActiveWindow());
    // Left with the keyboard on Cancel, by Tab as a user does.
    RunningProgram::find<QPushButton>("AddCancelButton")->setFocus(Qt::TabFocusReason);
    XDo({"key", "space"});
    QTRY_VERIFY(!add->isVisible());
    Click("AddButton");
    QTRY_VERIFY(add->isActiveWindow());
    XDo({"type", "--delay", "20", "Office"});
    QTRY_COMPARE(Field("AddNameField")->text(), QStringLiteral("Office"));
    QVERIFY(add->isVisible());
}

void DialogWindowTest::helpStaysUsableWhileADialogIsOpen() {
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    std::filesystem::copy_file(DORVALE_SHIPPED_GUIDE, running.folder().path() / "Dorvale.guide");
    QWidget* main = Window("MainWindow");
    QTRY_VERIFY(Managed(main));
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    XDo({"key", "F1"});
    QWidget* help = nullptr;
    QTRY_VERIFY((help = Window("HelpViewer")) != nullptr && Managed(help));
    Click("AddButton");
    QTRY_VERIFY(Window("AddWindow")->isActiveWindow());
    QVERIFY(help->isEnabled());
    // The viewer takes the keyboard: Escape closes it, and only it.
    XDo({"windowactivate", "--sync", QString::number(help->winId())});
    QTRY_VERIFY(help->isActiveWindow());
    XDo({"key", "Escape"});
    QTRY_VERIFY(Window("HelpViewer") == nullptr || !Window("HelpViewer")->isVisible());
    QVERIFY(Window("AddWindow")->isVisible());
}

int main(int argc, char** argv) {
    // Window places saved by an earlier run would decide where the windows open, and whether
    // the window manager has framed them yet when a slot looks: every run starts with none.
    TemporaryFolder settings;
    ::setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
    session::XServer server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    session::Environment environment({{"DISPLAY", server.display()}});
    // The window manager announces itself on the root window. xprop, started first, reports
    // each change of the root's properties, a line at a time (stdbuf: its output is a pipe).
    session::Child rootProperties({"stdbuf", "-oL", XPROP_PATH, "-root", "-spy"},
                                  environment.get());
    session::Child windowManager({OPENBOX_PATH, "--sm-disable"}, environment.get());
    if (!rootProperties.saysWithin("_NET_SUPPORTING_WM_CHECK(WINDOW): window id",
                                   session::kMostWait)) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    DialogWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogWindowTest.moc"
