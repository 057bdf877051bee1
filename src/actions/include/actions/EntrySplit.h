#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// What the Edit window shows of an entry: the name and the six two-character MAC fields.
struct EditFields {
    std::string name;
    std::array<std::string, 6> mac;
};

// Splits an entry at its first "|". The name is everything before the bar (at most 256
// characters); the MAC fields are read at fixed character positions after the bar (2, 5, 8, 11,
// 14 and 17), two characters each, so the ":" between them is passed over whatever it is and
// anything from position 19 on is ignored. A field that runs past the end of the entry is cut
// there; one that starts beyond it is empty. Without a bar there is nothing to edit: nullopt.
std::optional<EditFields> SplitEntryForEdit(std::string_view entry);
