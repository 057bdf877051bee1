// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a check that stops the run with a message, and a character
// reading of byte strings written apart from the program's own, so that the targets compare the
// program against something it does not share code with.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace fuzz {

// Stops the run when `condition` does not hold; libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// The byte offsets at which the characters of `text` begin, plus text.size() at the end. A
// character is one code point in strict UTF-8 (shortest form, no surrogate, at most U+10FFFF);
// any byte that does not begin such a sequence is a character of its own. Decodes the value and
// checks its range, where the program checks the second byte against a table.
inline std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    starts.reserve(text.size() + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        starts.push_back(at);
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t size = 1;
        char32_t value = 0;
        if ((lead & 0xE0) == 0xC0) {
            size = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            size = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            size = 4;
            value = lead & 0x07;
        }
        bool valid = size > 1 && at + size <= text.size();
        for (std::size_t i = 1; valid && i < size; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && value >= kSmallest[size] && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF);
        at += valid ? size : 1;
    }
    starts.push_back(text.size());
    return starts;
}

inline std::size_t CharacterCount(std::string_view text) {
    return CharacterStarts(text).size() - 1;
}

// Characters [first, first + count) of `text`, cut at its end; empty when `first` is beyond it.
inline std::string_view Characters(std::string_view text, std::size_t first, std::size_t count) {
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const std::size_t characters = starts.size() - 1;
    if (first >= characters) {
        return {};
    }
    const std::size_t last = count > characters - first ? characters : first + count;
    return text.substr(starts[first], starts[last] - starts[first]);
}

// Whether every byte of `text` is printable ASCII: nothing a terminal would act on.
inline bool PrintableAscii(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

}  // namespace fuzz
