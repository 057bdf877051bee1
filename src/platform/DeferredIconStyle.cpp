#include "DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

// Stands for one of a style's standard icons and has the style make it on the first call that
// needs its pictures.
class DeferredIconEngine : public QIconEngine {
  public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(style), which_(which), widget_(widget) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override {
        auto* copy = new DeferredIconEngine(style_, which_, widget_);
        copy->icon_ = icon_;
        copy->made_ = made_;
        return copy;
    }

  private:
    const QIcon& icon() {
        if (!made_) {
            made_ = true;
            // A style changed since then has taken its icons along: the one in use now makes it.
            const QStyle* style = style_ != nullptr ? style_.data() : QApplication::style();
            icon_ = style->standardIcon(which_, nullptr, widget_);
        }
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<const QWidget> widget_;
    QIcon icon_;
    bool made_ = false;
};

}  // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    // An option lives only for the call: an icon made for one is made at once.
    if (option != nullptr) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    return QIcon(new DeferredIconEngine(baseStyle(), icon, widget));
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
