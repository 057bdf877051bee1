// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"
#include "ui/Objects.h"

namespace platform {
class Catalog;
}

// What tells the Add and the Edit window apart: their texts, window id, the
// prefix of their object names ("Add", "Edit") and the page of the help file
// that F1 opens.
struct DeviceWindowKind {
    TextId title;
    TextId okLabel;
    TextId okHelp;
    const char* windowId;
    const char* namePrefix;
    const char* helpNode;
};

inline constexpr DeviceWindowKind kAddWindowKind{
    texts::kAddDeviceTitle, texts::kAddOk, texts::kAddOkHelp, "AWIN", "Add", "Adding"};
inline constexpr DeviceWindowKind kEditWindowKind{
    texts::kEditDeviceTitle, texts::kEditOk, texts::kEditOkHelp, "EWIN", "Edit", "Editing"};

// Builds one device window: the name row, the address row with six MAC
// fields, and the OK and cancel buttons. The window is null when any of its
// objects could not be made.
DeviceWindowObjects BuildDeviceWindow(const DeviceWindowKind& kind,
                                      const platform::Catalog* catalog);

// A whole MAC address pasted into one MAC field is spread over all six.
void SpreadPastedMacAddresses(const DeviceWindowObjects& dialog);
