// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace platform {

// Return and Enter on a focused push button press it, as Space does, in every window of the
// application. Qt gives those keys only to a default or auto-default button, and the program's
// buttons are neither, so that Return in a text field never presses one.
void PressFocusedButtonsWithReturn(QApplication& application);

}  // namespace platform
