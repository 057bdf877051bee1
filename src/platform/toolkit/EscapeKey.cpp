// SPDX-License-Identifier: GPL-3.0-or-later
#include "EscapeKey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

namespace {

// Sees the key only when it comes to the window itself, or back up from the widget with the
// focus: a shortcut would fire before a drop-down that is open had its turn.
class EscapeCloses : public QObject {
  public:
    EscapeCloses(QWidget* window, std::function<void()> close)
        : QObject(window), close_(std::move(close)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                close_();
                return true;
            }
        }
        return false;
    }

  private:
    std::function<void()> close_;
};

}  // namespace

void CloseOnEscape(QWidget* window, std::function<void()> close) {
    new EscapeCloses(window, std::move(close));
}

}  // namespace platform
