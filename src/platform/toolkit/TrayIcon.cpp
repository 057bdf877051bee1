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

// A device's name as a menu item's text: "&" would mark a key, a tab would start a shortcut.
QString MenuItemText(const std::string& name) {
    QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Fills the Wake menu anew each time it opens, so that it shows the list as it is.
void FillWakeMenu(QMenu* menu, QSystemTrayIcon* icon, const Catalog* catalog,
                  const TrayCommands& commands) {
    menu->clear();
    const std::vector<ShownDevice> devices =
        commands.devices.devices ? commands.devices.devices(TrayIcon::kWakeMenuDevices + 1)
                                 : std::vector<ShownDevice>{};
    // While a wake runs no other can start: its devices are shown, but cannot be chosen.
    const bool busy = commands.devices.busy && commands.devices.busy();
    for (std::size_t i = 0; i < devices.size() && i < TrayIcon::kWakeMenuDevices; ++i) {
        QAction* item = menu->addAction(MenuItemText(devices[i].name));
        item->setObjectName(QStringLiteral("TrayWakeDevice%1").arg(i));
        item->setEnabled(!busy);
        QObject::connect(item, &QAction::triggered, icon,
                         [icon, i, wakeAt = commands.devices.wakeAt] {
                             Later(icon, [i, wakeAt] {
                                 const WakeOrder order = wakeAt ? wakeAt(i) : WakeOrder{};
                                 if (order.answer == WakeAnswer::Started && order.run) {
                                     order.run();
                                 }
                             });
                         });
    }
    if (devices.size() > TrayIcon::kWakeMenuDevices) {
        menu->addSeparator();
        QAction* more = menu->addAction(QString::fromUtf8(CatText(catalog, texts::kTrayWakeMore)));
        more->setObjectName(QStringLiteral("TrayWakeMore"));
        QObject::connect(more, &QAction::triggered, icon,
                         [icon, show = commands.showWindows] { Later(icon, show); });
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
    // A menu of its own, which screen readers read as one.
    QMenu* wakeMenu = new QMenu(QString::fromUtf8(CatText(catalog, texts::kTrayWake)), menu);
    wakeMenu->setObjectName(QStringLiteral("TrayWakeMenu"));
    QAction* wake = menu->addMenu(wakeMenu);
    wake->setObjectName(QStringLiteral("TrayWake"));
    QObject::connect(wakeMenu, &QMenu::aboutToShow, wakeMenu, [wakeMenu, icon, catalog, commands] {
        FillWakeMenu(wakeMenu, icon, catalog, commands);
    });
    menu->addSeparator();
    QAction* quit = menu->addAction(QString::fromUtf8(CatText(catalog, texts::kTrayQuit)));
    quit->setObjectName(QStringLiteral("TrayQuit"));

    const auto shown = [windowsShown = commands.windowsShown] {
        return windowsShown && windowsShown();
    };
    const auto label = [catalog, showHide, shown, wake, devices = commands.devices.devices] {
        showHide->setText(
            QString::fromUtf8(CatText(catalog, shown() ? texts::kTrayHide : texts::kTrayShow)));
        // Nothing to wake in an empty list.
        wake->setEnabled(devices && !devices(1).empty());
    };
    label();
    QObject::connect(menu, &QMenu::aboutToShow, menu, label);
    QObject::connect(showHide, &QAction::triggered, icon, [icon, commands, shown] {
        Later(icon, shown() ? commands.hideWindows : commands.showWindows);
    });
    QObject::connect(quit, &QAction::triggered, icon,
                     [icon, quitCommand = commands.quit] { Later(icon, quitCommand); });
    // The right button opens the menu, which Qt shows itself; the icon has no other use for it.
    icon->setContextMenu(menu);
    QObject::connect(
        icon, &QSystemTrayIcon::activated, icon,
        [icon, show = commands.showWindows](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
                Later(icon, show);
            }
        });
    return std::unique_ptr<TrayIcon>(new TrayIcon(std::move(parts)));
}

void TrayIcon::setVisible(bool visible) {
    if (parts_->icon) {
        parts_->icon->setVisible(visible);
    }
}

}  // namespace platform
