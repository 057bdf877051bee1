// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeferredIconStyle.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "DeferredIcon.h"

namespace platform {

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    // An option lives only for the call: an icon made for one is made at once.
    if (option != nullptr) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // A style changed since then has taken its icons along: the one in use then makes it.
    return DeferredIcon([style = QPointer<const QStyle>(baseStyle()), icon,
                         widget = QPointer<const QWidget>(widget)] {
        const QStyle* maker = style != nullptr ? style.data() : QApplication::style();
        return maker->standardIcon(icon, nullptr, widget);
    });
}

void UseStyle(QStyle* style) {
    if (style != nullptr) {
        QApplication::setStyle(new DeferredIconStyle(style));
    }
}

QString StyleName(const QStyle* style) {
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
        return StyleName(proxy->baseStyle());
    }
    return style != nullptr ? style->name() : QString();
}

}  // namespace platform
