// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The text with "%1", "%2", ... replaced by the values in turn.
inline std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With two values the bound is '3', so "%1" and "%2" are replaced while "%3" or a final
        // "%" is copied as it stands.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' &&
            text[i + 1] < char('1' + values.size())) {
            // Inserted values are not scanned again, so a "%1" inside a path survives.
            filled += *(values.begin() + (text[i + 1] - '1'));
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}
