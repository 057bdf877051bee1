// The names a device of the neighbour tables is listed with.
#include <gtest/gtest.h>

#include "Process.h"
#include "wol/NeighbourNames.h"

namespace {

TEST(NeighbourNames, WhatADorvaleEntryTakesAsAName) {
    // One byte more than the 79 that a name may have, so this label never fits, neither alone nor
    // as part of a longer name.
    const std::string longLabel(80, 'a');
    const std::string longest(79, 'b');
    struct Case {
        std::string name;
        std::optional<std::string> taken;
    };
    // A name that is too long is cut to its first label: "nas." with the long label gives "nas",
    // but the long label with ".lan" gives nothing, as its first label is too long as well. The
    // last rows hold an escape character, a control character encoded in UTF-8 and a byte that is
    // not valid UTF-8.
    const Case cases[] = {
        {"nas.lan", "nas.lan"},
        {"nas.lan.", "nas.lan"},  // the root of a fully qualified name
        {"Büro-Drucker", "Büro-Drucker"},
        {longest, longest},
        {longest + "b", std::nullopt},
        // Too long as a whole: its first label.
        {"nas." + longLabel + ".example", "nas"},
        {longLabel + ".lan", std::nullopt},
        // Characters a device window refuses, or a list file misreads.
        {"a|b", std::nullopt},
        {"a:b", std::nullopt},
        {"#nas", std::nullopt},
        {" nas", std::nullopt},
        {"", std::nullopt},
        {"tab\there", std::nullopt},
        {"esc\x1b[31m", std::nullopt},
        {"c1\xc2\x9b", std::nullopt},
        {"bad\xff", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wol::EntryName(c.name), c.taken);
    }
}

TEST(NeighbourNames, EthersNamesTheMacsAskedFor) {
    // Makes one line far longer than the others. Its device is not asked for; what counts is that
    // the line after it is still read correctly.
    const std::string overlong(5000, 'x');
    woltest::TempFile ethers(
        "# a comment\n"
        "02:00:00:00:00:01 nas  # the NAS\n"
        "2:0:0:0:0:2\tdrucker-büro\r\n"
        "02:00:00:00:00:01 second-line-loses\n"
        "02:00:00:00:00:03 " +
            overlong +
            "\n"
            "02:00:00:00:00:04 after-the-long-line\n"
            "not-a-mac name\n"
            "02:00:00:00:00:05\n"
            "02:00:00:00:00:09 not-asked-for\n"
            "02:00:00:00:00:06 last-without-newline",
        0644);
    // The address ending in 05 is wanted but has no name on its line, and the one ending in 09 has
    // a name but is not wanted. Neither may appear in the result.
    std::set<mac::MacAddress> wanted;
    for (const char* text : {"02:00:00:00:00:01", "02:00:00:00:00:02", "02:00:00:00:00:04",
                             "02:00:00:00:00:05", "02:00:00:00:00:06"}) {
        wanted.insert(*mac::ParseMac(text));
    }
    const auto names = wol::EthersNames(ethers.path(), wanted);
    // Of the two lines for the address ending in 01 the first wins, and "2:0:0:0:0:2" is found
    // under its full form.
    const std::map<mac::MacAddress, std::string> expected = {
        {*mac::ParseMac("02:00:00:00:00:01"), "nas"},
        {*mac::ParseMac("02:00:00:00:00:02"), "drucker-büro"},
        {*mac::ParseMac("02:00:00:00:00:04"), "after-the-long-line"},
        {*mac::ParseMac("02:00:00:00:00:06"), "last-without-newline"},
    };
    // Compares the whole map, so an extra entry fails as much as a lacking one.
    EXPECT_EQ(names, expected);
    // A file that does not exist gives an empty map, just like a file without a match.
    EXPECT_TRUE(wol::EthersNames(ethers.folder() + "/missing", wanted).empty());
}

}  // namespace
