// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <functional>

class QObject;
class QWidget;

namespace platform {

// Whether a place kept with QWidget::saveGeometry still lies, at least in part, on one of the
// screens there are now. A place that cannot be read is taken as on a screen: Qt itself then
// brings the window back into sight.
bool SavedPlaceOnAScreen(const QByteArray& geometry);

// The window of the application that asked for another one: the active one, or else
// `otherwise`.
QWidget* AskingWindow(QWidget* otherwise);

// Centres `window`, shown, over `over` now, and again each time `over` moves, until the user
// moves `window` itself or it is hidden: a window opened over one that the desktop is still
// placing stays over it.
void KeepCentredOver(QWidget* window, QWidget* over);

// Runs `then` once `window` is on the screen, placed by the desktop: at once when it is already,
// or when it is not shown at all. Nothing runs once `context` is gone.
void WhenOnScreen(QWidget* window, QObject* context, std::function<void()> then);

}  // namespace platform
