// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting children through a screen reader. Qt's AT-SPI bridge of this Qt
// offers no Selection interface, so the layer answers it on the bridge's own
// bus for every object that is an AccessibleSelection, and leaves the rest
// to Qt.
#pragma once

class QAccessibleInterface;

namespace platform {

// What a screen reader may select among an accessible object's children,
// which it counts from 0 as the object does.
class AccessibleSelection {
  public:
    virtual ~AccessibleSelection() = default;
    virtual int selectedCount() const = 0;
    // The nth selected child, counted among the selected ones; null if none.
    virtual QAccessibleInterface* selectedChild(int n) const = 0;
    virtual bool isChildSelected(int child) const = 0;
    virtual bool selectChild(int child) = 0;
    virtual bool deselectChild(int child) = 0;
    virtual bool selectAll() = 0;
    virtual bool clearSelection() = 0;
};

// Offers the Selection interface whenever Qt's bridge turns on. Called once
// the application exists, before its event loop runs.
void OfferAccessibleSelection();

}  // namespace platform
