// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers see of a list view: a list whose items are its rows,
// each read as its two columns.
#pragma once

class QAbstractItemView;
class QAccessibleInterface;
class QObject;
class QString;

namespace platform {

// An accessibility factory for the list view, for QAccessible::installFactory.
QAccessibleInterface* ListAccessibleFactory(const QString& className, QObject* object);

// Tells screen readers that the rows of `view` from `first` on may show other entries now:
// each row a screen reader has asked for there is told by its new name.
void TellRowsRenamed(QAbstractItemView* view, int first);

}  // namespace platform
