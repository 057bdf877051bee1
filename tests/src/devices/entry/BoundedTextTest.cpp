// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/BoundedText.h"

#include "TextRepeat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "devices/TextFunctions.h"

namespace {

using namespace std::string_literals;

// What every write must leave behind: the text, its length in characters, a zero after it.
void ExpectHolds(const BoundedText& text, std::string_view bytes, std::size_t characters) {
    // The view carries an explicit byte count, so a zero byte inside the text does not end the
    // comparison early.
    EXPECT_EQ(text.view(), bytes);
    EXPECT_EQ(text.size(), bytes.size());
    // size() counts bytes and length() counts characters, so the two differ once a character takes
    // several bytes: "äö" has size 4 and length 2.
    EXPECT_EQ(text.length(), characters);
    EXPECT_EQ(text.c_str()[text.size()], '\0');
    // Both sides are char pointers, so this compares addresses, not contents: c_str() and view()
    // must give the same buffer rather than two copies.
    EXPECT_EQ(text.c_str(), text.view().data());
}

struct CopyCase {
    const char* label;
    // Counted in characters, not bytes: "äöü" into a capacity of 2 leaves "äö", which is four
    // bytes.
    std::size_t capacity;
    std::string source;
    // A character position in the source. With "äöü", start 1 and length 1 give "ö", although that
    // letter begins at byte 2.
    std::size_t start;
    // Signed because -1 stands for the rest of the source; 0 is a real length and gives an empty
    // text. A length past the end of the source takes what is there.
    std::ptrdiff_t length;
    std::string expected;
    std::size_t expectedLength;
    // GoogleTest finds this through argument-dependent lookup and prints the label for a failing
    // row instead of its own rendering of the struct.
    friend void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.label; }
};

class BoundedTextCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(BoundedTextCopy, KeepsWholeCharactersUpToCapacity) {
    const CopyCase& c = GetParam();
    BoundedText text(c.capacity);
    // Fills the text first, so that a write which leaves old characters behind, or sets no new
    // end, fails the checks below. The rows that expect an empty text depend on this most.
    text.copy("left over from before");
    text.copyPart(c.source, c.start, c.length);
    ExpectHolds(text, c.expected, c.expectedLength);
    // copy() takes no start, so only rows that begin at 0 can go through it as well. They must
    // give the same result as copyPart().
    if (c.start == 0) {
        BoundedText copied(c.capacity);
        copied.copy(c.source, c.length);
        ExpectHolds(copied, c.expected, c.expectedLength);
    }
}

const std::string kFourByte = "\xF0\x9F\x98\x80";  // U+1F600

