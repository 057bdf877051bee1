// SPDX-License-Identifier: GPL-3.0-or-later
#include "EveryWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "platform/ListView.h"

namespace {

// Opens and closes the program's windows through its buttons, menu actions and keys, so that a
// test can look at each one as a user gets it. Widgets are found by object name, and Visible turns
// a missing or unexposed window into null. EveryWindow pairs each ShownWindow with its names, and
// HideWindow uses that table for windows without a Cancel button handled here. Call HideWindow
// with the value given to ShowWindow before going on to the next window.
QAction* Menu(const char* name) {
    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    return bar != nullptr ? bar->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

// A missing button is passed over; ShowWindow then notices through Visible if the window did not
// open.
void Press(const char* button) {
    if (auto* b = RunningProgram::find<QPushButton>(button)) {
        b->click();
    }
}

QWidget* Visible(const char* objectName) {
    QWidget* window = RunningProgram::find<QWidget>(objectName);
    return window != nullptr && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

}  // namespace

const std::vector<ShownWindowInfo>& EveryWindow() {
    // Built on the first call and kept, so the returned reference stays valid. A new window needs
    // a row here and a case in ShowWindow.
    static const std::vector<ShownWindowInfo> windows{
        {ShownWindow::Main, "MainWindow", "main-window"},
        {ShownWindow::Add, "AddWindow", "add-device"},
        {ShownWindow::Edit, "EditWindow", "edit-device"},
        {ShownWindow::About, "AboutWindow", "about"},
        {ShownWindow::ToolkitAbout, "ToolkitAboutWindow", "about-toolkit"},
        {ShownWindow::Settings, "ToolkitSettingsWindow", "settings"},
        {ShownWindow::Help, "HelpViewer", "help"},
    };
    return windows;
}

std::string SampleDeviceList() {
    return "Living room media server| 00:1a:2b:3c:4d:5e\n"
           "NAS| 00:11:32:aa:bb:cc\n"
           "Office printer| 3c:52:82:0f:41:9d\n"
           "Workshop PC| b8:27:eb:12:34:56\n";
}

QWidget* ShowWindow(RunningProgram& running, ShownWindow window) {
    platform::ListView& list = *running.program().objects.DeviceListView;
    switch (window) {
        case ShownWindow::Main:
            list.setActive(1);
            return Visible("MainWindow");
        case ShownWindow::Add: {
            Press("AddButton");
            QWidget* shown = Visible("AddWindow");
            if (auto* name = RunningProgram::find<QLineEdit>("AddNameField")) {
                QTest::keyClicks(name, "Garage door opener");
            }
            return shown;
        }
        case ShownWindow::Edit:
            list.setActive(0);
            Press("EditButton");
            return Visible("EditWindow");
        case ShownWindow::About:
            Menu("MenuAbout")->trigger();
            return Visible("AboutWindow");
        case ShownWindow::ToolkitAbout:
            Menu("MenuAboutMui")->trigger();
            return Visible("ToolkitAboutWindow");
        case ShownWindow::Settings:
            Menu("MenuMuiSettings")->trigger();
            return Visible("ToolkitSettingsWindow");
        case ShownWindow::Help: {
            const std::filesystem::path guide = running.folder().path() / "Dorvale.guide";
            // copy_file fails when the target exists, so the check lets the window be opened
            // repeatedly and keeps a guide already placed there.
            if (!std::filesystem::exists(guide)) {
                std::filesystem::copy_file(DORVALE_SHIPPED_GUIDE, guide);
            }
            QWidget* main = RunningProgram::find<QWidget>("MainWindow");
            main->activateWindow();
            // Activation happens through the window system and may take a moment, so F1 is sent
            // only once the main window is active.
            if (!QTest::qWaitFor([main] { return main->isActiveWindow(); })) {
                return nullptr;
            }
            QTest::keyClick(main, Qt::Key_F1);
            return Visible("HelpViewer");
        }
    }
    return nullptr;
}

// The main window stays open. Add and Edit are left through Cancel, and the rest are closed
// directly; one that is not found is ignored.
void HideWindow(RunningProgram&, ShownWindow window) {
    switch (window) {
        case ShownWindow::Main:
            return;
        case ShownWindow::Add:
            Press("AddCancelButton");
            return;
        case ShownWindow::Edit:
            Press("EditCancelButton");
            return;
        default:
            for (const ShownWindowInfo& info : EveryWindow()) {
                if (info.window == window) {
                    if (QWidget* shown = RunningProgram::find<QWidget>(info.objectName)) {
                        shown->close();
                    }
                }
            }
    }
}
