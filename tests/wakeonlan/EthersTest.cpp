// SPDX-License-Identifier: GPL-3.0-or-later
// The index of /etc/ethers: what a line means and which line a name finds.
#include <gtest/gtest.h>

#include "Process.h"
#include "wol/Ethers.h"

namespace {

using wol::EthersIndex;

std::string Found(const EthersIndex& index, std::string_view name) {
    const auto mac = index.find(name);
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

}  // namespace
