// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace {

// An icon engine that holds a function in place of pictures and forwards what Qt asks to the icon
// that function returns. The first question that needs the icon runs the function, and the result
// is kept in a Made shared by the engine and its clones, so one copy's first drawing serves them
// all.
struct Made {
    std::function<QIcon()> make;
    std::optional<QIcon> icon;
};

class DeferredIconEngine : public QIconEngine {
  public:
    DeferredIconEngine(std::shared_ptr<Made> made, bool neverNull)
        : made_(std::move(made)), neverNull_(neverNull) {}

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
    // With neverNull_ set, the short circuit skips icon(), so a null check makes nothing; without
    // it, the check itself runs make.
    bool isNull() override { return !neverNull_ && icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(made_, neverNull_); }

  private:
    const QIcon& icon() {
        // An icon that came out null is stored too, so make is not run again for it.
        if (!made_->icon) {
            made_->icon = made_->make();
        }
        return *made_->icon;
    }

    std::shared_ptr<Made> made_;
    bool neverNull_;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make, bool neverNull) {
    auto made = std::make_shared<Made>();
    made->make = std::move(make);
    // The QIcon owns the engine and deletes it.
    return QIcon(new DeferredIconEngine(std::move(made), neverNull));
}

}  // namespace platform
