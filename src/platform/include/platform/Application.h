#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Hook.h"
#include "platform/Object.h"
#include "platform/Requester.h"

namespace platform {

class DiskObject;
class MenuStrip;
class Catalog;
class Toolkit;
class ToolkitTranslations;
class Window;
class TrayIcon;
class ScriptPort;

struct ApplicationAttributes {
    std::string title;
    std::string version;  // the version text, "$VER: name version (date)"
    std::string copyright;
    std::string author;
    std::string description;
    std::string base;  // names the settings group and the scripting port
    std::string helpFile;
    std::filesystem::path programDir;
    const DiskObject* diskObject = nullptr;  // may be null
    MenuStrip* menuStrip = nullptr;
    std::vector<Window*> windows;
    // Answers the questions the program asks; null for the real dialogs.
    Requester* requester = nullptr;
    // The texts of the layer's own windows, and the language of Qt's; may be null.
    const Catalog* catalog = nullptr;
};

// The application: it owns every window and the menu strip, runs the input
// of the event loop, and offers the toolkit's own windows.
class Application : public Object {
  public:
    static constexpr long kReturnIdQuit = -1;

    // Null, with the windows and menus disposed, when any of them is null.
    static Application* Create(Toolkit& toolkit, ApplicationAttributes attributes);
    // Disposes the application and everything it owns.
    static void Dispose(Application* application);

    // Handles the events waiting now. Returns the id asked for by
    // returnId, if any, else 0; `signalMask` receives what to wait for.
    long newInput(std::uint32_t& signalMask);
    // Blocks until the next event arrives.
    void wait(std::uint32_t signalMask);
    void returnId(long id);

    long callHook(const Hook& hook, long actionCode);

    // Hidden to a tray icon, or minimised where there is no tray.
    void setIconified(bool iconified);
    bool isIconified() const { return iconified_; }

    void aboutToolkit();
    void openConfigWindow();

    std::size_t request(const std::string& title, const std::string& text,
                        const std::vector<std::string>& answers,
                        std::size_t answerWhenNoOneCanAnswer);

    const ApplicationAttributes& attributes() const { return attributes_; }
    std::filesystem::path helpFilePath() const {
        return attributes_.programDir / attributes_.helpFile;
    }
    // The version number alone, taken from the version text.
    std::string versionNumber() const;

    ~Application() override;

  private:
    friend class WindowWidget;
    Application(QObject* object, ApplicationAttributes attributes);
    void windowRestored(Window* window);
    void applySavedLook();

    ApplicationAttributes attributes_;
    long pendingId_ = 0;
    bool iconified_ = false;
    std::vector<Window*> hiddenWindows_;
    QObject* trayIcon_ = nullptr;
    QWidget* aboutToolkit_ = nullptr;
    QWidget* configWindow_ = nullptr;
    std::unique_ptr<ScriptPort> scriptPort_;
    std::unique_ptr<ToolkitTranslations> translations_;
};

}  // namespace platform
