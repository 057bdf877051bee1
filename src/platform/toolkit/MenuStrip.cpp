// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MenuStrip.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "TextEscapes.h"

namespace platform {

namespace {

// Builds a menu bar from the inside out: items go into menus, and menus into the strip. Each
// container takes over what it is given: the Qt objects become its children, or, when one entry is
// null, the others are deleted and the result is null. A title has its "&" doubled when its menu
// is made, and gets its key only in the strip, where the earlier titles are known.
template <typename T>
bool AnyNull(const std::vector<T*>& objects) {
    return std::find(objects.begin(), objects.end(), nullptr) != objects.end();
}

template <typename T>
void DisposeAll(const std::vector<T*>& objects) {
    for (T* object : objects) {
        if (object != nullptr) {
            // Deleting the Qt object takes its wrapper along.
            delete object->qobject();
        }
    }
}

// Marks the first letter of a menu title that no earlier title uses as its
// key, so that Alt and that letter open the menu.
QString WithMenuKey(const QString& title, QString& taken) {
    // "File" then "Format" become "&File" and "F&ormat": the second finds f taken and moves on to
    // o.
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (c == u'&') {
            ++i;  // a doubled "&" is a shown "&"
            continue;
        }
        if (c.isLetterOrNumber() && !taken.contains(c.toLower())) {
            taken += c.toLower();
            return title.left(i) + u'&' + title.mid(i);
        }
    }
    // No letter is free, so the menu goes without a key.
    return title;
}

}  // namespace

MenuItem* MenuItem::Create(std::string_view title, std::string_view shortcut,
                           const std::string& objectName) {
    // Menu texts show "&" as it is: Qt would take it for a mnemonic.
    auto* action = new QAction(ShownTextOf(title).text.replace(u'&', QStringLiteral("&&")));
    action->setObjectName(QString::fromStdString(objectName));
    if (!shortcut.empty()) {
        // A shortcut of "S" becomes Ctrl+S.
        action->setShortcut(
            QKeySequence(QStringLiteral("Ctrl+") +
                         QString::fromUtf8(shortcut.data(), qsizetype(shortcut.size()))));
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return new MenuItem(action);
}

MenuItem* MenuItem::Separator() {
    auto* action = new QAction;
    action->setSeparator(true);
    return new MenuItem(action);
}

void MenuItem::onTriggered(std::function<void()> notify) {
    auto* action = static_cast<QAction*>(qobject());
    // The action is also the context, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, action,
                     [notify = std::move(notify)] { notify(); });
}

Menu* Menu::Create(std::string_view title, const std::vector<MenuItem*>& items) {
    if (AnyNull(items)) {
        DisposeAll(items);
        return nullptr;
    }
    auto* menu = new QMenu(ShownTextOf(title).text.replace(u'&', QStringLiteral("&&")));
    for (MenuItem* item : items) {
        auto* action = static_cast<QAction*>(item->qobject());
        // addAction does not take ownership; the parent makes the menu delete the action.
        action->setParent(menu);
        menu->addAction(action);
    }
    return new Menu(menu);
}

MenuStrip* MenuStrip::Create(const std::vector<Menu*>& menus) {
    if (AnyNull(menus)) {
        DisposeAll(menus);
        return nullptr;
    }
    auto* bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("MenuStrip"));
    QString taken;
    for (Menu* menu : menus) {
        auto* qmenu = static_cast<QMenu*>(menu->widget());
        // The flags are passed again because setParent with a parent alone resets them, and the
        // menu would stop being a popup window.
        qmenu->setParent(bar, qmenu->windowFlags());
        qmenu->setTitle(WithMenuKey(qmenu->title(), taken));
        bar->addMenu(qmenu);
    }
    return new MenuStrip(bar);
}

}  // namespace platform
