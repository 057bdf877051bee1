// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DeviceOrders.h"
#include "platform/Hook.h"
#include "platform/Object.h"
#include "platform/Requester.h"

namespace platform {

class DiskObject;
class MenuStrip;
class Catalog;
class ToolkitTranslations;
class Window;
class TrayIcon;
class ScriptPort;
class SessionEnd;

// A choice of the program's own in the settings window: a check box, kept under the base name
// with `key`, which also names the box.
struct SettingSwitch {
    std::string key;
    std::string label;
    bool byDefault = false;
};

struct ApplicationAttributes {
    std::string title;
    std::string version;  // the version text, "$VER: name version (date)"
    std::string copyright;
    std::string author;
    std::string description;
    std::string base;  // names the settings group and the scripting port
    std::string helpFile;
    std::filesystem::path programDir;
    std::string listFile;  // the list file in use, which the scripting port's Info tells
    const DiskObject* diskObject = nullptr;  // may be null
    MenuStrip* menuStrip = nullptr;
    std::vector<Window*> windows;
    // Answers the questions the program asks; null for the real dialogs.
    Requester* requester = nullptr;
    // The texts of the layer's own windows, and the language of Qt's; may be null.
    const Catalog* catalog = nullptr;
    // The program's own choices, below the toolkit's in the settings window.
    std::vector<SettingSwitch> switches;
};

// The application: it owns every window and the menu strip, runs the input
// of the event loop, and offers the toolkit's own windows.
class Application : public Object {
  public:
    static constexpr long kReturnIdQuit = -1;

    // Null, with the windows and menus disposed, when any of them is null.
    static Application* Create(ApplicationAttributes attributes);
    // Disposes the application and everything it owns.
    static void Dispose(Application* application);

    // Handles the events waiting now. Returns the id asked for by
    // returnId, if any, else 0; `signalMask` receives what to wait for.
    long newInput(std::uint32_t& signalMask);
    // Blocks until the next event arrives.
    void wait(std::uint32_t signalMask);
    void returnId(long id);

    long callHook(const Hook& hook, long actionCode);
    // Whether the quit id waits for the next input call: a wait for a command gives up then.
    bool quitPending() const { return pendingId_ == kReturnIdQuit; }
    // The orders that the tray's Wake menu and the scripting port give the program's list.
    void setDeviceOrders(DeviceOrders orders) { deviceOrders_ = std::move(orders); }

    // Hidden to a tray icon, or minimised where there is no tray.
    void setIconified(bool iconified);
    bool isIconified() const { return iconified_; }

    void aboutToolkit();
    void openConfigWindow();
    // Whether the program's choice `key` is on, as the settings window keeps it.
    bool switchOn(const std::string& key) const;
    // The window positions were forgotten in the settings window: none is remembered again
    // in this run.
    bool positionsForgotten() const { return positionsForgotten_; }

    // Asks a question and returns the answer chosen. Where no one can answer (no screen, or the
    // run is ending anyway, also while the question is shown) nothing is shown and nothing is
    // said: the answer is `question.noOneAnswer`, marked as taken for no one, and the caller
    // tells what it then does.
    Answer request(const Question& question);
    // Tells the user something, without waiting for the answer: a notice over the first window
    // once the event loop runs, or standard error where no one can see it.
    void tell(const std::string& title, const std::string& text);

    // Whether a question can be shown now: false while the run is ending anyway or the list is
    // being saved for the session.
    bool canAsk() const;
    // Whether the run was ended from outside (a signal), so that the quit cannot be called off.
    bool endingAnyway() const { return endingAnyway_; }
    // Called when the program must save its data now and no one can be asked: the session
    // manager asks for it at log-out, or the display connection broke (the process ends right
    // after, with the status returned). The signals SIGTERM, SIGHUP and SIGINT instead return
    // the quit id, as the Quit menu item does, with endingAnyway() true.
    void onSaveForSession(std::function<int()> save);
    // The run ended normally: nothing is left to save at exit.
    void finished();

    const ApplicationAttributes& attributes() const { return attributes_; }
    // The help file in the catalog's language where one is there, else the program's own.
    std::filesystem::path helpFilePath() const;
    // The version number alone, taken from the version text.
    std::string versionNumber() const;

    ~Application() override;

  private:
    friend class WindowWidget;
    Application(QObject* object, ApplicationAttributes attributes);
    void windowRestored(Window* window);
    void endFromOutside();
    bool windowsShown() const;
    void applySavedLook();
    void showToolkitWindow(QWidget* window);

    ApplicationAttributes attributes_;
    long pendingId_ = 0;
    bool iconified_ = false;
    std::vector<Window*> hiddenWindows_;
    QWidget* aboutToolkit_ = nullptr;
    QWidget* configWindow_ = nullptr;
    std::unique_ptr<ScriptPort> scriptPort_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<SessionEnd> sessionEnd_;
    std::function<int()> saveForSession_;
    bool endingAnyway_ = false;
    bool positionsForgotten_ = false;
    bool savingForSession_ = false;
    QObject* openQuestion_ = nullptr;
    std::unique_ptr<ToolkitTranslations> translations_;
    DeviceOrders deviceOrders_;
};

}  // namespace platform
