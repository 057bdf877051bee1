// SPDX-License-Identifier: GPL-3.0-or-later
// What the name of a device entry may hold. The name ends at the entry's first "|" and the MAC
// address's parts are joined by ":", so the device windows refuse both in a name, and their name
// field takes at most kEntryNameLength characters (see utf8/Utf8.h). Whatever builds a name for
// an entry elsewhere (the wake command's list of neighbours) follows the same rule.
#pragma once

#include <cstddef>
#include <string_view>

// The characters a name may not hold.
inline constexpr std::string_view kEntryNameRefused = "|:";

// The most characters a name holds.
inline constexpr std::size_t kEntryNameLength = 79;
