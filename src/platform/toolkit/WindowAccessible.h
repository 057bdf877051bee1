// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers see of the layer's own top-level windows: a frame for
// the application's main window, a dialog for every other window.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace platform {

enum class WindowRole { Frame, Dialog };

// Sets the role of a top-level window. A window without one is a dialog
// when the desktop treats it as one, and a frame otherwise.
void SetWindowRole(QWidget* window, WindowRole role);

// An accessibility factory for the layer's top-level windows, for
// QAccessible::installFactory.
QAccessibleInterface* WindowAccessibleFactory(const QString& className, QObject* object);

}  // namespace platform
