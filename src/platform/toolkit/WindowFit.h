// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QBoxLayout;
class QWidget;

namespace platform {

// How a top-level window keeps its size right as its font and title change.
enum class WindowSizing {
    // The user sizes it; a new font scales it, never below what its content needs.
    Free,
    // Always exactly as large as its content: dialogs and notes.
    ToContent,
};

// Keeps `window`, laid out by `layout`, wide enough for its whole title in the
// title bar, and sized as `sizing` says whenever the font or the title change.
void FitWindow(QWidget* window, QBoxLayout* layout, WindowSizing sizing);

// The width a title bar needs to show the window's whole title, its icon and its buttons.
int TitleBarWidth(const QWidget* window);

// The flags of a dialog window: a title and a close button, never a
// maximise button.
Qt::WindowFlags DialogWindowFlags();

// Moves a window that is about to be shown so that it is centred over `over`,
// inside the screen that shows `over`.
void CentreOver(QWidget* window, const QWidget* over);

}  // namespace platform
