#include "platform/Toolkit.h"

#include <fontconfig/fontconfig.h>
#include <QApplication>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "DeferredIconStyle.h"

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

// Qt reads the system's font configuration when the first text is measured, and fontconfig
// parsing its files is the largest single piece of start-up. It is read on a thread of its own
// while Qt starts, and is there by the time the first window is built; Qt then finds it loaded.
// Should Qt ask for it while it is still being read, it would read it a second time, so the
// reading ends before Qt's start does.
class FontConfigurationReading {
  public:
    FontConfigurationReading() {
        try {
            reading_ = std::thread([] { FcInit(); });
        } catch (const std::system_error&) {
            // No thread to spare: Qt reads it when it needs it, as it would anyway.
        }
    }
    ~FontConfigurationReading() {
        if (reading_.joinable()) {
            reading_.join();
        }
    }
    FontConfigurationReading(const FontConfigurationReading&) = delete;
    FontConfigurationReading& operator=(const FontConfigurationReading&) = delete;

  private:
    std::thread reading_;
};

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool Toolkit::CanStart() {
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

Toolkit::Toolkit(const LibraryRegistry& registry, std::unique_ptr<Library> library)
    : registry_(registry), library_(std::move(library)) {}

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
    {
        const FontConfigurationReading fonts;
        toolkit->application_ = std::make_unique<QApplication>(toolkit->argc_, toolkit->argv_);
    }
    qInstallMessageHandler(previous);
    gCannotStart = nullptr;
    QCoreApplication::setOrganizationName(QStringLiteral("dorvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Dorvale"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    UseStyle(QApplication::style());
    return toolkit;
}

Toolkit::~Toolkit() {
    application_.reset();
    library_.reset();
}

}  // namespace platform
