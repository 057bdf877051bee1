// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace platform {

namespace {

// Watches every event in the application and turns a plain Return or Enter on the focused push
// button into a click. As an application filter it sees a key before the widget does, and whatever
// it does not handle goes on unchanged.
class ReturnPressesButton : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || button->autoDefault() || button->isDefault() ||
            !button->isEnabled() || !button->hasFocus()) {
            return false;  // Qt's own rules press a dialog's default buttons
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, which must not count; Ctrl+Return still
        // passes through.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            modifiers != Qt::NoModifier) {
            return false;
        }
        // A held key presses once, as Space does.
        if (!key->isAutoRepeat()) {
            button->click();
        }
        // Repeats are consumed as well, without a click.
        return true;
    }
};

}  // namespace

void PressFocusedButtonsWithReturn(QApplication& application) {
    application.installEventFilter(new ReturnPressesButton(&application));
}

}  // namespace platform
