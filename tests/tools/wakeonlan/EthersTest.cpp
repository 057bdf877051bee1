// SPDX-License-Identifier: GPL-3.0-or-later
// /etc/ethers: what a line means, which line a name or a MAC finds, and how
// far the file is read.
#include <gtest/gtest.h>

#include "Process.h"
#include "wol/Ethers.h"
#include "wol/Lines.h"
#include "wol/NeighbourNames.h"

namespace {

using wol::EthersIndex;

template <typename Names>
std::string Found(Names& names, std::string_view name) {
    const auto mac = names.find(name);
    return mac ? mac::FormatMac(*mac) : "-";
}

TEST(Ethers, NamesFindTheirFirstLine) {
    const std::string longName(4000, 'n');
    const EthersIndex index = EthersIndex::FromText(
        "# the office\n"
        "02:00:00:00:00:01 nas\n"
        "02:00:00:00:00:02 NAS\n"  // the same name again: the first line wins
        "\t2:0:0:0:0:3\tmedia-pc.lan   # the media player\n"
        "02:00:00:00:00:04 drucker-büro extra words\n"
        "02-00-00-00-00-05 " +
        longName +
        "\r\n"
        "not-a-mac broken\n"
        "02:00:00:00:00:06\n"
        "02:00:00:00:00:07 #hidden\n"
        "02:00:00:00:00:08 last");  // no line feed at the end
    struct Case {
        std::string name;
        const char* mac;
    };
    const Case cases[] = {
        {"nas", "02:00:00:00:00:01"},
        {"Nas", "02:00:00:00:00:01"},
        {"media-pc.lan", "02:00:00:00:00:03"},
        {"MEDIA-PC.LAN", "02:00:00:00:00:03"},
        {"drucker-büro", "02:00:00:00:00:04"},
        {"DRUCKER-BüRO", "02:00:00:00:00:04"},  // ASCII letters only change case
        {"drucker-bÜro", "-"},
        {longName, "02:00:00:00:00:05"},
        {longName.substr(1), "-"},
        {"broken", "-"},
        {"extra", "-"},
        {"hidden", "-"},
        {"#hidden", "-"},
        {"last", "02:00:00:00:00:08"},
        {"las", "-"},
        {"lastt", "-"},
        {"", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        EXPECT_EQ(Found(index, c.name), c.mac);
    }
    EXPECT_EQ(index.size(), 5u);  // one entry per name
}

TEST(Ethers, TheFileIsReadOnceWhenFirstNeeded) {
    woltest::TempFile file("02:00:00:00:00:01 nas\n", 0644, "ethers");
    wol::EthersFile ethers(file.path());
    ASSERT_TRUE(ethers.find("nas"));
    // Read at the first look-up: later changes to the file are not seen.
    {
        woltest::TempFile other("02:00:00:00:00:02 tv\n", 0644, "ethers");
        ASSERT_EQ(rename(other.path().c_str(), file.path().c_str()), 0);
    }
    EXPECT_FALSE(ethers.find("tv"));
    EXPECT_EQ(ethers.problem(), "");

    wol::EthersFile missing(file.folder() + "/none");
    EXPECT_FALSE(missing.find("nas"));
    EXPECT_EQ(missing.problem(), "");  // no file: no names, and nothing to say
    wol::EthersFile folder(file.folder());
    EXPECT_FALSE(folder.find("nas"));
    EXPECT_EQ(folder.problem(), "cannot read '" + file.folder() + "': Is a directory");
}

TEST(Ethers, NamesAndMacsAreLookedUpInTheSameLines) {
    // Line kMaxEthersLines is the last one read; a line longer than
    // kMaxLineBytes is skipped, even one that arrives whole in one read.
    std::string text =
        "\xEF\xBB\xBF 02:00:00:00:00:01 first\n"
        "02:00:00:00:00:02 " +
        std::string(wol::kMaxLineBytes, 'x') + "\n";
    text.append(wol::kMaxEthersLines - 3, '\n');
    text += "02:00:00:00:00:03 last-read\n02:00:00:00:00:04 not-read\n";
    woltest::TempFile file(text, 0644, "ethers");
    struct Case {
        const char* mac;
        std::string name;
        bool read;
    };
    const Case cases[] = {
        {"02:00:00:00:00:01", "first", true},
        {"02:00:00:00:00:02", std::string(wol::kMaxLineBytes, 'x'), false},
        {"02:00:00:00:00:03", "last-read", true},
        {"02:00:00:00:00:04", "not-read", false},
    };
    std::set<mac::MacAddress> wanted;
    for (const Case& c : cases) {
        wanted.insert(*mac::ParseMac(c.mac));
    }
    wol::EthersFile ethers(file.path());
    const std::map<mac::MacAddress, std::string> names = wol::EthersNames(file.path(), wanted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        EXPECT_EQ(Found(ethers, c.name), c.read ? c.mac : "-");
        const auto named = names.find(*mac::ParseMac(c.mac));
        EXPECT_EQ(named != names.end() ? named->second : "-", c.read ? c.name : "-");
    }
    EXPECT_EQ(ethers.problem(), file.path() + ":" + std::to_string(wol::kMaxEthersLines) +
                                    ": too many lines (1000000 lines or 64 MiB): the rest is "
                                    "not read");

    // An endless file ends the reading of both after a line of 1 MiB.
    wol::EthersFile zeros("/dev/zero");
    EXPECT_FALSE(zeros.find("nas"));
    EXPECT_TRUE(wol::EthersNames("/dev/zero", wanted).empty());
}

}  // namespace
