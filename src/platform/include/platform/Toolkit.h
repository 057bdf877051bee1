// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Libraries.h"
#include "texts/ProgramName.h"

class QApplication;

namespace platform {

// The widget toolkit: its library handle and the Qt application behind it.
// Every window and gadget is made while it is open.
class Toolkit {
  public:
    static constexpr const char* kLibraryName = "muimaster.library";

    // Whether a Qt platform can start here: a display, or a platform chosen
    // through QT_QPA_PLATFORM. Asked before Qt is touched, so that a missing
    // display is our one line and not Qt's abort.
    static bool CanStart();

    // Opens the toolkit library and starts Qt. Null when the library is
    // missing. Should Qt still fail to start, `cannotStart` is called; it must
    // not return.
    static std::unique_ptr<Toolkit> Open(const LibraryRegistry& registry, int version,
                                         const std::function<void()>& cannotStart);
    ~Toolkit();

    // External classes such as the About box class can be missing on their own.
    bool classAvailable(const std::string& name) const { return !registry_.isMissing(name); }

  private:
    explicit Toolkit(const LibraryRegistry& registry, std::unique_ptr<Library> library);

    const LibraryRegistry& registry_;
    std::unique_ptr<Library> library_;
    // The program's name, and on X11 the instance part of WM_CLASS ("-name"): the desktop
    // entry's name, so that a shell matches the windows to the entry and its icon. Other
    // platforms leave the option unread.
    char programName_[sizeof DORVALE_PROGRAM_NAME] = DORVALE_PROGRAM_NAME;
    char nameOption_[6] = "-name";
    char desktopEntry_[64] = {};
    char* argv_[4] = {programName_, nameOption_, desktopEntry_, nullptr};
    int argc_ = 3;
    std::unique_ptr<QApplication> application_;
};

}  // namespace platform
