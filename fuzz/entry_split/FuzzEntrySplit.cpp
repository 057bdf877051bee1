// SPDX-License-Identifier: GPL-3.0-or-later
// The whole input is one list entry. Checks what the Edit window and the wake action take from
// it: the name is the text before the first "|", at most 256 characters; each of the six MAC
// fields is the two characters (or fewer, at the end) at its fixed position after the bar; the
// wake argument is the text from the second character after the bar (from right after it, blanks
// trimmed, when no blank follows the bar), at most 246 characters, never beginning with "-". The
// entry is read in place, so ASan sees any read past its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devices/DeviceEntry.h"
#include "support/FuzzCheck.h"

using fuzz::CharacterCount;
using fuzz::Characters;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    const std::size_t barByte = entry.find('|');

    const std::optional<EditFields> fields = SplitEntryForEdit(entry);
    const std::optional<std::string> wake = WakeArgumentFor(entry);
    if (barByte == std::string_view::npos) {
        FUZZ_CHECK(!fields);
        FUZZ_CHECK(!wake);
        return 0;
    }
    // A "|" byte is always a character of its own, so the first one is the first bar.
    const std::size_t bar = CharacterCount(entry.substr(0, barByte));

    FUZZ_CHECK(fields);
    FUZZ_CHECK(fields->name == Characters(entry, 0, bar < 256 ? bar : 256));
    FUZZ_CHECK(CharacterCount(fields->name) <= 256);
    for (std::size_t i = 0; i < fields->mac.size(); ++i) {
        const std::string& field = fields->mac[i];
        FUZZ_CHECK(CharacterCount(field) <= 2);
        FUZZ_CHECK(field == Characters(entry, bar + 2 + 3 * i, 2));
    }

    std::string_view after;
    if (barByte + 1 == entry.size() || entry[barByte + 1] == ' ') {
        after = Characters(entry, bar + 2, 246);
    } else {
        std::string_view rest = entry.substr(barByte + 1);
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        rest = rest.substr(0, rest.find_last_not_of(" \t") + 1);
        after = Characters(rest, 0, 246);
    }
    if (after.starts_with('-')) {
        FUZZ_CHECK(!wake);
    } else {
        FUZZ_CHECK(wake);
        FUZZ_CHECK(*wake == after);
        FUZZ_CHECK(CharacterCount(*wake) <= 246);
    }
    return 0;
}
