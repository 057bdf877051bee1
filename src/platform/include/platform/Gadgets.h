// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace platform {

// A group lays its children out in a row or a column. Every child passed in
// becomes the group's; a null child makes the group fail, and the children
// it was given are disposed.
struct GroupAttributes {
    bool horizontal = false;
    bool sameSize = false;  // children of a row take the same width
    // In a row, the children from this one on are the parts of one whole, such as the fields
    // of an address: they keep their order from left to right also in a right-to-left
    // language. None when negative.
    int partsFrom = -1;
};

class Group : public Object {
  public:
    static Group* Create(const GroupAttributes& attributes, const std::vector<Object*>& children);

  private:
    using Object::Object;
};

// A fixed empty space of `size` pixels in a column.
class Space : public Object {
  public:
    static Space* Vertical(int size);

  private:
    using Object::Object;
};

// A text button. "_" before a letter marks its key. It is never a default
// button, so Return in a field never presses it.
class Button : public Object {
  public:
    static Button* Create(std::string_view label, const std::string& objectName);
    // Fires when the button is released after being pressed.
    void onPressed(std::function<void()> notify);

  private:
    using Object::Object;
};

// A text label, left-aligned and lined up with the text of the field beside it.
class Label : public Object {
  public:
    static Label* Create(std::string_view text);
    // The labels take the width of the widest of them, as a column, in any
    // font; null labels are passed over.
    static void ShareWidth(const std::vector<Label*>& labels);
    // The object this label names: screen readers read the label as its
    // name and relate the two. It gives the label no key.
    void labels(Object* object);

  private:
    using Object::Object;
};

}  // namespace platform
