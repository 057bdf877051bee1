#pragma once

#include <optional>
#include <string>
#include <string_view>

// The MAC text the wake command is given for an entry: everything from the second character
// after the first "|" (the one right after the bar is skipped whatever it is), at most 246
// characters.
//
// nullopt: nothing is to run, because the entry has no bar, or because the text begins with "-"
// and the command would take it for an option (no MAC address begins with "-"; a crafted list
// could otherwise pass e.g. "--ip=..." and send the packet elsewhere).
// An empty string: run the command without any argument.
std::optional<std::string> WakeArgumentFor(std::string_view entry);