// A byte that belongs to no valid UTF-8 sequence counts as one character of its own and is kept.
// So the surrogate ED A0 80 has length 3 and F4 90 80 80 has length 4, while F4 8F BF BF, the
// highest code point, has length 1. The s suffix in the row with the zero byte is needed: a plain
// literal would end at that zero when turned into a string.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedTextCopy,
    testing::Values(
        CopyCase{"Fits", 10, "abc", 0, -1, "abc", 3},
        CopyCase{"CutAtCapacity", 3, "abcdef", 0, -1, "abc", 3},
        CopyCase{"LengthLimits", 10, "abcdef", 0, 2, "ab", 2},
        CopyCase{"LengthZero", 10, "abcdef", 0, 0, "", 0},
        CopyCase{"LengthBeyondSource", 10, "ab", 0, 5, "ab", 2},
        CopyCase{"CapacityZero", 0, "abc", 0, -1, "", 0},
        CopyCase{"EmptySource", 4, "", 0, -1, "", 0},
        CopyCase{"TwoByteCut", 2, "äöü", 0, -1, "äö", 2},
        CopyCase{"FourByteCut", 2, kFourByte + kFourByte + kFourByte, 0, -1, kFourByte + kFourByte,
                 2},
        CopyCase{"FullCapacityOfFourByte", 3, Repeat(kFourByte, 3), 0, -1, Repeat(kFourByte, 3), 3},
        CopyCase{"InvalidBytesOneEach", 3, "\xFF\xFE\xFDX", 0, -1, "\xFF\xFE\xFD", 3},
        CopyCase{"IncompleteSequence", 2, "\xE2\x82x", 0, -1, "\xE2\x82", 2},
        CopyCase{"Overlong", 5, "\xC0\xAFz", 0, -1, "\xC0\xAFz", 3},
        CopyCase{"Surrogate", 5, "\xED\xA0\x80", 0, -1, "\xED\xA0\x80", 3},
        CopyCase{"AboveUnicode", 5, "\xF4\x90\x80\x80", 0, -1, "\xF4\x90\x80\x80", 4},
        CopyCase{"HighestCodePoint", 5, "\xF4\x8F\xBF\xBF", 0, -1, "\xF4\x8F\xBF\xBF", 1},
        CopyCase{"ZeroBytesKept", 5, "a\0b"s, 0, -1, "a\0b"s, 3},
        CopyCase{"PartWithLength", 10, "abcdef", 2, 3, "cde", 3},
        CopyCase{"PartToTheEnd", 10, "abcdef", 2, -1, "cdef", 4},
        CopyCase{"PartCutAtCapacity", 2, "abcdef", 1, -1, "bc", 2},
        CopyCase{"PartLastCharacter", 10, "abcdef", 5, -1, "f", 1},
        CopyCase{"PartStartAtEnd", 10, "abcdef", 6, -1, "", 0},
        CopyCase{"PartStartBeyondEnd", 10, "abc", 7, 2, "", 0},
        CopyCase{"PartPositionsInCharacters", 10, "äöü", 1, 1, "ö", 1},
        CopyCase{"PartAfterInvalidByte", 10, "\xFFö", 1, -1, "ö", 1}),
    [](const auto& info) { return std::string(info.param.label); });

struct FormatCase {
    const char* label;
    std::size_t capacity;
    std::string pattern;
    // Both arguments are passed in every row, also where the pattern uses fewer, so surplus
    // arguments have to be ignored.
    std::string first;
    std::string second;
    std::string expected;
    std::size_t expectedLength;
    friend void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.label; }
};

class BoundedTextFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(BoundedTextFormat, InsertsTextsAndCuts) {
    const FormatCase& c = GetParam();
    BoundedText text(c.capacity);
    text.format(c.pattern, c.first, c.second);
    ExpectHolds(text, c.expected, c.expectedLength);
}

// Only %s and %% have a meaning; "%d%x" comes out unchanged and a third %s without an argument
// adds nothing. In the first row "Office", "| " and "00:1a" make 6 + 2 + 5 = 13 characters. The
// row with C3 followed by A9 shows that characters are counted across the joins: the two bytes
// from different arguments form one "é", which fills the capacity of 1, and the "z" is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedTextFormat,
    testing::Values(FormatCase{"Entry", 64, "%s| %s", "Office", "00:1a", "Office| 00:1a", 13},
                    FormatCase{"PercentPercent", 10, "100%%", "", "", "100%", 4},
                    FormatCase{"OtherDirectiveCopied", 10, "%d%x", "a", "b", "%d%x", 4},
                    FormatCase{"TrailingPercent", 10, "a%", "", "", "a%", 2},
                    FormatCase{"MissingArgument", 10, "%s-%s-%s", "a", "b", "a-b-", 4},
                    FormatCase{"CutAcrossArguments", 5, "%s%s", "abc", "def", "abcde", 5},
                    FormatCase{"CutInPattern", 4, "ab%scd", "XY", "", "abXY", 4},
                    FormatCase{"CutNeverSplitsCharacter", 3, "%s%s", "aä", "öü", "aäö", 3},
                    FormatCase{"PiecesFormOneCharacter", 1, "%s%s", "\xC3", "\xA9z", "é", 1},
                    FormatCase{"ZeroBytesInArguments", 10, "[%s]", "a\0b"s, "", "[a\0b]"s, 5}),
    [](const auto& info) { return std::string(info.param.label); });

struct TruncateCase {
    const char* label;
    std::string text;
    // A character position, so 2 in "äöü" cuts after four bytes. A position at or past the end
    // leaves the text as it is.
    std::size_t position;
    std::string expected;
    friend void PrintTo(const TruncateCase& c, std::ostream* out) { *out << c.label; }
};

