// SPDX-License-Identifier: GPL-3.0-or-later
// The device entry's format: what each reader takes from one entry text, side by side, so that
// where they disagree on a text that breaks the form shows in one row; and the entries the
// device windows build, which every reader takes back apart into what went in.
#include "devices/DeviceEntry.h"

#include "TextRepeat.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "devices/ListDisplay.h"

namespace {

// Expected column texts, held as strings of their own so that the rows can be built with Repeat()
// and joined literals.
struct Columns {
    std::string name;
    std::string mac;
};

struct EntryCase {
    const char* label;
    // The one text handed to all three readers. Each applies its own rule for where the name ends
    // and where the MAC text begins, so the fields below can differ for the same entry.
    std::string entry;
    // The entry is first cut to 256 characters and then split at the separator. In "PC| " plus
    // 1000 letters the first four characters leave 252 for the MAC column. With 255 letters before
    // the bar, the bar is character 256 and the blank is lost, so no separator is found: the name
    // column takes the whole cut text and the MAC column is a single blank.
    Columns display;                  // the list's two columns
    // The name ends at the first bar. Two characters are then passed over, whatever they are, and
    // six fields follow, each of two characters with one skipped between them. For
    // "PC|00:11:22:33:44:55" the skip swallows the first 0, so the fields read "0:", "1:", "2:",
    // "3:", "4:" and "5". Fields past the end of the text are short or empty.
    std::optional<EditFields> edit;   // nullopt: the Edit window does not open
    // A bar followed by a blank drops just those two characters, so a second blank stays in the
    // argument. With something else after the bar, blanks and tabs are trimmed at both ends. A
    // result that begins with "-" gives nullopt, since the command could read it as an option; a
    // dash further on, as in "00-11-22", is kept.
    std::optional<std::string> wake;  // "": the command runs without argument; nullopt: not at all
    friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.label; }
};

class EntryReaders : public testing::TestWithParam<EntryCase> {};

// Runs one entry through the display, the Edit window's split and the wake argument in turn. None
// of them gets another's result, so each check stands on the entry text alone.
TEST_P(EntryReaders, EachTakesItsPiece) {
    const EntryCase& c = GetParam();

    DisplayBuffer buffer;
    // The buffer starts with another row's text, so a reader that fails to replace or end it would
    // show remains of that row, most visibly for the empty entry.
    buffer.copy("a previous row| 00:00:00:00:00:00");
    DisplayColumns columns;
    DisplayEntryColumns(buffer, c.entry, columns);
    EXPECT_EQ(columns.name, c.display.name);
    EXPECT_EQ(columns.mac, c.display.mac);
    // Both columns are drawn as zero-terminated texts.
    EXPECT_EQ(columns.name.data()[columns.name.size()], '\0');
    EXPECT_EQ(columns.mac.data()[columns.mac.size()], '\0');

    const std::optional<EditFields> edit = SplitEntryForEdit(c.entry);
    // A mismatch ends the test here, so below c.edit is read only when it holds a value too.
    ASSERT_EQ(edit.has_value(), c.edit.has_value());
    if (edit) {
        EXPECT_EQ(edit->name, c.edit->name);
        EXPECT_EQ(edit->mac, c.edit->mac);
    }

    // Compares optionals, so an empty argument and no argument are different results: "Lamp| "
    // must give "", and a text without a bar must give nullopt.
    EXPECT_EQ(WakeArgumentFor(c.entry), c.wake);
}

// A valid 17-character MAC text in which each pair has its own digit, so a field read from the
// wrong place is seen at once.
const std::string kMac = "00:11:22:33:44:55";
// The six fields the Edit split must give for kMac when exactly one blank follows the bar.
const MacParts kCounting = {"00", "11", "22", "33", "44", "55"};
// What the Edit split gives when nothing is left after the bar: the window still opens, with six
// empty fields. That differs from nullopt, which needs an entry without a bar.
const MacParts kNoMac = {"", "", "", "", "", ""};

// For long runs of one repeated character, where the same two characters come out at each of the
// six places.
MacParts Six(const std::string& part) {
    return {part, part, part, part, part, part};
}

