// SPDX-License-Identifier: GPL-3.0-or-later
#include "mac/Mac.h"

namespace mac {
namespace {

// Converts between typed MAC address text and six bytes. Parsing trims blanks, recognises the form
// by length and separators, and cuts the text into six octet views, which become either numbers or
// string copies. The common 17-character form is first tried without splitting, and falls back to
// the full parse if a digit check fails. Formatting always gives lowercase two-digit octets joined
// by colons, which the parser reads back to the same bytes.
constexpr bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked the character with IsHex or must discard the result. The tests rely
// on '9' < 'A' < 'a' in ASCII, so 'F' and 'f' both give 15.
constexpr std::uint8_t HexValue(char c) {
    if (c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'a') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    return static_cast<std::uint8_t>(c - 'A' + 10);
}

bool AllHex(std::string_view text) {
    for (char c : text) {
        if (!IsHex(c)) {
            return false;
        }
    }
    return true;
}

// Six groups of one or two hex digits separated by `separator`.
std::optional<std::array<std::string_view, 6>> SplitSeparated(std::string_view text,
                                                              char separator) {
    std::array<std::string_view, 6> octets;
    std::size_t start = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        // The sixth group takes all the remaining text, so an extra separator lands inside it and
        // is refused: in 1:2:3:4:5:6:7 it is "6:7", three characters long.
        std::size_t end = i < 5 ? text.find(separator, start) : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view octet = text.substr(start, end - start);
        if (octet.empty() || octet.size() > 2 || !AllHex(octet)) {
            return std::nullopt;
        }
        octets[i] = octet;
        start = end + 1;
    }
    return octets;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

namespace detail {

// The views point into the caller's text and are valid only as long as it is.
std::optional<std::array<std::string_view, 6>> SplitMacViews(std::string_view text) {
    text = TrimBlanks(text);
    // The shortest form is 1:2:3:4:5:6 with 11 characters, the longest has 17. The length is
    // tested after trimming, so outer blanks don't count.
    if (text.size() < 11 || text.size() > 17) {
        return std::nullopt;
    }
    // Length alone doesn't settle the form: 1:2:3:4:5:66 also has 12 characters and goes on to the
    // separator split.
    if (text.size() == 12 && AllHex(text)) {  // aabbccddeeff
        std::array<std::string_view, 6> octets;
        for (std::size_t i = 0; i < 6; ++i) {
            octets[i] = text.substr(2 * i, 2);
        }
        return octets;
    }
    if (text.size() == 14 && text[4] == '.' && text[9] == '.') {  // aabb.ccdd.eeff
        std::string_view groups[3] = {text.substr(0, 4), text.substr(5, 4), text.substr(10, 4)};
        std::array<std::string_view, 6> octets;
        for (std::size_t i = 0; i < 3; ++i) {
            if (!AllHex(groups[i])) {
                return std::nullopt;
            }
            octets[2 * i] = groups[i].substr(0, 2);
            octets[2 * i + 1] = groups[i].substr(2, 2);
        }
        return octets;
    }
    // The first separator found decides. In mixed text the colon wins, and a '-' left in a group
    // fails the hex check.
    for (char separator : {':', '-'}) {
        if (text.find(separator) != std::string_view::npos) {
            return SplitSeparated(text, separator);
        }
    }
    return std::nullopt;
}

}  // namespace detail

// Copies the octets as typed, so one-digit octets stay one digit and the result outlives the text.
std::optional<std::array<std::string, 6>> SplitMacOctets(std::string_view text) {
    auto views = detail::SplitMacViews(text);
    if (!views) {
        return std::nullopt;
    }
    std::array<std::string, 6> octets;
    for (std::size_t i = 0; i < 6; ++i) {
        octets[i] = std::string((*views)[i]);
    }
    return octets;
}

std::optional<MacAddress> ParseMac(std::string_view text) {
    // Fast path for the commonest form, aa:bb:cc:dd:ee:ff (or with '-'),
    // without splitting: long lists are mostly this. Anything else it sees,
    // such as a blank before a one-digit octet, is left to the full parse.
    if (text.size() == 17) {
        const char separator = text[2];
        if ((separator == ':' || separator == '-') && text[5] == separator &&
            text[8] == separator && text[11] == separator && text[14] == separator) {
            MacAddress mac;
            bool ok = true;
            for (std::size_t i = 0; i < 6; ++i) {
                const char high = text[3 * i];
                const char low = text[3 * i + 1];
                ok = ok && IsHex(high) && IsHex(low);
                // This runs even for characters that aren't hex; `ok` then keeps the bytes from
                // being returned.
                mac.bytes[i] = static_cast<std::uint8_t>(HexValue(high) * 16 + HexValue(low));
            }
            if (ok) {
                return mac;
            }
        }
    }
    auto views = detail::SplitMacViews(text);
    if (!views) {
        return std::nullopt;
    }
    MacAddress mac;
    for (std::size_t i = 0; i < 6; ++i) {
        std::uint8_t value = 0;
        // One or two digits both work: "5" gives 5, "1f" gives 1 * 16 + 15 = 31.
        for (char c : (*views)[i]) {
            value = static_cast<std::uint8_t>(value * 16 + HexValue(c));
        }
        mac.bytes[i] = value;
    }
    return mac;
}

// Writes exactly 17 characters with no terminating zero, and returns the position after the last
// one.
char* FormatMac(const MacAddress& mac, char* out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 6; ++i) {
        if (i) {
            *out++ = ':';
        }
        *out++ = kDigits[mac.bytes[i] >> 4];
        *out++ = kDigits[mac.bytes[i] & 15];
    }
    return out;
}

std::string FormatMac(const MacAddress& mac) {
    char buffer[17];
    FormatMac(mac, buffer);
    return std::string(buffer, sizeof buffer);
}

}  // namespace mac
