// SPDX-License-Identifier: GPL-3.0-or-later
// The same MAC address given more than once for the same destination is
// woken once: the repeats are taken out, the first of each kept in place.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "mac/Mac.h"

namespace wol {

// Removes every repeat of a MAC from `macs`, keeping the order of the first
// ones, and returns the MACs that were repeated, each once, in the order of
// their first repeat. Linear in time; the scratch table it needs lives only
// during the call.
std::vector<mac::MacAddress> RemoveRepeats(std::vector<mac::MacAddress>& macs);

// The same on a part of a list: the MACs kept are moved to its start and
// their number returned; the repeated ones are appended to `repeated`.
std::size_t RemoveRepeats(std::span<mac::MacAddress> macs, std::vector<mac::MacAddress>& repeated);

}  // namespace wol
