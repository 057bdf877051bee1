// SPDX-License-Identifier: GPL-3.0-or-later
// Drives a BoundedText of a random capacity through random copies, partial copies (also of its
// own text), formats and truncations, and splits random entries for display. After every step:
// the text is exactly what the operation documents, cut to the capacity at a character boundary,
// never longer than the capacity, and followed by a zero byte; the display split leaves the entry
// alone and its columns put together are the (cut) entry. TextFind and TextLength are checked on
// random texts too. Characters are counted here apart from the program (support/FuzzCheck.h).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/BoundedText.h"
#include "devices/DeviceEntry.h"
#include "devices/ListDisplay.h"
#include "devices/TextFunctions.h"
#include "support/FuzzCheck.h"

namespace {

using fuzz::CharacterCount;
using fuzz::Characters;

constexpr std::size_t kMaxCapacity = 300;

// `length` < 0: everything.
std::size_t Count(std::ptrdiff_t length) {
    return length < 0 ? std::string_view::npos : static_cast<std::size_t>(length);
}

// The documented result of a format before the cut.
std::string Formatted(std::string_view pattern, const std::array<std::string, 3>& arguments,
                      std::size_t argumentCount) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
        } else if (pattern[i + 1] == 's') {
            if (next < argumentCount) {
                out += arguments[next++];
            }
            ++i;
        } else if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += '%';
        }
    }
    return out;
}

void CheckHolds(const BoundedText& text, std::string_view expected) {
    const std::string_view kept = Characters(expected, 0, text.capacity());
    FUZZ_CHECK(text.view() == kept);
    FUZZ_CHECK(text.size() == kept.size());
    FUZZ_CHECK(text.length() == CharacterCount(kept));
    FUZZ_CHECK(text.length() <= text.capacity());
    FUZZ_CHECK(text.c_str() == text.view().data());
    FUZZ_CHECK(text.c_str()[text.size()] == '\0');
    FUZZ_CHECK(text.empty() == kept.empty());
}

// TextFind against the character reading: the first position at or after `start` where `part`
// begins and ends on character boundaries.
void CheckFind(std::string_view text, std::string_view part, std::size_t start) {
    const std::vector<std::size_t> starts = fuzz::CharacterStarts(text);
    std::ptrdiff_t expected = -1;
    for (std::size_t p = start; !part.empty() && p + 1 < starts.size() && expected < 0; ++p) {
        const std::size_t end = starts[p] + part.size();
        if (text.substr(starts[p]).starts_with(part) &&
            std::binary_search(starts.begin(), starts.end(), end)) {
            expected = static_cast<std::ptrdiff_t>(p);
        }
    }
    FUZZ_CHECK(TextFind(text, part, start) == expected);
    FUZZ_CHECK(TextLength(text) == starts.size() - 1);
}

void CheckDisplay(BoundedText& buffer, std::string_view entry) {
    const std::string before(entry);
    DisplayColumns columns;
    DisplayEntryColumns(buffer, entry, columns);
    FUZZ_CHECK(entry == before);

    const std::string_view copy = Characters(entry, 0, buffer.capacity());
    const std::size_t separator = copy.find("| ");
    if (separator == std::string_view::npos) {
        FUZZ_CHECK(columns.name == copy);
        FUZZ_CHECK(columns.mac == " ");
    } else {
        FUZZ_CHECK(columns.name == copy.substr(0, separator));
        FUZZ_CHECK(columns.mac == copy.substr(separator + 2));
        FUZZ_CHECK(CharacterCount(columns.name) + 2 + CharacterCount(columns.mac) <=
                   buffer.capacity());
    }
    FUZZ_CHECK(CharacterCount(columns.name) <= buffer.capacity());
    FUZZ_CHECK(columns.name.data()[columns.name.size()] == '\0');
    FUZZ_CHECK(columns.mac.data()[columns.mac.size()] == '\0');
    // The name column is what the buffer holds now.
    CheckHolds(buffer, columns.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    BoundedText text(input.ConsumeIntegralInRange<std::size_t>(0, kMaxCapacity));
    DisplayBuffer display;
    std::string expected;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 7)) {
            case 0: {
                const std::string source = input.ConsumeRandomLengthString(1200);
                const auto length = input.ConsumeIntegralInRange<std::ptrdiff_t>(-2, 320);
                text.copy(source, length);
                expected = Characters(source, 0, Count(length));
                break;
            }
            case 1: {
                const std::string source = input.ConsumeRandomLengthString(1200);
                const auto start = input.ConsumeIntegralInRange<std::size_t>(0, 400);
                const auto length = input.ConsumeIntegralInRange<std::ptrdiff_t>(-2, 320);
                text.copyPart(source, start, length);
                expected = Characters(source, start, Count(length));
                break;
            }
            case 2: {  // its own text, which the copy overwrites as it goes
                const auto start = input.ConsumeIntegralInRange<std::size_t>(0, 40);
                const auto length = input.ConsumeIntegralInRange<std::ptrdiff_t>(-2, 320);
                expected = Characters(std::string(text.view()), start, Count(length));
                text.copyPart(text.view(), start, length);
                break;
            }
            case 3: {
                const std::string pattern = input.ConsumeRandomLengthString(400);
                const auto count = input.ConsumeIntegralInRange<std::size_t>(0, 3);
                std::array<std::string, 3> arguments;
                for (std::size_t i = 0; i < count; ++i) {
                    arguments[i] = input.ConsumeRandomLengthString(700);
                }
                const std::array<std::string_view, 3> views{arguments[0], arguments[1],
                                                            arguments[2]};
                text.formatArguments(pattern, std::span(views.data(), count));
                expected = Formatted(pattern, arguments, count);
                break;
            }
            case 4: {
                const auto position = input.ConsumeIntegralInRange<std::size_t>(0, 320);
                expected = Characters(std::string(text.view()), 0, position);
                text.truncate(position);
                break;
            }
            case 5:
                CheckDisplay(display, input.ConsumeRandomLengthString(1200));
                continue;
            case 6:
                // A buffer of any capacity splits the same way.
                CheckDisplay(text, input.ConsumeRandomLengthString(1200));
                expected = text.view();
                break;
            case 7: {
                const std::string part = input.ConsumeRandomLengthString(8);
                const auto start = input.ConsumeIntegralInRange<std::size_t>(0, 40);
                CheckFind(input.ConsumeRandomLengthString(600), part, start);
                continue;
            }
        }
        CheckHolds(text, expected);
    }
    return 0;
}
