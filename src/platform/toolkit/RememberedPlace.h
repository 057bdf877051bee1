// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QByteArray;
class QWidget;

namespace platform {

// Whether this desktop tells the program where its windows are. A Wayland compositor places
// the windows itself and never says where: the places such a run would keep are made up, and
// would put every window at the top-left corner of the next run on X11.
bool WindowPlacesKnown();

// Gives `window`, not yet shown, the place and size kept with QWidget::saveGeometry, brought
// onto the screens there are now: never larger than the screen it is on, never beyond it.
// The kept bytes come from a file anyone could have edited. False when they cannot be read.
bool RestoreRememberedPlace(QWidget* window, const QByteArray& geometry);

}  // namespace platform
