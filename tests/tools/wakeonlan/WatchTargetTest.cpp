// SPDX-License-Identifier: GPL-3.0-or-later
// Where --wait-up watches a device, from places the test hands in: the
// configuration's sections, an ethers file, neighbour entries and a look-up.
#include "wol/WatchTarget.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "Process.h"

namespace {

using wol::Neighbour;

const mac::MacAddress kMac{{0x02, 0, 0, 0, 0, 0x2a}};
const mac::MacAddress kOther{{0x02, 0, 0, 0, 0, 0x01}};

// Builds an IPv4 neighbour entry by writing through a sockaddr_in view of its address field. The
// tests pass plain dotted literals, so the result of inet_pton() is not looked at.
Neighbour Entry(const mac::MacAddress& mac, const char* address, long long seenAgoMs) {
    Neighbour entry;
    entry.mac = mac;
    entry.seenAgoMs = seenAgoMs;
    auto& four = reinterpret_cast<sockaddr_in&>(entry.address);
    four.sin_family = AF_INET;
    inet_pton(AF_INET, address, &four.sin_addr);
    return entry;
}

wol::WatchPlaces Places(const std::string& ethersPath, std::vector<Neighbour> neighbours) {
    wol::WatchPlaces places;
    places.ethersPath = ethersPath;
    // The list is captured by value, because the function is called after Places() has returned
    // and its parameter is gone.
    places.readNeighbours = [neighbours](std::vector<Neighbour>& out, std::string&) {
        out = neighbours;
        return true;
    };
    // Only known.test has an address; every other name ends as NoSuchName. The single element is
    // left at its defaults, so it stands for "has an address" without saying which.
    places.lookUp = [](const std::string& host, bool) {
        wol::HostAddresses found;
        found.outcome = host == "known.test" ? wol::HostAddresses::Outcome::Found
                                             : wol::HostAddresses::Outcome::NoSuchName;
        if (host == "known.test") {
            found.all.resize(1);
        }
        return found;
    };
    return places;
}

TEST(WatchTarget, TheAddressLastSeenOfTheMacsNeighbours) {
    const woltest::TempFile ethers("", 0644, "ethers");
    // Three entries carry kMac, seen 9000 ms, 40 ms and -1 ago. The answer is the one at 40: a
    // negative age does not count as most recent, and the entry at 0 belongs to another MAC.
    const wol::WatchTarget watch = wol::FindWatchTarget(
        kMac, "",
        Places(ethers.path(), {Entry(kMac, "10.0.0.1", 9000), Entry(kOther, "10.0.0.2", 0),
                               Entry(kMac, "10.0.0.3", 40), Entry(kMac, "10.0.0.4", -1)}));
    ASSERT_TRUE(watch.found) << watch.notFound;
    EXPECT_EQ(watch.target.host, "10.0.0.3");
    EXPECT_FALSE(watch.target.portGiven);
    EXPECT_EQ(watch.place, "the neighbour tables");
}

TEST(WatchTarget, SectionsInPrecedenceThenEthersNamesThatHaveAnAddress) {
    std::vector<wol::ConfigFile> config(2);
    std::string error;
    // The first file has a section for the MAC but no host key, so the search must go on to the
    // second file instead of stopping at the first matching section.
    ASSERT_TRUE(wol::ParseConfig("[02:00:00:00:00:2a]\ncount = 1\n", "user", {}, config[0], error));
    ASSERT_TRUE(wol::ParseConfig("[02:00:00:00:00:2a]\nhost = nas.lan:2222\n", "system", {},
                                 config[1], error));
    const woltest::TempFile ethers(
        "02:00:00:00:00:01 known.test\n02:00:00:00:00:2a unknown.test\n"
        "02:00:00:00:00:2a known.test\n",
        0644, "ethers");
    wol::WatchPlaces places = Places(ethers.path(), {});
    places.config = config;
    wol::WatchTarget watch = wol::FindWatchTarget(kMac, "", places);
    ASSERT_TRUE(watch.found);
    // The look-up does not know nas.lan, yet it is the target: a host from a section is taken
    // without needing an address, unlike a name from the ethers file.
    EXPECT_EQ(watch.target.host, "nas.lan");
    EXPECT_EQ(watch.target.port, 2222);
    EXPECT_TRUE(watch.target.portGiven);

    // The MAC's first ethers line names it, and that name has no address.
    places.config = {};
    // A later ethers line gives known.test for the same MAC, but only the first one counts, so the
    // search falls through to the name passed here. Both would yield the same host, which is why
    // the check of `place` below is the one that tells them apart.
    watch = wol::FindWatchTarget(kMac, "known.test", places);
    ASSERT_TRUE(watch.found);
    EXPECT_EQ(watch.target.host, "known.test");
    EXPECT_EQ(watch.place, "its name");
}

}  // namespace
