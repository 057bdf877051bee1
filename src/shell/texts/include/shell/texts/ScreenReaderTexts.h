// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/texts/CatText.h"
#include "shell/texts/FillIn.h"

// The names that screen readers read for objects that show no text of their own: the device
// list, and the six MAC fields behind the one "Address" label. "%1" and "%2" stand for the
// texts filled in with FillIn.
namespace screen_reader_texts {
inline constexpr TextId kDeviceList{92, "Devices"};
inline constexpr TextId kMacPart{93, "MAC address, part %1 of %2"};

inline constexpr TextId kAll[] = {kDeviceList, kMacPart};
}  // namespace screen_reader_texts
