/*
 * Ties the life of a wrapper to the Qt object it wraps. A keeper, planted as a child of that
 * object, deletes the wrapper when Qt deletes the children, so the Qt object is the one to delete,
 * directly or through its parent.
 */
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
        // Cleared first, so that widget() returns null while the wrapper is destroyed and its
        // half-destroyed Qt object is not used.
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
    if (QWidget* w = widget()) {
        w->setToolTip(ShownTextOf(text).text);
    }
}

}  // namespace platform
