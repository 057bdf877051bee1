// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// Watches one window: a zero-height spacer in its layout holds it as wide as
// its title, and a change of font resizes it once its layouts have settled.
class WindowFitter : public QObject {
  public:
    WindowFitter(QWidget* window, QBoxLayout* layout, WindowSizing sizing)
        : QObject(window),
          window_(window),
          layout_(layout),
          sizing_(sizing),
          titleRoom_(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)) {
        layout_->addItem(titleRoom_);
        if (sizing_ == WindowSizing::ToContent) {
            layout_->setSizeConstraint(QLayout::SetFixedSize);
        }
        updateTitleRoom();
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            switch (event->type()) {
                case QEvent::WindowTitleChange:
                    updateTitleRoom();
                    break;
                case QEvent::Show:
                    if (!hint_.isValid()) {
                        hint_ = content();
                        extra_ = window_->size() - hint_;
                    }
                    break;
                case QEvent::Resize:
                    // The user's own sizing, from the desktop: what the window
                    // has beyond its content. The layout's own changes do not count.
                    if (hint_.isValid() && event->spontaneous()) {
                        extra_ = window_->size() - hint_;
                    }
                    break;
                case QEvent::FontChange:
                case QEvent::StyleChange:
                    updateTitleRoom();
                    // The children see the new font in the same round of events.
                    QTimer::singleShot(0, this, [this] { rescale(); });
                    break;
                default:
                    break;
            }
        }
        return false;
    }

  private:
    void updateTitleRoom() {
        const QMargins margins = layout_->contentsMargins();
        const int width = std::max(0, TitleBarWidth(window_) - margins.left() - margins.right());
        if (titleRoom_->sizeHint().width() != width) {
            titleRoom_->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            layout_->invalidate();
        }
    }

    // What the content asks for: its preferred size, or more where it needs more.
    QSize content() const { return window_->sizeHint().expandedTo(window_->minimumSizeHint()); }

    // A window the user sized keeps what it has beyond its content, so that
    // a larger font and back leaves it as it was.
    void rescale() {
        if (sizing_ != WindowSizing::Free || !hint_.isValid()) {
            return;
        }
        layout_->activate();
        hint_ = content();
        window_->resize((hint_ + extra_).expandedTo(window_->minimumSizeHint()));
    }

    QWidget* window_;
    QBoxLayout* layout_;
    WindowSizing sizing_;
    QSpacerItem* titleRoom_;
    QSize hint_;   // the content's size when last measured; invalid until shown
    QSize extra_;  // the user's size beyond that
};

}  // namespace

void FitWindow(QWidget* window, QBoxLayout* layout, WindowSizing sizing) {
    new WindowFitter(window, layout, sizing);
}

int TitleBarWidth(const QWidget* window) {
    const QString title = window->windowTitle();
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The window icon on the left, and up to three buttons on the right.
    const int decoration = 4 * (metrics.height() + 8) + 16;
    return metrics.horizontalAdvance(title) + decoration;
}

Qt::WindowFlags DialogWindowFlags() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

void CentreOver(QWidget* window, const QWidget* over) {
    if (over == nullptr || !over->isVisible()) {
        return;
    }
    window->ensurePolished();
    if (window->layout() != nullptr) {
        window->layout()->activate();
    }
    const QSize size = window->size().expandedTo(window->minimumSizeHint());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over->frameGeometry().center());
    if (const QScreen* screen = over->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), room.left(),
                                   std::max(room.left(), room.right() - size.width())));
        placed.moveTop(std::clamp(placed.top(), room.top(),
                                  std::max(room.top(), room.bottom() - size.height())));
    }
    window->move(placed.topLeft());
}

}  // namespace platform