// The limits count characters, so 1000 euro signs are cut to 246 of them, not to 246 bytes, and
// 250 invalid bytes take 250 places. That last row leaves 256 - 250 - 2 = 4 characters for the MAC
// column, "00:1", while the Edit and wake readers still see the whole address because they do not
// read the display's cut copy. Several literals are split in two after \xFF because a hex escape
// would otherwise take in the digit 0 that follows.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryReaders,
    testing::Values(
        // Entries of the form the device windows build.
        EntryCase{"Plain",
                  "Office| 00:1a:2b:3c:4d:5e",
                  {"Office", "00:1a:2b:3c:4d:5e"},
                  EditFields{"Office", {"00", "1a", "2b", "3c", "4d", "5e"}},
                  "00:1a:2b:3c:4d:5e"},
        EntryCase{"NameTrailingBlankKept",
                  "PC | " + kMac,
                  {"PC ", kMac},
                  EditFields{"PC ", kCounting},
                  kMac},
        EntryCase{"EmptyName", "| " + kMac, {"", kMac}, EditFields{"", kCounting}, kMac},
        EntryCase{"MultiByteName",
                  "Küche €| " + kMac,
                  {"Küche €", kMac},
                  EditFields{"Küche €", kCounting},
                  kMac},
        EntryCase{"MultiByteFields",
                  "Küche€| ä0:1ö:22:33:44:€€",
                  {"Küche€", "ä0:1ö:22:33:44:€€"},
                  EditFields{"Küche€", {"ä0", "1ö", "22", "33", "44", "€€"}},
                  "ä0:1ö:22:33:44:€€"},
        EntryCase{"InvalidBytesInName",
                  "\xFF\xFE| " + kMac,
                  {"\xFF\xFE", kMac},
                  EditFields{"\xFF\xFE", kCounting},
                  kMac},
        EntryCase{"InvalidBytesOneCharacterEach",
                  "\xFF\xFE| \xFF"
                  "0:11:22:33:44:55",
                  {"\xFF\xFE",
                   "\xFF"
                   "0:11:22:33:44:55"},
                  EditFields{"\xFF\xFE",
                             {"\xFF"
                              "0",
                              "11", "22", "33", "44", "55"}},
                  "\xFF"
                  "0:11:22:33:44:55"},
        // Texts only the list file can hold.
        // Without the blank after the bar the MAC text starts right after it, blanks trimmed.
        EntryCase{"NoBlankAfterBar",
                  "PC|" + kMac,
                  {"PC|" + kMac, " "},
                  EditFields{"PC", {"0:", "1:", "2:", "3:", "4:", "5"}},
                  kMac},
        EntryCase{"NoBlankAfterBarFirstLetterKept",
                  "NAS|aa:bb:cc:dd:ee:ff",
                  {"NAS|aa:bb:cc:dd:ee:ff", " "},
                  EditFields{"NAS", {"a:", "b:", "c:", "d:", "e:", "f"}},
                  "aa:bb:cc:dd:ee:ff"},
        EntryCase{"TabAfterBarTrimmed",
                  "PC|\t " + kMac + " \t",
                  {"PC|\t " + kMac + " \t", " "},
                  EditFields{"PC", {" 0", ":1", ":2", ":3", ":4", ":5"}},
                  kMac},
        EntryCase{"BlankAfterBarOnlyOneSkipped",
                  "PC|  " + kMac,
                  {"PC", " " + kMac},
                  EditFields{"PC", {" 0", ":1", ":2", ":3", ":4", ":5"}},
                  " " + kMac},
        EntryCase{"OnlyBlanksAfterTab",
                  "PC|\t  ",
                  {"PC|\t  ", " "},
                  EditFields{"PC", {"  ", "", "", "", "", ""}},
                  ""},
        EntryCase{"MultiByteAfterBarKept",
                  "PC|ä00:11",
                  {"PC|ä00:11", " "},
                  EditFields{"PC", {"00", "11", "", "", "", ""}},
                  "ä00:11"},
        EntryCase{"OptionAfterTrimRefused",
                  "n|\t-f x",
                  {"n|\t-f x", " "},
                  EditFields{"n", {"-f", "x", "", "", "", ""}},
                  std::nullopt},
        EntryCase{"NoBlankCutTo246",
                  "PC|" + Repeat("a", 1000),
                  {"PC|" + Repeat("a", 253), " "},
                  EditFields{"PC", Six("aa")},
                  Repeat("a", 246)},
        EntryCase{"EndsAfterSeparator", "Lamp| ", {"Lamp", ""}, EditFields{"Lamp", kNoMac}, ""},
        EntryCase{"EndsAtBar", "Lamp|", {"Lamp|", " "}, EditFields{"Lamp", kNoMac}, ""},
        EntryCase{"EndsAtBarShort", "x|", {"x|", " "}, EditFields{"x", kNoMac}, ""},
        EntryCase{"LastFieldShort",
                  "Lamp| 00:11:22:33:44:5",
                  {"Lamp", "00:11:22:33:44:5"},
                  EditFields{"Lamp", {"00", "11", "22", "33", "44", "5"}},
                  "00:11:22:33:44:5"},
        EntryCase{"LastFieldMissing",
                  "Lamp| 00:11:22:33:44:",
                  {"Lamp", "00:11:22:33:44:"},
                  EditFields{"Lamp", {"00", "11", "22", "33", "44", ""}},
                  "00:11:22:33:44:"},
        EntryCase{"SeparatorsPassedOverUnseen",
                  "X| 00-11-22-33-44-55",
                  {"X", "00-11-22-33-44-55"},
                  EditFields{"X", kCounting},
                  "00-11-22-33-44-55"},
        EntryCase{"RestIgnoredByEditOnly",
                  "X| 00:11:22:33:44:55:66\r",
                  {"X", "00:11:22:33:44:55:66\r"},
                  EditFields{"X", kCounting},
                  "00:11:22:33:44:55:66\r"},
        EntryCase{"CarriageReturnKept",
                  "PC| " + kMac + "\r",
                  {"PC", kMac + "\r"},
                  EditFields{"PC", kCounting},
                  kMac + "\r"},
        EntryCase{"NoBar",
                  "Office 00:1a:2b:3c:4d:5e",
                  {"Office 00:1a:2b:3c:4d:5e", " "},
                  std::nullopt,
                  std::nullopt},
        EntryCase{"NoSeparator", "just a name", {"just a name", " "}, std::nullopt, std::nullopt},
        EntryCase{"Empty", "", {"", " "}, std::nullopt, std::nullopt},
        // A "|" in the name: the display splits at the first "| ", the others at the first "|".
        EntryCase{"FirstSeparatorSplits",
                  "a| b| " + kMac,
                  {"a", "b| " + kMac},
                  EditFields{"a", {"b|", "00", "11", "22", "33", "44"}},
                  "b| " + kMac},
        EntryCase{"FirstBarSplits",
                  "a|b| " + kMac,
                  {"a|b", kMac},
                  EditFields{"a", {"| ", "0:", "1:", "2:", "3:", "4:"}},
                  "b| " + kMac},
        EntryCase{"FirstBarSplitsShort",
                  "a|b| 00:11",
                  {"a|b", "00:11"},
                  EditFields{"a", {"| ", "0:", "1", "", "", ""}},
                  "b| 00:11"},
        // What the wake command is given, and when it is not run.
        EntryCase{"MetacharactersVerbatim",
                  "PC| 00;rm -rf $HOME `x` 'q' \"d\" |&>",
                  {"PC", "00;rm -rf $HOME `x` 'q' \"d\" |&>"},
                  EditFields{"PC", {"00", "rm", "-r", " $", "OM", " `"}},
                  "00;rm -rf $HOME `x` 'q' \"d\" |&>"},
        EntryCase{"OptionRefused",
                  "n| --ip=1.2.3.4",
                  {"n", "--ip=1.2.3.4"},
                  EditFields{"n", {"--", "p=", ".2", "3.", "", ""}},
                  std::nullopt},
        EntryCase{"ShortOptionRefused",
                  "n| -f /etc/passwd",
                  {"n", "-f /etc/passwd"},
                  EditFields{"n", {"-f", "/e", "c/", "as", "wd", ""}},
                  std::nullopt},
        EntryCase{"DashLaterKept",
                  "n| 00-11-22",
                  {"n", "00-11-22"},
                  EditFields{"n", {"00", "11", "22", "", "", ""}},
                  "00-11-22"},
        // Long entries: the display copy keeps 256 characters, the name 256, the argument 246.
        EntryCase{"WakeCutTo246",
                  "PC| " + Repeat("a", 1000),
                  {"PC", Repeat("a", 252)},
                  EditFields{"PC", Six("aa")},
                  Repeat("a", 246)},
        EntryCase{"WakeCutKeepsWholeCharacters",
                  "PC| " + Repeat("€", 1000),
                  {"PC", Repeat("€", 252)},
                  EditFields{"PC", Six("€€")},
                  Repeat("€", 246)},
        EntryCase{"LongMacCutAtCapacity",
                  Repeat("n", 10) + "| " + Repeat("x", 300),
                  {Repeat("n", 10), Repeat("x", 244)},
                  EditFields{Repeat("n", 10), Six("xx")},
                  Repeat("x", 246)},
        EntryCase{"SeparatorEndsAtCapacity",
                  Repeat("n", 254) + "| " + kMac,
                  {Repeat("n", 254), ""},
                  EditFields{Repeat("n", 254), kCounting},
                  kMac},
        EntryCase{"SeparatorStraddlesCut",
                  Repeat("n", 255) + "| " + kMac,
                  {Repeat("n", 255) + "|", " "},
                  EditFields{Repeat("n", 255), kCounting},
                  kMac},
        EntryCase{"LongNameCut",
                  Repeat("n", 300) + "| " + kMac,
                  {Repeat("n", 256), " "},
                  EditFields{Repeat("n", 256), kCounting},
                  kMac},
        EntryCase{"MultiByteCutKeepsWholeCharacters",
                  Repeat("ä", 300),
                  {Repeat("ä", 256), " "},
                  std::nullopt,
                  std::nullopt},
        EntryCase{"CutAfterThreeByteCharacter",
                  Repeat("ä", 255) + "€x| " + kMac,
                  {Repeat("ä", 255) + "€", " "},
                  EditFields{Repeat("ä", 255) + "€", kCounting},
                  kMac},
        EntryCase{"InvalidBytesCountOneEach",
                  Repeat("\xFF", 250) + "| " + kMac,
                  {Repeat("\xFF", 250), "00:1"},
                  EditFields{Repeat("\xFF", 250), kCounting},
                  kMac},
        EntryCase{"MultiByteSeparatorInside",
                  Repeat("ä", 200) + "| " + kMac,
                  {Repeat("ä", 200), kMac},
                  EditFields{Repeat("ä", 200), kCounting},
                  kMac}),
    [](const auto& info) { return std::string(info.param.label); });

