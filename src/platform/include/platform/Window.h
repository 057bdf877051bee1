// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace platform {

class Application;
struct ApplicationAttributes;
class WindowWidget;

struct WindowAttributes {
    std::string title;
    // Shown in the screen's title bar on the original desktop; kept here as
    // the window's property "screenTitle".
    std::string screenTitle;
    // Four characters under which the window's position and size are kept.
    std::string id;
    bool noMenus = false;
    // A dialog of the application's first window: kept above it, centred
    // over it on its first opening and sized to its content.
    bool dialog = false;
    // Escape asks to close the window, as its close button does.
    bool escapeCloses = false;
    // The node of the help file that F1 opens; none when empty.
    std::string helpNode;
    Object* root = nullptr;
    std::string objectName;
};

// A top-level window. Closing it with its close button only asks: what
// happens is up to whoever listens to onCloseRequest.
class Window : public Object {
  public:
    static Window* Create(const WindowAttributes& attributes);

    void setOpen(bool open);
    bool isOpen() const;

    // Asleep: the window takes no input and shows a busy cursor.
    void setSleep(bool asleep);
    bool isAsleep() const { return asleep_; }

    // Gives an object of the window the keyboard focus.
    void setActiveObject(Object* object);
    // The order in which Tab and Shift+Tab move the focus.
    void setCycleChain(const std::vector<Object*>& chain);

    void onCloseRequest(std::function<void()> notify);

    const WindowAttributes& attributes() const { return attributes_; }
    Application* application() const { return application_; }

  protected:
    Window(WindowWidget* widget, WindowAttributes attributes);
    // Called once the window belongs to an application.
    virtual void attached(const ApplicationAttributes& attributes);
    // Called each time before the window is shown.
    virtual void opening() {}

  private:
    friend class Application;
    friend class WindowWidget;
    void attach(Application* application);
    void closeRequested();
    void saveGeometry() const;
    // True when a remembered place was put back.
    bool restoreGeometry();
    // Makes the window a dialog of `owner`, once, before it is first shown.
    void placeAsDialog();

    WindowAttributes attributes_;
    Application* application_ = nullptr;
    std::function<void()> closeRequest_;
    std::vector<Object*> cycleChain_;
    bool asleep_ = false;
    bool geometryRestored_ = false;
    bool shownBefore_ = false;
};

}  // namespace platform
