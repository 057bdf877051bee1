// SPDX-License-Identifier: GPL-3.0-or-later
// Every window's title as the X server holds it, in WM_NAME and _NET_WM_NAME, read from outside
// with xprop: exactly the window's text, with nothing that the toolkit would add of its own.
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "GuiSteps.h"
#include "ManagedDesktop.h"
#include "ProgramFixture.h"
#include "platform/help/HelpViewer.h"

using namespace steps;

namespace {

// The value of one text property of an X window, as xprop prints it: NAME(TYPE) = "value".
QString Property(WId window, const char* name) {
    // xprop runs as a separate client of the X server, so the answer is what the server holds and
    // not what Qt believes it has set.
    QProcess xprop;
    xprop.start(QStringLiteral(XPROP_PATH), {"-id", QString::number(window), name});
    xprop.waitForFinished();
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    // The marker is four characters long, which is the 4 skipped below. From WM_NAME(STRING) =
    // "Dorvale" the cut starts at the D, and chopped(1) drops the closing quote.
    const qsizetype equals = line.indexOf(QStringLiteral(" = \""));
    if (equals < 0 || !line.endsWith(u'"')) {
        // An unset or unreadable property comes back as xprop's own line in this wrapping, so a
        // failed comparison shows what xprop said.
        return QStringLiteral("(not set: %1)").arg(line);
    }
    return line.mid(equals + 4).chopped(1);
}

}  // namespace

class WindowTitlesTest : public QObject {
    Q_OBJECT

  private slots:
    void everyWindowIsTitledAsItsTextSays_data();
    void everyWindowIsTitledAsItsTextSays();
};

void WindowTitlesTest::everyWindowIsTitledAsItsTextSays_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    // The rows wrap their lambdas in std::function because the type streamed in must be the
    // column's type, and every lambda has a type of its own.
    QTest::addColumn<std::function<void()>>("open");
    // The inner lambda keeps only the pointer, which stays valid because every caller passes a
    // string literal.
    const auto menu = [](const char* item) { return [item] { MenuAction(item)->trigger(); }; };
    QTest::newRow("main") << "MainWindow"
                          << "Dorvale" << std::function<void()>([] {});
    QTest::newRow("add") << "AddWindow"
                         << "Add device" << std::function<void()>([] { Click("AddButton"); });
    QTest::newRow("edit") << "EditWindow"
                          << "Edit device" << std::function<void()>([] {
                                 // Row 0 is the Office entry that the test function puts in the
                                 // list file; it is selected before the button is pressed.
                                 ClickEntry(0);
                                 Click("EditButton");
                             });
    QTest::newRow("about") << "AboutWindow"
                           << "About Dorvale" << std::function<void()>(menu("MenuAbout"));
    QTest::newRow("toolkit about")
        << "ToolkitAboutWindow"
        << "About the toolkit" << std::function<void()>(menu("MenuAboutMui"));
    QTest::newRow("settings") << "ToolkitSettingsWindow"
                              << "Toolkit settings"
                              << std::function<void()>(menu("MenuMuiSettings"));
    // What F1 does in the main window.
    QTest::newRow("help") << "HelpViewer"
                          << "Help: Dorvale" << std::function<void()>([] {
                                 // The main window is looked up when the lambda runs, since no
                                 // program exists yet while the rows are being built.
                                 platform::OpenHelp(DORVALE_SHIPPED_GUIDE, "Main",
                                                    RunningProgram::find<QWidget>("MainWindow"));
                             });
}

void WindowTitlesTest::everyWindowIsTitledAsItsTextSays() {
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(std::function<void()>, open);
    RunningProgram running({.listFile = "Office| 00:1a:2b:3c:4d:5e\n"});
    QWidget* main = RunningProgram::find<QWidget>("MainWindow");
    QTRY_VERIFY(main->isVisible());
    open();
    QWidget* shown = nullptr;
    // The lookup is repeated on each try because the window may be created late, and the null
    // check comes first so that isVisible() is not called on a missing window.
    QTRY_VERIFY((shown = RunningProgram::find<QWidget>(qPrintable(window))) != nullptr &&
                shown->isVisible());
    QCOMPARE(shown->windowTitle(), title);
    for (const char* property : {"WM_NAME", "_NET_WM_NAME"}) {
        // Retried because the property reaches the server asynchronously; every try starts a new
        // xprop.
        QTRY_COMPARE(Property(shown->winId(), property), title);
    }
}

int main(int argc, char** argv) {
    // Declared before the test object and alive until qExec returns, so the display outlasts every
    // window opened on it.
    session::ManagedDesktop desktop("1280x1024x24");
    if (!desktop.ready()) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", desktop.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    WindowTitlesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTitlesTest.moc"
