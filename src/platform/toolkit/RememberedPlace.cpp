// SPDX-License-Identifier: GPL-3.0-or-later
#include "RememberedPlace.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// The screen that shows most of `rect`, or the primary one when none shows any of it.
const QScreen* ScreenFor(const QRect& rect) {
    const QScreen* best = QGuiApplication::primaryScreen();
    std::int64_t bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(rect);
        const std::int64_t area = std::int64_t(shared.width()) * shared.height();
        if (!shared.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

// `rect` made to fit inside `area`: as large as it is where it can be, and moved in. Counted
// in 64 bits, so that no kept number, however large, wraps around.
QRect FittedInto(const QRect& rect, const QRect& area) {
    const auto fit = [](std::int64_t from, std::int64_t length, std::int64_t areaFrom,
                        std::int64_t areaLength, std::int64_t& outFrom, std::int64_t& outLength) {
        outLength = std::clamp<std::int64_t>(length, 1, std::max<std::int64_t>(1, areaLength));
        outFrom = std::clamp(from, areaFrom, areaFrom + areaLength - outLength);
    };
    std::int64_t x = 0;
    std::int64_t width = 0;
    std::int64_t y = 0;
    std::int64_t height = 0;
    fit(rect.x(), std::int64_t(rect.right()) - rect.left() + 1, area.x(), area.width(), x, width);
    fit(rect.y(), std::int64_t(rect.bottom()) - rect.top() + 1, area.y(), area.height(), y, height);
    return {int(x), int(y), int(width), int(height)};
}

}  // namespace

bool WindowPlacesKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool RestoreRememberedPlace(QWidget* window, const QByteArray& geometry) {
    if (!window->restoreGeometry(geometry)) {
        return false;
    }
    // Qt brings a kept place into sight itself, but with sums that wrap around for numbers
    // near the largest an int holds: a window as large as X allows, and its memory with it.
    if (window->isMaximized() || window->isFullScreen()) {
        return true;
    }
    const QRect kept = window->geometry();
    const QScreen* screen = ScreenFor(kept);
    if (screen == nullptr) {
        return true;
    }
    // The desktop's frame goes around the window: a title bar above it, as Qt reckons it, and
    // a border of a pixel or two. A window's place is its frame's.
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const QSize frame(4, titleBar + 4);
    const QRect area = screen->availableGeometry();
    const QSize room = FittedInto(QRect(kept.topLeft(), kept.size() + frame), area).size() - frame;
    if (room != kept.size()) {
        window->resize(room);  // within the window's least and largest size
    }
    const QRect placed = FittedInto(QRect(kept.topLeft(), window->size() + frame), area);
    if (placed.topLeft() != window->pos()) {
        window->move(placed.topLeft());
    }
    return true;
}

}  // namespace platform
