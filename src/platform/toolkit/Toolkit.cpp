// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Toolkit.h"

#include <fontconfig/fontconfig.h>
#include <QAccessible>
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <future>
#include <utility>

#include "AccessibleSelection.h"
#include "ButtonKeys.h"
#include "DeferredIconStyle.h"
#include "WindowAccessible.h"
#include "platform/Aside.h"
#include "session/SessionBus.h"
#include "texts/FixedTexts.h"

namespace platform {

namespace {

// Qt speaks only through this while it starts: its warnings about a display
// it cannot reach are not the user's concern, and a fatal start is ours to
// report.
std::function<void()>* gCannotStart = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg && gCannotStart != nullptr) {
        (*gCannotStart)();
    }
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool Toolkit::CanStart() {
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

Toolkit::Toolkit(const LibraryRegistry& registry, std::unique_ptr<Library> library)
    : registry_(registry), library_(std::move(library)) {
    static_assert(sizeof(DORVALE_APP_ID) <= sizeof(desktopEntry_));
    std::memcpy(desktopEntry_, DORVALE_APP_ID, sizeof(DORVALE_APP_ID));
}

std::unique_ptr<Toolkit> Toolkit::Open(const LibraryRegistry& registry, int version,
                                       const std::function<void()>& cannotStart) {
    auto library = registry.open(kLibraryName, version);
    if (!library) {
        return nullptr;
    }
    std::unique_ptr<Toolkit> toolkit(new Toolkit(registry, std::move(library)));
    std::function<void()> onFatal = cannotStart;
    gCannotStart = &onFatal;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    // Before Qt, whose tray, menus and accessibility look for a session bus as it starts, and
    // before the font thread below: the environment is not changed while another thread reads it.
    KeepToTheUsersSessionBus();
    {
        // Qt reads the system's font configuration when the first text is measured, and
        // fontconfig parsing its files is the largest single piece of start-up. It is read aside
        // while Qt starts, and is there by the time the first window is built; Qt then finds it
        // loaded. The read ends before Qt's start does: should Qt ask for the configuration
        // while it is still being read, fontconfig would read it a second time.
        const std::future<void> fonts = StartAside([] { FcInit(); });
        toolkit->application_ = std::make_unique<QApplication>(toolkit->argc_, toolkit->argv_);
    }
    qInstallMessageHandler(previous);
    gCannotStart = nullptr;
    QCoreApplication::setOrganizationName(QStringLiteral("dorvale"));
    QCoreApplication::setApplicationName(QString::fromUtf8(fixed_texts::kProgramName));
    // The Wayland app id: the desktop entry's name, without ".desktop".
    QGuiApplication::setDesktopFileName(QStringLiteral(DORVALE_APP_ID));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    UseStyle(QApplication::style());
    PressFocusedButtonsWithReturn(*toolkit->application_);
    // What screen readers see: the layer's windows as frames and dialogs,
    // and rows that they can select.
    QAccessible::installFactory(&WindowAccessibleFactory);
    OfferAccessibleSelection();
    return toolkit;
}

Toolkit::~Toolkit() {
    application_.reset();
    library_.reset();
}

}  // namespace platform
