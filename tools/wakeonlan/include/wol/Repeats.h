// The same MAC address given more than once for the same destination is
// woken once: the repeats are taken out, the first of each kept in place.
#pragma once

#include <vector>

#include "mac/Mac.h"

namespace wol {

// Removes every repeat of a MAC from `macs`, keeping the order of the first
// ones, and returns the MACs that were repeated, each once, in the order of
// their first repeat. Linear in time; the scratch table it needs lives only
// during the call.
std::vector<mac::MacAddress> RemoveRepeats(std::vector<mac::MacAddress>& macs);

}  // namespace wol
