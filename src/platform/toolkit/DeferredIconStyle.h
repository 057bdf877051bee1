// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>
#include <QString>

namespace platform {

// The application's style, with its standard icons read when they are first drawn rather than
// when a widget asks for them. Qt reads them from image files, and the first image read by name
// loads every image format plugin; the menu bar asks for the icon of a button that shows only
// when the menus do not fit, and the window icon may never be drawn at all.
class DeferredIconStyle : public QProxyStyle {
  public:
    // Takes `base` over, as a proxy style does.
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;
};

// Makes `style` the application's, its standard icons deferred; does nothing for null.
void UseStyle(QStyle* style);

// The style's name as QStyleFactory knows it, also for a style behind a proxy.
QString StyleName(const QStyle* style);

}  // namespace platform
