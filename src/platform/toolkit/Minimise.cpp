// SPDX-License-Identifier: GPL-3.0-or-later
#include "Minimise.h"

#include <QGuiApplication>
#include <QWidget>

namespace platform {

bool MinimiseIsUndoable() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ShowAgain(QWidget* window) {
    if (!MinimiseIsUndoable()) {
        window->hide();
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace platform