// The device windows' texts: the MAC text and the entry built from them, whether the field
// check accepts them, and, for an entry it accepts, what every reader gives back.
struct BuildCase {
    const char* label;
    std::string name;
    MacParts parts;
    // Serves as the expected result of the join, as the input of the field check and as what the
    // display and wake readers must return.
    std::string macText;
    std::string entry;
    // Tells only what the field check says. The MAC text and the entry are built for refused
    // fields too, and their results are checked in those rows as well.
    bool accepted;
    // Defaults to true, so a row names it only when an accepted entry loses part of its fields.
    bool readsBack = true;  // false: the entry was cut, so the readers cannot give back the fields
    friend void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.label; }
};

class EntryBuilding : public testing::TestWithParam<BuildCase> {};

// Goes the whole way round: parts to MAC text, name and parts to entry, then the entry back
// through all three readers. The building steps are compared with literals first, so an error made
// alike in building and reading cannot cancel itself out.
TEST_P(EntryBuilding, BuildsWhatTheReadersTakeBack) {
    const BuildCase& c = GetParam();
    // The five colons are there even when the parts are empty, which gives ":::::" for kNoMac.
    EXPECT_EQ(JoinMacParts(c.parts), c.macText);
    EXPECT_EQ(BuildDeviceEntry(c.name, c.parts), c.entry);
    // Takes the joined MAC text rather than the parts, so a short part has to be noticed from the
    // text: "00:11:22:3:44:55" is 16 characters instead of 17.
    EXPECT_EQ(DeviceTextsAccepted(c.name, c.macText), c.accepted);
    // The checks above hold for every row; reading back makes sense only for an accepted entry
    // that still contains all its fields.
    if (!c.accepted || !c.readsBack) {
        return;
    }
    DisplayBuffer buffer;
    DisplayColumns columns;
    // Reads the expected entry, not the built one. The two were already compared above, so a
    // building error does not show up again as a reader's error.
    DisplayEntryColumns(buffer, c.entry, columns);
    EXPECT_EQ(columns.name, c.name);
    EXPECT_EQ(columns.mac, c.macText);
    const std::optional<EditFields> edit = SplitEntryForEdit(c.entry);
    // Has to stop the test, because edit is dereferenced in the next lines.
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->name, c.name);
    EXPECT_EQ(edit->mac, c.parts);
    // The result is an optional compared with a plain string, so a refused argument fails here as
    // well as a wrong one.
    EXPECT_EQ(WakeArgumentFor(c.entry), c.macText);
}

