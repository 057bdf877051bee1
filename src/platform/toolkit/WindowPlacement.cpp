// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include "WindowFit.h"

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
    // saveGeometry writes with this stream version whatever Qt is in use, so reading must match
    // it.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 mark = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> mark >> major >> minor >> frame;
    // A short or empty array leaves a status other than Ok; `frame` must not be used after false.
    return stream.status() == QDataStream::Ok && mark == kMark && major >= 1;
}

// Runs its work at the first exposure of a window: the desktop has placed it by then.
class ExposeWatch : public QObject {
  public:
    // As a child of the window, the watch dies with it, and the work then never runs.
    ExposeWatch(QWindow* window, QObject* context, std::function<void()> then)
        : QObject(window), context_(context), then_(std::move(then)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Taken off before the work runs: deleteLater waits for the event loop, and a second
            // exposure until then would run `then_` twice.
            watched->removeEventFilter(this);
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

// Moves one window along with another, as long as the user has not moved it.
class CentredOver : public QObject {
  public:
    // A child of `window`, so `window_` cannot outlive its target; `over` may go first, hence the
    // QPointer.
    CentredOver(QWidget* window, QWidget* over) : QObject(window), window_(window), over_(over) {
        centre();
        window->installEventFilter(this);
        over->installEventFilter(this);
    }
    ~CentredOver() override {
        if (!over_.isNull()) {
            over_->removeEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // `placing_` covers moves reported during centre(), `placed_` those reported later: placed
        // at (300,200), a late Move still at (300,200) is ignored, while one at (340,200) ends the
        // following.
        const bool movedByUser =
            event->type() == QEvent::Move && !placing_ && window_->pos() != placed_;
        if (watched == window_ && (event->type() == QEvent::Hide || movedByUser)) {
            deleteLater();  // closed, or moved by the user
        } else if (watched == over_ && event->type() == QEvent::Move) {
            centre();
        }
        return false;
    }

  private:
    void centre() {
        placing_ = true;
        CentreOver(window_, over_);
        placing_ = false;
        // Read back rather than worked out, because eventFilter compares it with pos().
        placed_ = window_->pos();
    }

    QWidget* window_;
    QPointer<QWidget> over_;
    QPoint placed_;
    bool placing_ = false;
};

}  // namespace

void KeepCentredOver(QWidget* window, QWidget* over) {
    if (window != nullptr && over != nullptr) {
        // No pointer is kept: the object goes with `window`, or by its own deleteLater.
        new CentredOver(window, over);
    }
}

bool SavedPlaceOnAScreen(const QByteArray& geometry) {
    QRect frame;
    if (!SavedFrame(geometry, frame)) {
        return true;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        // One shared pixel is enough: with 1920 wide available from 0, a frame starting at x=1900
        // counts, one at x=2000 does not.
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
    // On this path `context` is not looked at: `then` runs before the call returns.
    if (handle == nullptr || !window->isVisible() || handle->isExposed()) {
        then();
        return;
    }
    new ExposeWatch(handle, context, std::move(then));
}

}  // namespace platform
