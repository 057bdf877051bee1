// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrayIcon.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/Catalog.h"
#include "platform/Object.h"
#include "system/ProgramIcon.h"

namespace platform {

namespace {

// Runs `command` from the event loop, once the event at hand is done with the icon and its
// menu; dropped if the icon goes first.
void Later(QObject* context, const std::function<void()>& command) {
    // A command that was not supplied is skipped. The timer keeps its own copy, so the caller's
    // may be gone when it runs.
    if (command) {
        QTimer::singleShot(0, context, command);
    }
}

}  // namespace

// The menu is owned here because a tray icon does not take ownership of its context menu. The icon
// belongs to the owner's QObject, and the QPointer turns null if that deletes it first.
struct TrayIcon::Parts {
    std::unique_ptr<QMenu> menu;
    QPointer<QSystemTrayIcon> icon;
};

TrayIcon::TrayIcon(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

TrayIcon::~TrayIcon() {
    // Does nothing if the owner has already deleted the icon. Otherwise the icon goes before
    // `parts_` frees the menu it points to.
    delete parts_->icon.data();
}

std::unique_ptr<TrayIcon> TrayIcon::Create(Object& owner, const DiskObject* diskObject,
                                           const std::string& title, const Catalog* catalog,
                                           TrayCommands commands) {
    auto parts = std::make_unique<Parts>();
    auto* icon = new QSystemTrayIcon(ProgramIcon(diskObject), owner.qobject());
    icon->setObjectName(QStringLiteral("TrayIcon"));
    icon->setToolTip(QString::fromStdString(title));
    parts->icon = icon;

    parts->menu = std::make_unique<QMenu>();
    QMenu* menu = parts->menu.get();
    menu->setObjectName(QStringLiteral("TrayMenu"));
    QAction* showHide = menu->addAction(QString());
    showHide->setObjectName(QStringLiteral("TrayShowHide"));
    menu->addSeparator();
    QAction* quit = menu->addAction(QString::fromUtf8(CatText(catalog, texts::kTrayQuit)));
    quit->setObjectName(QStringLiteral("TrayQuit"));

    // Without a `windowsShown` command the windows count as hidden, so the item offers to show
    // them.
    const auto shown = [windowsShown = commands.windowsShown] {
        return windowsShown && windowsShown();
    };
    const auto label = [catalog, showHide, shown] {
        showHide->setText(
            QString::fromUtf8(CatText(catalog, shown() ? texts::kTrayHide : texts::kTrayShow)));
    };
    // Gives the item its first text; aboutToShow then renews it at each opening, as the windows
    // may have changed since.
    label();
    QObject::connect(menu, &QMenu::aboutToShow, menu, label);
    QObject::connect(showHide, &QAction::triggered, icon, [icon, commands, shown] {
        // The choice is made at the click, and only the chosen command waits for the event loop.
        Later(icon, shown() ? commands.hideWindows : commands.showWindows);
    });
    QObject::connect(quit, &QAction::triggered, icon,
                     [icon, quitCommand = commands.quit] { Later(icon, quitCommand); });
    // The right button opens the menu, which Qt shows itself; the icon has no other use for it.
    icon->setContextMenu(menu);
    QObject::connect(
        icon, &QSystemTrayIcon::activated, icon,
        [icon, show = commands.showWindows](QSystemTrayIcon::ActivationReason why) {
            // A click on the icon only shows the windows and never hides them. A double click can
            // report both reasons, so `showWindows` may run twice.
            if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
                Later(icon, show);
            }
        });
    // The icon is still hidden here; setVisible(true) puts it in the tray.
    return std::unique_ptr<TrayIcon>(new TrayIcon(std::move(parts)));
}

void TrayIcon::setVisible(bool visible) {
    if (parts_->icon) {
        parts_->icon->setVisible(visible);
    }
}

}  // namespace platform