// The check asks for a name that is not empty and two characters in each part, not for hexadecimal
// digits: "zz" and ">;" pass, and a single blank is enough as a name. A name of 79 letters gives
// 79 + 2 + 17 = 98 characters, well below the limit of 256. A name of 300 letters is accepted too,
// but the entry is cut to its first 256 letters, so it has neither bar nor MAC text and cannot be
// read back.
INSTANTIATE_TEST_SUITE_P(
    Fields, EntryBuilding,
    testing::Values(BuildCase{"Plain",
                              "Office",
                              {"00", "1a", "2b", "3c", "4d", "5e"},
                              "00:1a:2b:3c:4d:5e",
                              "Office| 00:1a:2b:3c:4d:5e",
                              true},
                    BuildCase{"BlankName", " ", kCounting, kMac, " | " + kMac, true},
                    BuildCase{"AnyTwoCharactersCaseKept",
                              "PC",
                              {"zz", "G7", "  ", "Ab", ">;", "$x"},
                              "zz:G7:  :Ab:>;:$x",
                              "PC| zz:G7:  :Ab:>;:$x",
                              true},
                    BuildCase{"MultiByte",
                              "Küche",
                              {"ä0", "1ö", "22", "33", "44", "€€"},
                              "ä0:1ö:22:33:44:€€",
                              "Küche| ä0:1ö:22:33:44:€€",
                              true},
                    BuildCase{"LongestName", Repeat("n", 79), kCounting, kMac,
                              Repeat("n", 79) + "| " + kMac, true},
                    BuildCase{"EmptyName", "", kCounting, kMac, "| " + kMac, false},
                    BuildCase{"ShortPart",
                              "PC",
                              {"00", "11", "22", "3", "44", "55"},
                              "00:11:22:3:44:55",
                              "PC| 00:11:22:3:44:55",
                              false},
                    BuildCase{"AllEmpty", "", kNoMac, ":::::", "| :::::", false},
                    BuildCase{"EntryCutAt256", Repeat("n", 300), kCounting, kMac, Repeat("n", 256),
                              true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The rule is about the number of characters alone, so two blanks are complete.
TEST(MacPart, CompleteWithTwoCharacters) {
    EXPECT_TRUE(MacPartComplete("0a"));
    EXPECT_TRUE(MacPartComplete("€€"));
    EXPECT_TRUE(MacPartComplete("  "));
    EXPECT_FALSE(MacPartComplete(""));
    EXPECT_FALSE(MacPartComplete("0"));
    // One character of three bytes: a check that counted bytes would take it for complete.
    EXPECT_FALSE(MacPartComplete("€"));
}

}  // namespace
