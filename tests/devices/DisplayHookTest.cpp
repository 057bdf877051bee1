/*
 * Feeds list entries through a DisplayBuffer into DisplayEntryColumns and compares the name and
 * MAC columns that come out. The split is at the first bar followed by a blank, and only within
 * the first 256 characters of the entry. Without such a separator the whole kept text is the name
 * and the MAC column is a single blank.
 */
#include "devices/DisplayHook.h"

#include "TextRepeat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

struct DisplayCase {
    const char* label;
    std::string entry;
    std::string name;
    std::string mac;
    // GoogleTest finds this through the argument's type and prints the label, not the entry, which
    // may hold invalid bytes.
    friend void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.label; }
};

class DisplayEntry : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayEntry, SplitsCopyIntoColumns) {
    const DisplayCase& c = GetParam();
    DisplayBuffer buffer;
    // The buffer starts out with another row, so text left over from an earlier copy would show up
    // in the columns.
    buffer.copy("a previous row| 00:00:00:00:00:00");
    DisplayColumns columns;
    DisplayEntryColumns(buffer, c.entry, columns);
    EXPECT_EQ(columns.name, c.name);
    EXPECT_EQ(columns.mac, c.mac);
    // Both columns are drawn as zero-terminated texts.
    EXPECT_EQ(columns.name.data()[columns.name.size()], '\0');
    EXPECT_EQ(columns.mac.data()[columns.mac.size()], '\0');
}

// A std::string, so that a literal can be joined to it with + in the table.
const std::string kMac = "00:11:22:33:44:55";

// The limit counts characters, not bytes. In LongMacCutAtCapacity 10 for the name and 2 for the
// separator leave 244 for the MAC; in InvalidBytesCountOneEach 250 + 2 leave 4, which gives
// "00:1". With 255 characters before it, the bar is the 256th and its blank is lost, so the bar
// stays in the name. A two-byte character counts once, so 256 of them fit.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayEntry,
    testing::Values(
        DisplayCase{"Plain", "Office| 00:1a:2b:3c:4d:5e", "Office", "00:1a:2b:3c:4d:5e"},
        DisplayCase{"NameTrailingBlankKept", "PC | " + kMac, "PC ", kMac},
        DisplayCase{"EmptyMac", "Lamp| ", "Lamp", ""},
        DisplayCase{"NoSeparator", "just a name", "just a name", " "},
        DisplayCase{"Empty", "", "", " "},
        DisplayCase{"BarWithoutBlank", "PC|" + kMac, "PC|" + kMac, " "},
        DisplayCase{"FirstSeparatorSplits", "a| b| " + kMac, "a", "b| " + kMac},
        DisplayCase{"CarriageReturnStaysInMac", "PC| " + kMac + "\r", "PC", kMac + "\r"},
        DisplayCase{"MultiByteName", "Küche €| " + kMac, "Küche €", kMac},
        DisplayCase{"InvalidBytesInName", "\xFF\xFE| " + kMac, "\xFF\xFE", kMac},
        DisplayCase{"LongMacCutAtCapacity", Repeat("n", 10) + "| " + Repeat("x", 300),
                    Repeat("n", 10), Repeat("x", 244)},
        DisplayCase{"SeparatorEndsAtCapacity", Repeat("n", 254) + "| " + kMac, Repeat("n", 254),
                    ""},
        DisplayCase{"SeparatorStraddlesCut", Repeat("n", 255) + "| " + kMac, Repeat("n", 255) + "|",
                    " "},
        DisplayCase{"SeparatorBeyondCut", Repeat("n", 300) + "| " + kMac, Repeat("n", 256), " "},
        DisplayCase{"MultiByteCutKeepsWholeCharacters", Repeat("ä", 300), Repeat("ä", 256), " "},
        DisplayCase{"CutAfterThreeByteCharacter", Repeat("ä", 255) + "€x| " + kMac,
                    Repeat("ä", 255) + "€", " "},
        DisplayCase{"InvalidBytesCountOneEach", Repeat("\xFF", 250) + "| " + kMac,
                    Repeat("\xFF", 250), "00:1"},
        DisplayCase{"MultiByteSeparatorInside", Repeat("ä", 200) + "| " + kMac, Repeat("ä", 200),
                    kMac}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
