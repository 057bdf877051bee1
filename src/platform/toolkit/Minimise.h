// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Whether the desktop tells the program about its windows' minimising and lets it undo one.
// A Wayland compositor does neither: it may minimise a window when asked, never says whether
// it did, and offers no way back but its own task bar.
bool MinimiseIsUndoable();

// Brings `window` back after the program asked to minimise it, and gives it the keyboard.
// Where a minimise cannot be undone, the window is shown anew: a window mapped again comes
// up as a normal one.
void ShowAgain(QWidget* window);

}  // namespace platform
