/*
 * Checks which argument WakeArgumentFor takes from a list entry for the wake command. It is the
 * text after the first bar, without the one character that follows the bar, cut to 246 characters.
 * There is no argument at all without a bar or when the text begins with a dash.
 */
#include "actions/WakeArgument.h"

#include "TextRepeat.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct WakeCase {
    const char* label;
    std::string entry;
    std::optional<std::string> argument;  // "" runs the command without one; nullopt runs nothing
    friend void PrintTo(const WakeCase& c, std::ostream* out) { *out << c.label; }
};

class WakeArgumentCases : public testing::TestWithParam<WakeCase> {};

TEST_P(WakeArgumentCases, GivesTextAfterBar) {
    // Comparing the optionals keeps an empty argument apart from none, which mean different things
    // here.
    EXPECT_EQ(WakeArgumentFor(GetParam().entry), GetParam().argument);
}

// Skipping and cutting go by characters: the two-byte "ä" after the bar is dropped whole, and 246
// "€" are kept although they take 738 bytes. A leading dash is refused because a command would
// read it as an option, while the dashes in "00-11-22" are kept. Shell characters come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Entries, WakeArgumentCases,
    testing::Values(
        WakeCase{"Plain", "Office| 00:1a:2b:3c:4d:5e", "00:1a:2b:3c:4d:5e"},
        WakeCase{"CharacterAfterBarSkipped", "PC|00:11:22:33:44:55", "0:11:22:33:44:55"},
        WakeCase{"MultiByteAfterBarSkipped", "PC|ä00:11", "00:11"},
        WakeCase{"EmptyMac", "Lamp| ", ""}, WakeCase{"EndsAtBar", "x|", ""},
        WakeCase{"FirstBar", "a|b| 00:11", "| 00:11"},
        WakeCase{"CarriageReturnKept", "PC| 00:11:22:33:44:55\r", "00:11:22:33:44:55\r"},
        WakeCase{"MetacharactersVerbatim", "PC| 00;rm -rf $HOME `x` 'q' \"d\" |&>",
                 "00;rm -rf $HOME `x` 'q' \"d\" |&>"},
        WakeCase{"CutTo246", "PC| " + std::string(1000, 'a'), std::string(246, 'a')},
        WakeCase{"CutKeepsWholeCharacters", "PC| " + Repeat("€", 1000), Repeat("€", 246)},
        WakeCase{"NoBar", "Office 00:1a:2b:3c:4d:5e", std::nullopt},
        WakeCase{"Empty", "", std::nullopt},
        WakeCase{"OptionRefused", "n| --ip=1.2.3.4", std::nullopt},
        WakeCase{"ShortOptionRefused", "n| -f /etc/passwd", std::nullopt},
        WakeCase{"DashLaterKept", "n| 00-11-22", "00-11-22"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
