// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

class QObject;
class QWidget;

namespace platform {

// Base of every toolkit object. The object lives as long as the Qt object it
// wraps: when the Qt object is destroyed (with its window, or with the
// application), the wrapper goes with it, so the tree has a single owner.
class Object {
  public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    QObject* qobject() const { return qobject_; }
    // The widget of a visible object; null for menu items.
    QWidget* widget() const;

    // The bubble shown when the pointer rests on the object. Children without
    // a help of their own show their parent's, and screen readers read it as
    // the description of the objects inside that take the keyboard focus.
    void setShortHelp(std::string_view text);
    // The name that screen readers read for an object whose label does not
    // tell it apart from its neighbours.
    void setAccessibleName(std::string_view name);

  protected:
    explicit Object(QObject* qobject);

  private:
    friend class ObjectKeeper;
    QObject* qobject_;
};

}  // namespace platform
