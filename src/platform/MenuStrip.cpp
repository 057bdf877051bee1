/*
 * Builds a menu bar from the inside out: items first, then menus holding items, then the strip
 * holding menus. At each step the Qt object of the part becomes a child of the Qt object around
 * it, so deleting the bar deletes the menus and actions in it. A null among the parts makes the
 * step fail as a whole, and the parts that were made are deleted with it.
 */
#include "platform/MenuStrip.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "platform/TextEscapes.h"

namespace platform {

namespace {

template <typename T>
bool AnyNull(const std::vector<T*>& objects) {
    return std::find(objects.begin(), objects.end(), nullptr) != objects.end();
}

template <typename T>
void DisposeAll(const std::vector<T*>& objects) {
    for (T* object : objects) {
        if (object != nullptr) {
            delete object->qobject();
        }
    }
}

}  // namespace

MenuItem* MenuItem::Create(std::string_view title, std::string_view shortcut,
                           const std::string& objectName) {
    // Menu texts show "&" as it is: Qt would take it for a mnemonic.
    auto* action = new QAction(ShownTextOf(title).text.replace(u'&', QStringLiteral("&&")));
    action->setObjectName(QString::fromStdString(objectName));
    if (!shortcut.empty()) {
        // A shortcut of "S" becomes "Ctrl+S"; an empty one leaves the action without a key.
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
    // The action is also the context, so the connection ends with it. A second call adds a
    // callback and does not replace the first.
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
        // QMenu::addAction does not take ownership of an existing action, so the parent has to be
        // set here.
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
        // Without the flags, setParent would reset them and the popup menu would turn into a plain
        // widget inside the bar.
        qmenu->setParent(bar, qmenu->windowFlags());
        bar->addMenu(qmenu);
    }
    return new MenuStrip(bar);
}

}  // namespace platform
