// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Numbers.h"

#include "wol/Text.h"

namespace wol {

// Turns text into unsigned numbers within the limits of a NumberKind, and words the messages for
// text that is refused. ReadPort narrows what ReadNumber accepts, and NotANumber puts the text of
// NumberRange into a full message.
std::optional<unsigned> ReadNumber(std::string_view text, const NumberKind& kind) {
    unsigned long number = 0;
    if (!ParseUnsigned(text, kind.max, number) || number < kind.min) {
        return std::nullopt;
    }
    return static_cast<unsigned>(number);
}

std::optional<std::uint16_t> ReadPort(std::string_view text) {
    const std::optional<unsigned> port = ReadNumber(text, kPortNumber);
    if (!port) {
        return std::nullopt;
    }
    // The cast loses nothing as long as kPortNumber.max is at most 65535.
    return static_cast<std::uint16_t>(*port);
}

std::string NumberRange(const NumberKind& kind, std::string_view noun) {
    std::string range = "a " + std::string(noun);
    if (!kind.unit.empty()) {
        range += " of " + std::string(kind.unit);
    }
    range += " from " + std::to_string(kind.min);
    // The meaning of zero is told only when zero is in range: with "off" it reads "from 0 (off) to
    // 10".
    if (!kind.zeroMeans.empty() && kind.min == 0) {
        range += " (" + std::string(kind.zeroMeans) + ")";
    }
    return range + " to " + std::to_string(kind.max);
}

std::string NotANumber(std::string_view lead, const NumberKind& kind, std::string_view text) {
    return std::string(lead) + " " + NumberRange(kind) + ", not " + Quote(text);
}

}  // namespace wol
