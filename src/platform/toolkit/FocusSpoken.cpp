// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusSpoken.h"

#include <QAccessible>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

// The moves of one window's focus within one event, told at its end.
class FocusMoves : public QObject {
  public:
    explicit FocusMoves(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("FocusMoves"));
        told_.setSingleShot(true);
        told_.setInterval(0);
        connect(&told_, &QTimer::timeout, this, &FocusMoves::tell);
    }

    void move(QWidget* widget) {
        if (!told_.isActive()) {
            before_ = window_->focusWidget();
            moves_ = 0;
        }
        if (window_->focusWidget() != widget) {
            ++moves_;
        }
        widget->setFocus(Qt::OtherFocusReason);
        told_.start();
    }

  private:
    void tell() {
        QWidget* focus = window_->focusWidget();
        const bool unsaid = focus == before_ || moves_ > 1;
        if (focus != nullptr && unsaid && QAccessible::isActive() && window_->isActiveWindow()) {
            QAccessibleEvent event(focus, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }

    QWidget* window_;
    QTimer told_;
    QPointer<QWidget> before_;
    int moves_ = 0;
};

}  // namespace

void MoveFocusSpoken(QWidget* window, QWidget* widget) {
    auto* moves =
        window->findChild<FocusMoves*>(QStringLiteral("FocusMoves"), Qt::FindDirectChildrenOnly);
    if (moves == nullptr) {
        moves = new FocusMoves(window);
    }
    moves->move(widget);
}

}  // namespace platform
