// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Moves the focus of `window` to `widget`, as the program does when it picks a window's
// active object, and makes sure that a screen reader hears where it ended: once the event
// that moved it is handled, the widget that has the focus is told again where the toolkit
// said nothing (the focus was there already) or said too much (the focus moved several
// times in one go, as when a refused Add walks over every incomplete field).
void MoveFocusSpoken(QWidget* window, QWidget* widget);

}  // namespace platform
