// SPDX-License-Identifier: GPL-3.0-or-later
// MAC addresses as people type them: the one reader of MAC address texts, shared by the
// device windows and the wake command.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mac {

struct MacAddress {
    std::array<std::uint8_t, 6> bytes{};
    friend auto operator<=>(const MacAddress&, const MacAddress&) = default;
};

// The forms accepted, for messages.
inline constexpr std::string_view kMacForms =
    "aa:bb:cc:dd:ee:ff, aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or aabbccddeeff";

// Blanks (space, tab) and carriage returns around a text are ignored.
std::string_view TrimBlanks(std::string_view text);

// Splits a MAC address written in one of the accepted forms into its six octet
// texts exactly as typed (one or two hex digits each, letter case kept):
//   aa:bb:cc:dd:ee:ff   six groups of 1-2 hex digits separated by ':'
//   aa-bb-cc-dd-ee-ff   the same separated by '-'
//   aabb.ccdd.eeff      three groups of four hex digits separated by '.'
//   aabbccddeeff        twelve hex digits
// Surrounding blanks and carriage returns are ignored; anything else, and any
// other character inside, gives nullopt.
std::optional<std::array<std::string, 6>> SplitMacOctets(std::string_view text);

// The same forms as SplitMacOctets, as bytes.
std::optional<MacAddress> ParseMac(std::string_view text);

// "00:1a:2b:3c:4d:5e": lower case, colons, two digits per octet.
std::string FormatMac(const MacAddress& mac);
// The same into out[0..16]; returns a pointer past the last character.
char* FormatMac(const MacAddress& mac, char* out);

namespace detail {
// The six octet texts as views into `text`, or nullopt. SplitMacOctets and
// ParseMac are both built on it, so they accept exactly the same texts.
std::optional<std::array<std::string_view, 6>> SplitMacViews(std::string_view text);
}  // namespace detail

}  // namespace mac
