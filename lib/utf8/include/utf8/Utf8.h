// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

// Characters of a byte string: one code point of strict UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), or a single byte that is not part of such a sequence.

// Byte count (1 to 4) of the character that starts at byte offset `at`; `at` < text.size().
std::size_t Utf8CharSize(std::string_view text, std::size_t at);

// A leading part of a text measured both ways.
struct Utf8Prefix {
    std::size_t bytes;
    std::size_t characters;
};

// The longest leading part of `text` holding at most `maxCharacters` characters.
Utf8Prefix Utf8PrefixOf(std::string_view text, std::size_t maxCharacters);

// Number of characters in `text`.
std::size_t Utf8Length(std::string_view text);

// Whether every byte of `text` belongs to a character of strict UTF-8.
bool IsUtf8(std::string_view text);
