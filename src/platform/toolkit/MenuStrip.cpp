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

// The first place of a character in a title whose "&" are doubled, for which `wanted` holds;
// -1 when there is none.
template <typename Wanted>
qsizetype FindInTitle(const QString& title, Wanted wanted) {
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&') {
            ++i;  // a doubled "&" is a shown "&"
        } else if (wanted(title[i])) {
            return i;
        }
    }
    return -1;
}

// Marks a menu title's key, so that Alt and that key open the menu: the key's first place in
// the title, in any case, or, where the title lacks it, the key in brackets after the title, as
// "Проект (&P)". A key that is not one letter or digit falls back to the title's first one.
QString WithMenuKey(const QString& title, const QString& key) {
    if (key.size() == 1 && key[0].isLetterOrNumber()) {
        const QChar folded = key[0].toCaseFolded();
        const qsizetype at =
            FindInTitle(title, [folded](QChar c) { return c.toCaseFolded() == folded; });
        return at >= 0 ? title.left(at) + u'&' + title.mid(at)
                       : title + QStringLiteral(" (&") + key + u')';
    }
    const qsizetype at = FindInTitle(title, [](QChar c) { return c.isLetterOrNumber(); });
    return at >= 0 ? title.left(at) + u'&' + title.mid(at) : title;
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

Menu* Menu::Create(std::string_view title, std::string_view key,
                   const std::vector<MenuItem*>& items) {
    if (AnyNull(items)) {
        DisposeAll(items);
        return nullptr;
    }
    auto* menu = new QMenu(WithMenuKey(ShownTextOf(title).text.replace(u'&', QStringLiteral("&&")),
                                       ShownTextOf(key).text));
    for (MenuItem* item : items) {
        auto* action = static_cast<QAction*>(item->qobject());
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
    for (Menu* menu : menus) {
        auto* qmenu = static_cast<QMenu*>(menu->widget());
        qmenu->setParent(bar, qmenu->windowFlags());
        bar->addMenu(qmenu);
    }
    return new MenuStrip(bar);
}

}  // namespace platform
