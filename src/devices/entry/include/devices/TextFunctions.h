// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

// Character-based helpers on byte strings; positions and lengths count characters (see utf8/Utf8.h).

// Number of characters in `text`.
std::size_t TextLength(std::string_view text);

// Character position, counted from the first character of `text`, of the first occurrence of
// `part` that starts at or after character position `start`; -1 when there is none. An empty
// part is never found. A match must start and end on character boundaries of `text`, so the
// last byte of a multi-byte character never matches a lone byte.
std::ptrdiff_t TextFind(std::string_view text, std::string_view part, std::size_t start = 0);
