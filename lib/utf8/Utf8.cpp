// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8/Utf8.h"

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// A malformed or cut-off sequence gives 1 rather than an error, so a caller that adds the result
// to its offset always advances and never steps past the end.
std::size_t Utf8CharSize(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    // The range allowed for the second byte is what rules out overlong forms, surrogates and
    // code points above U+10FFFF.
    std::size_t size = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        // With E0 80 80 the second byte 0x80 is below 0xA0, so the result is 1; ED A0 80, a
        // surrogate, fails likewise because 0xA0 is above 0x9F.
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 1;
    }
    // This must come before the later bytes are read; with `at` inside the text the subtraction
    // cannot wrap.
    if (text.size() - at < size) {
        return 1;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        return 1;
    }
    for (std::size_t i = 2; i < size; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 1;
        }
    }
    return size;
}

Utf8Prefix Utf8PrefixOf(std::string_view text, std::size_t maxCharacters) {
    std::size_t bytes = 0;
    std::size_t characters = 0;
    while (characters < maxCharacters && bytes < text.size()) {
        bytes += Utf8CharSize(text, bytes);
        ++characters;
    }
    return {bytes, characters};
}

std::size_t Utf8Length(std::string_view text) {
    // A character takes at least one byte, so a limit of text.size() characters never stops the
    // count early.
    return Utf8PrefixOf(text, text.size()).characters;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = Utf8CharSize(text, at);
        // Size 1 stands for both ASCII and a stray byte; the high bit tells them apart.
        if (size == 1 && static_cast<unsigned char>(text[at]) >= 0x80) {
            return false;
        }
        at += size;
    }
    return true;
}
