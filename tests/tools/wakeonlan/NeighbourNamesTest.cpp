// SPDX-License-Identifier: GPL-3.0-or-later
// The names a device of the neighbour tables is listed with.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "Process.h"
#include "wol/NeighbourList.h"
#include "wol/NeighbourNames.h"

namespace {

TEST(NeighbourNames, WhatADorvaleEntryTakesAsAName) {
    const std::string longLabel(80, 'a');
    const std::string longest(79, 'b');
    struct Case {
        std::string name;
        std::optional<std::string> taken;
    };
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
        // Characters that show nothing or turn the text around: one name passing for another.
        {"pay\u202Elap", std::nullopt},  // a right-to-left override
        {"nas\u2066x\u2069", std::nullopt},
        {"line\u2028break", std::nullopt},
        {"para\u2029graph", std::nullopt},
        {"zero\u200Bwidth", std::nullopt},
        {"join\u200Der", std::nullopt},
        {"mark\u200F", std::nullopt},
        {"\uFEFFbom", std::nullopt},
        {"soft\u00ADhyphen", std::nullopt},
        {"nas.\u202Elan", "nas"},  // the first label is still a name
        {"Stra\u00DFe-\u65E5\u672C-\U0001F5A8", "Stra\u00DFe-\u65E5\u672C-\U0001F5A8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wol::EntryName(c.name), c.taken);
    }
}

// The expected map is compared whole, so an entry too many fails as much as one too few. For a MAC
// with two lines the first one's name stays.
TEST(NeighbourNames, EthersNamesTheMacsAskedFor) {
    // With the MAC and a blank this line has 5018 bytes, over the limit of 4096. Its own MAC is
    // not asked for; what counts is that the line after it is read from its start again.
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
    std::set<mac::MacAddress> wanted;
    // 02:00:00:00:00:05 is asked for although its line has no name: it must be absent from the
    // result, not present with an empty name.
    for (const char* text : {"02:00:00:00:00:01", "02:00:00:00:00:02", "02:00:00:00:00:04",
                             "02:00:00:00:00:05", "02:00:00:00:00:06"}) {
        wanted.insert(*mac::ParseMac(text));
    }
    const auto names = wol::EthersNames(ethers.path(), wanted);
    const std::map<mac::MacAddress, std::string> expected = {
        {*mac::ParseMac("02:00:00:00:00:01"), "nas"},
        {*mac::ParseMac("02:00:00:00:00:02"), "drucker-büro"},
        {*mac::ParseMac("02:00:00:00:00:04"), "after-the-long-line"},
        {*mac::ParseMac("02:00:00:00:00:06"), "last-without-newline"},
    };
    EXPECT_EQ(names, expected);
    // A path with no file gives an empty map, so a machine without /etc/ethers needs no special
    // case.
    EXPECT_TRUE(wol::EthersNames(ethers.folder() + "/missing", wanted).empty());
}

// Takes a numeric IPv4 or IPv6 address without a scope, as inet_pton knows no "%v0" suffix. Both
// references view the same zeroed storage, so port and scope id stay 0; inet_pton fills in the
// address bytes only, which is why each branch sets the family.
sockaddr_storage Address(const char* text) {
    sockaddr_storage address{};
    auto& four = reinterpret_cast<sockaddr_in&>(address);
    auto& six = reinterpret_cast<sockaddr_in6&>(address);
    if (inet_pton(AF_INET, text, &four.sin_addr) == 1) {
        four.sin_family = AF_INET;
    } else {
        inet_pton(AF_INET6, text, &six.sin6_addr);
        six.sin6_family = AF_INET6;
    }
    return address;
}

TEST(NeighbourNames, EthersFirstThenTheAddressesNamesThenTheAddress) {
    // Each device with its addresses as the tables give them (in no order).
    const std::vector<std::pair<const char*, std::vector<const char*>>> devices = {
        {"02:00:00:00:00:01", {"fd00::1", "10.0.0.1"}},
        {"02:00:00:00:00:02", {"10.0.0.2"}},
        {"02:00:00:00:00:03", {"fd00::3", "10.0.0.3"}},
        {"02:00:00:00:00:04", {"fe80::4", "fd00::4"}},
        {"02:00:00:00:00:05", {"10.0.0.10"}},
    };
    std::vector<wol::Neighbour> entries;
    for (const auto& [mac, addresses] : devices) {
        for (const char* address : addresses) {
            wol::Neighbour entry;
            entry.mac = *mac::ParseMac(mac);
            entry.address = Address(address);
            entries.push_back(entry);
        }
    }
    std::vector<wol::FoundDevice> found = wol::DevicesByMac(entries);
    // By first address: IPv4 ones by number, then IPv6; within a device IPv4 first.
    const std::vector<sockaddr_storage> all = wol::AllAddresses(found);
    ASSERT_EQ(all.size(), 8u);
    std::vector<std::optional<std::string>> reverse(all.size());
    reverse[1] = "one-v6.lan";    // 02:..:01's IPv6 address: its IPv4 one has none
    reverse[2] = "two.lan";       // 02:..:02, but /etc/ethers names it
    reverse[3] = "bad|name";      // 02:..:03's IPv4 address: not a name for a list
    reverse[4] = "three-v6.lan";  //   ... so its IPv6 one's
    const std::map<mac::MacAddress, std::string> ethers = {
        {*mac::ParseMac("02:00:00:00:00:02"), "Printer"},
        {*mac::ParseMac("02:00:00:00:00:05"), "a:b"},  // unusable: the address then
    };
    wol::NameDevices(found, ethers, reverse);
    std::vector<std::string> lines;
    for (const wol::FoundDevice& device : found) {
        lines.push_back(wol::DeviceLine(device, wol::ListFormat::Dorvale));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "one-v6.lan| 02:00:00:00:00:01",
                         "Printer| 02:00:00:00:00:02",
                         "three-v6.lan| 02:00:00:00:00:03",
                         "10.0.0.10| 02:00:00:00:00:05",
                         "fd00--4| 02:00:00:00:00:04",
                     }));
    EXPECT_EQ(wol::DeviceLine(found.back(), wol::ListFormat::Debian),
              "# left out (wakeonlan -f reads no IPv6 address): 02:00:00:00:00:04 fd00::4");
}

}  // namespace
