// SPDX-License-Identifier: GPL-3.0-or-later
// Strict UTF-8, as the texts count their characters and the help reader tells UTF-8 from
// Latin-1: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut short.
#include "utf8/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The count is checked for broken texts too, so each row needs one even where utf8 is false.
struct Utf8Case {
    const char* label;
    std::string text;
    bool utf8;
    std::size_t characters;  // a byte outside UTF-8 counts as one
    // GoogleTest finds this by argument lookup and prints the label in its messages, not the raw
    // and partly invalid bytes.
    friend void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.label; }
};

class Utf8Cases : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Cases, TellsUtf8AndCountsCharacters) {
    EXPECT_EQ(IsUtf8(GetParam().text), GetParam().utf8);
    EXPECT_EQ(Utf8Length(GetParam().text), GetParam().characters);
}

// The rows sit on both sides of the limits: F4 8F BF BF is U+10FFFF, one character, while F4 90 80
// 80 would be U+110000 and counts as four stray bytes. After a bad byte the count picks up again:
// FF is one and C3 A9 is one, so "ValidAfterInvalid" gives 2. "CutShort" gives 3, the letter and
// two bytes of an unfinished sequence. The labels become part of the test names, so they must be
// unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Cases,
                         testing::Values(Utf8Case{"Empty", "", true, 0},
                                         Utf8Case{"Ascii", "Office", true, 6},
                                         Utf8Case{"TwoByte", "caf\xc3\xa9", true, 4},
                                         Utf8Case{"ThreeByte", "\xe2\x82\xac", true, 1},
                                         Utf8Case{"FourByte", "\xf0\x9f\x92\xa1", true, 1},
                                         Utf8Case{"Highest", "\xf4\x8f\xbf\xbf", true, 1},
                                         Utf8Case{"Latin1", "caf\xe9", false, 4},
                                         Utf8Case{"LoneContinuation", "\x80", false, 1},
                                         Utf8Case{"Overlong", "\xc0\xaf", false, 2},
                                         Utf8Case{"OverlongThreeByte", "\xe0\x80\xaf", false, 3},
                                         Utf8Case{"Surrogate", "\xed\xa0\x80", false, 3},
                                         Utf8Case{"AboveHighest", "\xf4\x90\x80\x80", false, 4},
                                         Utf8Case{"CutShort", "a\xe2\x82", false, 3},
                                         Utf8Case{"ValidAfterInvalid", "\xff\xc3\xa9", false, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
