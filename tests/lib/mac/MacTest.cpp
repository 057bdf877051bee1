// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "HostileTexts.h"
#include "mac/Mac.h"
#include "wol/Text.h"

namespace {

using mac::MacAddress;

// One accepted spelling. The octets keep the digits exactly as typed, with their case and without
// an added zero, while mac holds the six byte values, so one row checks both the splitting and the
// parsing.
struct Good {
    const char* text;
    std::array<const char*, 6> octets;  // as typed
    MacAddress mac;
};

// Shared by the rows that differ only in separators, case or surrounding blanks: they must all
// give the same bytes.
const MacAddress k001122{{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
const MacAddress kAABBCC{{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}};

// A single digit stands for an octet only where separators mark its ends: "0:1:2:3:4:56" ends in
// 0x56, and "a-B-c-D-e-F" gives 10 to 15. The dotted and bare forms have no such marks and are cut
// into pairs, so "0011" gives "00" and "11". Spaces, tabs and carriage returns around the address
// are dropped.
const Good kGood[] = {
    {"00:11:22:33:44:55", {"00", "11", "22", "33", "44", "55"}, k001122},
    {"00-11-22-33-44-55", {"00", "11", "22", "33", "44", "55"}, k001122},
    {"0011.2233.4455", {"00", "11", "22", "33", "44", "55"}, k001122},
    {"001122334455", {"00", "11", "22", "33", "44", "55"}, k001122},
    {"aa:bb:cc:dd:ee:ff", {"aa", "bb", "cc", "dd", "ee", "ff"}, kAABBCC},
    {"AA:BB:CC:DD:EE:FF", {"AA", "BB", "CC", "DD", "EE", "FF"}, kAABBCC},
    {"aA:Bb:cC:Dd:eE:Ff", {"aA", "Bb", "cC", "Dd", "eE", "Ff"}, kAABBCC},
    {"AABB.CCDD.EEFF", {"AA", "BB", "CC", "DD", "EE", "FF"}, kAABBCC},
    {"aAbBcCdDeEfF", {"aA", "bB", "cC", "dD", "eE", "fF"}, kAABBCC},
    {"0:1a:2b:3c:4d:5e",
     {"0", "1a", "2b", "3c", "4d", "5e"},
     MacAddress{{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}}},
    {"0:1:2:3:4:5", {"0", "1", "2", "3", "4", "5"}, MacAddress{{0, 1, 2, 3, 4, 5}}},
    {"0:1:2:3:4:56", {"0", "1", "2", "3", "4", "56"}, MacAddress{{0, 1, 2, 3, 4, 0x56}}},
    {"a-B-c-D-e-F", {"a", "B", "c", "D", "e", "F"}, MacAddress{{10, 11, 12, 13, 14, 15}}},
    {"  00:11:22:33:44:55  ", {"00", "11", "22", "33", "44", "55"}, k001122},
    {"\t00:11:22:33:44:55\r", {"00", "11", "22", "33", "44", "55"}, k001122},
    {"00:11:22:33:44:55\r\r", {"00", "11", "22", "33", "44", "55"}, k001122},
    {" 001122334455\r", {"00", "11", "22", "33", "44", "55"}, k001122},
    // Seventeen characters with a blank in front: not the two-digit form.
    {" 0-1A-2B-3C-43-D2",
     {"0", "1A", "2B", "3C", "43", "D2"},
     MacAddress{{0x00, 0x1a, 0x2b, 0x3c, 0x43, 0xd2}}},
};

TEST(Mac, AcceptsEveryFormAndKeepsTheOctetsAsTyped) {
    for (const Good& g : kGood) {
        SCOPED_TRACE(wol::Quote(g.text));
        auto octets = mac::SplitMacOctets(g.text);
        // An assertion, not an expectation: the loop below reads through the optional, which must
        // hold a value.
        ASSERT_TRUE(octets.has_value());
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ((*octets)[i], g.octets[i]) << i;
        auto mac = mac::ParseMac(g.text);
        ASSERT_TRUE(mac.has_value());
        EXPECT_EQ(*mac, g.mac);
    }
}

// Near misses, each breaking one rule. The two rows with a sign have the seventeen characters of
// the full form, so length alone can't refuse them, and a general number reader would take "+0" or
// "-5". The trailing newline is refused although a trailing carriage return is accepted above.
const char* const kBad[] = {
    "",
    " ",
    "00:11:22:33:44",        // five octets
    "00:11:22:33:44:55:66",  // seven
    "00:11:22:33:44:",       // empty last octet
    ":00:11:22:33:44",       // empty first
    "00::22:33:44:55",       // empty middle
    "000:11:22:33:44:55",    // three digits
    "00:11:22:33:44:5g",     // not hex
    "00:11-22:33:44:55",     // mixed separators
    "00.11.22.33.44.55",     // dots between octets
    "0011.2233.445",         // short group
    "0011.2233.44556",       // long group
    "001.12233.4455",        // dots misplaced
    "00112233445",           // eleven digits
    "0011223344556",         // thirteen
    "00 11 22 33 44 55",     // blanks inside
    "00:11:22:33:44:55 x",   // trailing text
    "0x001122334455",        // 0x prefix
    "00:11:22:33:44:55\n",   // newline is not a blank
    "+0:11:22:33:44:55",
    "00:11:22:33:44:-5",
    "00-11-22-33-44-",
};

TEST(Mac, RefusesEverythingElse) {
    for (const char* text : kBad) {
        SCOPED_TRACE(wol::Quote(text));
        // Both entry points are asked, so that neither accepts a text that the other refuses.
        EXPECT_FALSE(mac::SplitMacOctets(text).has_value());
        EXPECT_FALSE(mac::ParseMac(text).has_value());
    }
}

TEST(Mac, RefusesEveryHostileText) {
    auto texts = dorvale::test::HostileTexts();
    // Keeps the test from passing on an empty or shrunken list, where the loop would check little
    // or nothing.
    EXPECT_GE(texts.size(), 20u);
    for (const auto& h : texts) {
        SCOPED_TRACE(h.label);
        EXPECT_FALSE(mac::SplitMacOctets(h.text).has_value());
        EXPECT_FALSE(mac::ParseMac(h.text).has_value());
    }
}

TEST(Mac, FormatsLowerCaseWithColons) {
    // The values 0 and 1 must come out padded, as "00" and "01".
    EXPECT_EQ(mac::FormatMac(MacAddress{{0x0a, 0xBC, 0, 0xff, 1, 0x10}}), "0a:bc:00:ff:01:10");
}

}  // namespace
