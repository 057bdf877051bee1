// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/TextFunctions.h"

#include "utf8/Utf8.h"

namespace {

// Whether walking the characters of `text` from the boundary `from` reaches byte `end` exactly.
bool EndsOnBoundary(std::string_view text, std::size_t from, std::size_t end) {
    while (from < end) {
        from += Utf8CharSize(text, from);
    }
    return from == end;
}

}  // namespace

std::size_t TextLength(std::string_view text) {
    return Utf8Length(text);
}

std::ptrdiff_t TextFind(std::string_view text, std::string_view part, std::size_t start) {
    if (part.empty()) {
        return -1;
    }
    const Utf8Prefix skipped = Utf8PrefixOf(text, start);
    if (skipped.characters < start) {
        return -1;
    }
    std::size_t at = skipped.bytes;
    std::size_t position = start;
    while (at < text.size()) {
        // Jump straight to the next byte match, then count the characters passed over.
        const std::size_t match = text.find(part, at);
        if (match == std::string_view::npos) {
            return -1;
        }
        while (at < match) {
            at += Utf8CharSize(text, at);
            ++position;
        }
        if (at == match && EndsOnBoundary(text, at, at + part.size())) {
            return static_cast<std::ptrdiff_t>(position);
        }
        // The match lay inside a character or ended inside one: go on from the next character.
        if (at == match) {
            at += Utf8CharSize(text, at);
            ++position;
        }
    }
    return -1;
}