class BoundedTextTruncate : public testing::TestWithParam<TruncateCase> {};

TEST_P(BoundedTextTruncate, EndsTextAtCharacterPosition) {
    const TruncateCase& c = GetParam();
    // Larger than the longest text in the rows, so only truncate() shortens anything here.
    BoundedText text(16);
    text.copy(c.text);
    text.truncate(c.position);
    ExpectHolds(text, c.expected, TextLength(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedTextTruncate,
                         testing::Values(TruncateCase{"Middle", "abcdef", 2, "ab"},
                                         TruncateCase{"Start", "abc", 0, ""},
                                         TruncateCase{"AtLength", "abc", 3, "abc"},
                                         TruncateCase{"BeyondLength", "abc", 9, "abc"},
                                         TruncateCase{"MultiByte", "äöü", 2, "äö"},
                                         TruncateCase{"InvalidBytes", "\xFF\xFE\xFD", 1, "\xFF"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BoundedText, CopiesFromItsOwnText) {
    BoundedText text(8);
    text.copy("abcdef");
    // The source is a view into the buffer being written. The bytes at 2 to 4 move to 0 to 2,
    // which overlap at 2, so clearing or ending the text before the move would destroy what is
    // still to be read.
    text.copyPart(text.view(), 2, 3);
    ExpectHolds(text, "cde", 3);
}

struct LengthCase {
    std::string text;
    std::size_t length;
};

TEST(TextLength, CountsCharacters) {
    const LengthCase cases[] = {{"", 0},        {"abc", 3},      {"äöü", 3},
                                {kFourByte, 1}, {"\xFF\xFE", 2}, {"a\0b"s, 3}};
    for (const LengthCase& c : cases) {
        // These rows have no label, so the text itself is printed to tell which one failed.
        EXPECT_EQ(TextLength(c.text), c.length) << c.text;
    }
}

struct FindCase {
    const char* label;
    std::string text;
    std::string part;
    std::size_t start;
    // A character position, or -1 when nothing is found, hence signed. In "äö| x" the separator is
    // at 2, although its byte offset is 4.
    std::ptrdiff_t expected;
    friend void PrintTo(const FindCase& c, std::ostream* out) { *out << c.label; }
};

class TextFindCases : public testing::TestWithParam<FindCase> {};

TEST_P(TextFindCases, GivesCharacterPosition) {
    const FindCase& c = GetParam();
    EXPECT_EQ(TextFind(c.text, c.part, c.start), c.expected);
}

// A match has to begin and end on character borders. In "é" followed by a lone C3, the first C3
// byte is the front half of "é" and does not count; the search goes on and finds the lone one at
// position 1. The start position itself is included: looking for "|" from 3 in "a|b|c" gives 3.
INSTANTIATE_TEST_SUITE_P(Cases, TextFindCases,
                         testing::Values(FindCase{"Separator", "Office| 00", "| ", 0, 6},
                                         FindCase{"AtStart", "| x", "| ", 0, 0},
                                         FindCase{"AtStartPosition", "a|b|c", "|", 3, 3},
                                         FindCase{"AfterStartPosition", "a|b|c", "|", 2, 3},
                                         FindCase{"NoneAfterStart", "a|b|c", "|", 4, -1},
                                         FindCase{"Missing", "abc", "|", 0, -1},
                                         FindCase{"EmptyPartNeverFound", "abc", "", 0, -1},
                                         FindCase{"StartBeyondText", "abc", "c", 9, -1},
                                         FindCase{"PartLongerThanText", "ab", "abc", 0, -1},
                                         FindCase{"PositionAfterMultiByte", "äö| x", "| ", 0, 2},
                                         FindCase{"PositionAfterInvalidByte", "\xFF| x", "| ", 0,
                                                  1},
                                         FindCase{"NotInsideCharacter", "é", "\xA9", 0, -1},
                                         FindCase{"NotEndingInsideCharacter", "é", "\xC3", 0, -1},
                                         FindCase{"LaterWholeMatch", "é\xC3", "\xC3", 0, 1},
                                         FindCase{"AfterZeroByte", "a\0|"s, "|", 0, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
