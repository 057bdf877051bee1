// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Object.h"

#include <QObject>
#include <QWidget>

#include "TextEscapes.h"

namespace platform {

// A child of the wrapped Qt object whose destruction takes the wrapper along.
class ObjectKeeper : public QObject {
  public:
    ObjectKeeper(QObject* parent, Object* wrapper) : QObject(parent), wrapper_(wrapper) {}
    ~ObjectKeeper() override {
        wrapper_->qobject_ = nullptr;
        delete wrapper_;
    }

  private:
    Object* wrapper_;
};

Object::Object(QObject* qobject) : qobject_(qobject) {
    new ObjectKeeper(qobject, this);
}

Object::~Object() = default;

QWidget* Object::widget() const {
    return qobject_ && qobject_->isWidgetType() ? static_cast<QWidget*>(qobject_) : nullptr;
}

void Object::setShortHelp(std::string_view text) {
    QWidget* w = widget();
    if (w == nullptr) {
        return;
    }
    const QString help = ShownTextOf(text).text;
    w->setToolTip(PlainToolTip(help));
    w->setAccessibleDescription(help);
    // A help set on a group around a button or field would reach a screen
    // reader only when it asked for the group, which never takes the focus.
    // The objects inside are made first, so a help of their own, or of a
    // group nearer to them, is set by now and wins, as it does on the screen.
    for (QWidget* object : w->findChildren<QWidget*>()) {
        if (object->focusPolicy() != Qt::NoFocus && object->accessibleDescription().isEmpty()) {
            object->setAccessibleDescription(help);
        }
    }
}

void Object::setAccessibleName(std::string_view name) {
    if (QWidget* w = widget()) {
        w->setAccessibleName(ShownTextOf(name).text);
    }
}

}  // namespace platform
