/*
 * Answers questions about where windows are: whether a saved geometry still touches a screen,
 * which window a question should belong to, and when a window is really on the screen. For the
 * last, the work runs at once if there is nothing to wait for; otherwise an ExposeWatch, a child
 * of the native window, runs it at the first exposure and then deletes itself.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// The frame's rectangle, the first that QWidget::saveGeometry writes after its mark and version.
bool SavedFrame(const QByteArray& geometry, QRect& frame) {
    constexpr quint32 kMark = 0x1D9D0CB;
    QDataStream stream(geometry);
    // Must match the stream version saveGeometry writes with, so that the rectangle is read in the
    // same layout.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 mark = 0;
    quint16 major = 0;
    quint16 minor = 0;
    // Reading past the end just marks the stream, so one check afterwards also covers empty or
    // cut-off data.
    stream >> mark >> major >> minor >> frame;
    return stream.status() == QDataStream::Ok && mark == kMark && major >= 1;
}

// Runs its work at the first exposure of a window: the desktop has placed it by then.
class ExposeWatch : public QObject {
  public:
    ExposeWatch(QWindow* window, QObject* context, std::function<void()> then)
        : QObject(window), context_(context), then_(std::move(then)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An expose event also comes when a window stops being exposed, hence the second test.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // Deletion waits for the event loop, because this object's own function is still
            // running and then_ is yet to be called.
            deleteLater();
            if (!context_.isNull()) {
                then_();
            }
        }
        return false;
    }

  private:
    QPointer<QObject> context_;
    std::function<void()> then_;
};

}  // namespace

bool SavedPlaceOnAScreen(const QByteArray& geometry) {
    QRect frame;
    if (!SavedFrame(geometry, frame)) {
        // Geometry that cannot be read gives no reason to call the place lost, so it counts as on
        // a screen.
        return true;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Any overlap is enough: on a screen 1920 wide starting at 0, a frame whose left edge is
        // at 1900 counts, one at 1920 does not.
        if (screen->availableGeometry().intersects(frame)) {
            return true;
        }
    }
    return false;
}

QWidget* AskingWindow(QWidget* otherwise) {
    QWidget* active = QApplication::activeWindow();
    return active != nullptr && active->isVisible() ? active : otherwise;
}

void WhenOnScreen(QWidget* window, QObject* context, std::function<void()> then) {
    QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    // Here the work runs before this function returns. A hidden window is not waited for, as its
    // exposure might never come.
    if (handle == nullptr || !window->isVisible() || handle->isExposed()) {
        then();
        return;
    }
    new ExposeWatch(handle, context, std::move(then));
}

}  // namespace platform
