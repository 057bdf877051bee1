// SPDX-License-Identifier: GPL-3.0-or-later
// The whole input is a MAC address text as typed. Checks: the text is accepted exactly when it
// is one of the documented forms (written out here apart from the parser); the octet texts the
// device dialog fills its fields from are the text's own, one or two hex digits each (never a
// ":"), and their values are the parsed bytes; an accepted MAC formats to the canonical form,
// which parses back to the same bytes; a SecureOn password in MAC form gives the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mac/Mac.h"
#include "support/FuzzCheck.h"
#include "wol/Password.h"

namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool AllHex(std::string_view text) {
    for (const char c : text) {
        if (!IsHex(c)) {
            return false;
        }
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The groups between `separator`s, each `sizes` hex digits long (any of them).
bool Groups(std::string_view text, char separator, std::size_t groups, std::size_t minSize,
            std::size_t maxSize) {
    std::size_t found = 0;
    for (;;) {
        const std::size_t end = text.find(separator);
        const std::string_view group = text.substr(0, end);
        if (group.size() < minSize || group.size() > maxSize || !AllHex(group)) {
            return false;
        }
        ++found;
        if (end == std::string_view::npos) {
            return found == groups;
        }
        text.remove_prefix(end + 1);
    }
}

bool IsMacForm(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return (text.size() == 12 && AllHex(text)) || Groups(text, '.', 3, 4, 4) ||
           Groups(text, ':', 6, 1, 2) || Groups(text, '-', 6, 1, 2);
}

unsigned HexValue(std::string_view digits) {
    unsigned value = 0;
    for (const char c : digits) {
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::array<std::string, 6>> octets = mac::SplitMacOctets(text);
    const std::optional<mac::MacAddress> mac = mac::ParseMac(text);
    FUZZ_CHECK(octets.has_value() == IsMacForm(text));
    FUZZ_CHECK(mac.has_value() == octets.has_value());

    const std::string_view trimmed = mac::TrimBlanks(text);
    FUZZ_CHECK(trimmed.empty() || (!IsBlank(trimmed.front()) && !IsBlank(trimmed.back())));
    FUZZ_CHECK(text.find(trimmed) != std::string_view::npos);
    if (!mac) {
        return 0;
    }

    std::size_t digits = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string& octet = (*octets)[i];
        FUZZ_CHECK(octet.size() == 1 || octet.size() == 2);
        FUZZ_CHECK(AllHex(octet));
        FUZZ_CHECK(trimmed.find(octet) != std::string_view::npos);
        FUZZ_CHECK(HexValue(octet) == mac->bytes[i]);
        digits += octet.size();
    }
    // The octets are all of the text's hex digits, in order.
    std::string hexOfText;
    for (const char c : trimmed) {
        if (IsHex(c)) {
            hexOfText += c;
        }
    }
    std::string hexOfOctets;
    for (const std::string& octet : *octets) {
        hexOfOctets += octet;
    }
    FUZZ_CHECK(digits == hexOfText.size() && hexOfOctets == hexOfText);

    // Formatted into a buffer of exactly its size: ASan sees a byte too many.
    const auto buffer = std::make_unique<char[]>(17);
    FUZZ_CHECK(mac::FormatMac(*mac, buffer.get()) == buffer.get() + 17);
    const std::string formatted = mac::FormatMac(*mac);
    FUZZ_CHECK(formatted == std::string_view(buffer.get(), 17));
    FUZZ_CHECK(mac::ParseMac(formatted) == mac);
    const auto canonical = mac::SplitMacOctets(formatted);
    FUZZ_CHECK(canonical);
    for (std::size_t i = 0; i < 6; ++i) {
        FUZZ_CHECK((*canonical)[i].size() == 2);
        FUZZ_CHECK(HexValue((*canonical)[i]) == mac->bytes[i]);
        FUZZ_CHECK(formatted.substr(3 * i, 2) == (*canonical)[i]);
    }

    const std::optional<wol::Password> password = wol::ParsePassword(text);
    FUZZ_CHECK(password && password->size == 6 && password->bytes == mac->bytes);
    return 0;
}
