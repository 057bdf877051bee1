// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears of a list view as its rows and its selection change.
#pragma once

class QAbstractItemView;

namespace platform {

// Tells screen readers, once each change is over, which row of `view` has the focus: the
// selected one, else the current one. A change of the selection, of the current row, of the
// rows (removed, inserted, moved, dragged) or the view's taking the focus is told once the
// event that made it is handled, when every row number is final, and rows whose entry
// changed under them are told by name. Lives as long as the view; install it after the
// view's model.
void AnnounceListChanges(QAbstractItemView* view);

}  // namespace platform
