// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace platform {

// One item of a menu. Its shortcut is one character, used with Ctrl.
class MenuItem : public Object {
  public:
    static MenuItem* Create(std::string_view title, std::string_view shortcut,
                            const std::string& objectName);
    static MenuItem* Separator();
    // Fires each time the item is chosen.
    void onTriggered(std::function<void()> notify);

  private:
    using Object::Object;
};

class Menu : public Object {
  public:
    // `key` is the letter or digit that opens the menu with Alt, marked in the title.
    static Menu* Create(std::string_view title, std::string_view key,
                        const std::vector<MenuItem*>& items);

  private:
    using Object::Object;
};

// The menus of the application, shown in the window that offers them.
class MenuStrip : public Object {
  public:
    static MenuStrip* Create(const std::vector<Menu*>& menus);

  private:
    using Object::Object;
};

}  // namespace platform
