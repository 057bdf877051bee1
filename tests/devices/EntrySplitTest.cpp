/*
 * Checks how SplitEntryForEdit turns a list entry into the name and six MAC fields of the edit
 * window. The name ends at the first bar and is cut to 256 characters. After the bar one character
 * is skipped, then each field takes two characters and the one between fields is passed over,
 * whatever it is. An entry without a bar gives no fields.
 */
#include "actions/EntrySplit.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

namespace {

using Mac = std::array<std::string, 6>;

struct SplitCase {
    const char* label;
    std::string entry;
    std::optional<std::string> name;  // nullopt: the entry cannot be edited
    Mac mac;
    friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.label; }
};

class EntrySplitCases : public testing::TestWithParam<SplitCase> {};

TEST_P(EntrySplitCases, FillsFieldsFromFixedPositions) {
    const SplitCase& c = GetParam();
    const std::optional<EditFields> fields = SplitEntryForEdit(c.entry);
    // Once both sides agree on having a value, c.name can be dereferenced inside the branch below.
    // The MAC of a rejected entry is not compared.
    ASSERT_EQ(fields.has_value(), c.name.has_value());
    if (fields) {
        EXPECT_EQ(fields->name, *c.name);
        EXPECT_EQ(fields->mac, c.mac);
    }
}

// Expected when the text ends at the bar or right after the blank: the entry can still be edited,
// with empty fields.
const Mac kNoMac = {"", "", "", "", "", ""};
const Mac kCounting = {"00", "11", "22", "33", "44", "55"};

// The positions never adapt to the text. In NoBlankAfterBar the skipped character is the first
// "0", so the fields start one too far: "0:", then "1" is passed over, then "1:", and so on until
// only "5" is left for the last. In FirstBarSplits the "b" is skipped and the first field becomes
// "| ". Positions count characters, so "ä0" and "€€" each fill one field.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntrySplitCases,
    testing::Values(
        SplitCase{
            "Plain", "Office| 00:1a:2b:3c:4d:5e", "Office", {"00", "1a", "2b", "3c", "4d", "5e"}},
        SplitCase{"NameTrailingBlankKept", "PC | 00:11:22:33:44:55", "PC ", kCounting},
        SplitCase{
            "NoBlankAfterBar", "PC|00:11:22:33:44:55", "PC", {"0:", "1:", "2:", "3:", "4:", "5"}},
        SplitCase{"LastFieldShort",
                  "Lamp| 00:11:22:33:44:5",
                  "Lamp",
                  {"00", "11", "22", "33", "44", "5"}},
        SplitCase{"LastFieldMissing",
                  "Lamp| 00:11:22:33:44:",
                  "Lamp",
                  {"00", "11", "22", "33", "44", ""}},
        SplitCase{
            "FirstBarSplits", "a|b| 00:11:22:33:44:55", "a", {"| ", "0:", "1:", "2:", "3:", "4:"}},
        SplitCase{"EndsAtBar", "Lamp|", "Lamp", kNoMac},
        SplitCase{"EndsAfterBlank", "Lamp| ", "Lamp", kNoMac},
        SplitCase{"SeparatorsPassedOverUnseen", "X| 00-11-22-33-44-55", "X", kCounting},
        SplitCase{"RestIgnored", "X| 00:11:22:33:44:55:66\r", "X", kCounting},
        SplitCase{"EmptyName", "| 00:11:22:33:44:55", "", kCounting},
        SplitCase{"NoBar", "Office 00:1a:2b:3c:4d:5e", std::nullopt, kNoMac},
        SplitCase{"Empty", "", std::nullopt, kNoMac},
        SplitCase{"LongNameCut", std::string(300, 'n') + "| 00:11:22:33:44:55",
                  std::string(256, 'n'), kCounting},
        SplitCase{"MultiByte",
                  "Küche€| ä0:1ö:22:33:44:€€",
                  "Küche€",
                  {"ä0", "1ö", "22", "33", "44", "€€"}},
        SplitCase{"InvalidBytesOneCharacterEach",
                  "\xFF\xFE| \xFF"
                  "0:11:22:33:44:55",
                  "\xFF\xFE",
                  {"\xFF"
                   "0",
                   "11", "22", "33", "44", "55"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
