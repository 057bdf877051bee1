// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "wol/Packet.h"
#include "wol/Password.h"

namespace {

using wol::Password;

// A password has four or six bytes: four decimal numbers joined by dots, or six hexadecimal bytes
// in the forms used for a MAC.
TEST(Password, Forms) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;  // empty: refused
    };
    // Blanks and a carriage return around the text are dropped. Dots alone do not decide the form:
    // 0102.0304.0506 is three groups of four hex digits and gives six bytes. 1.2.3.0004 is refused
    // for its extra digits although the value would fit, and aa:bb:cc:dd because four bytes are
    // accepted only in decimal.
    const Case cases[] = {
        {"1.2.3.4", {1, 2, 3, 4}},
        {"0.0.0.0", {0, 0, 0, 0}},
        {"255.255.255.255", {255, 255, 255, 255}},
        {" 192.168.1.10\r", {192, 168, 1, 10}},
        {"aa:bb:cc:dd:ee:ff", {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}},
        {"AA-BB-CC-DD-EE-FF", {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}},
        {"0102.0304.0506", {1, 2, 3, 4, 5, 6}},
        {"010203040506", {1, 2, 3, 4, 5, 6}},
        {"1.2.3", {}},
        {"1.2.3.4.5", {}},
        {"1.2.3.256", {}},
        {"1.2.3.-1", {}},
        {"1.2..4", {}},
        {"1.2.3.0004", {}},
        {"a.b.c.d", {}},
        {"aa:bb:cc:dd", {}},
        {"", {}},
        {"secret", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = wol::ParsePassword(c.text);
        if (c.bytes.empty()) {
            EXPECT_FALSE(p.has_value());
            continue;
        }
        ASSERT_TRUE(p.has_value());
        // Only the first size bytes count, so a wrong length fails here as well as a wrong byte.
        EXPECT_EQ(std::vector<std::uint8_t>(p->bytes.begin(), p->bytes.begin() + p->size), c.bytes);
    }
}

// Comment and blank lines are skipped but a second password is an error, reported with its line
// number. A line that cannot be parsed must not be quoted in the error.
TEST(Password, FileText) {
    std::string error;
    auto p = wol::ParsePasswordFileText("# SecureOn password of the NAS\n\n1.2.3.4\n", error);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->size, 4);
    EXPECT_FALSE(wol::ParsePasswordFileText("", error).has_value());
    EXPECT_EQ(error, "no password in the file");
    EXPECT_FALSE(wol::ParsePasswordFileText("1.2.3.4\n5.6.7.8\n", error).has_value());
    EXPECT_EQ(error, "line 2: more than one password");
    EXPECT_FALSE(wol::ParsePasswordFileText("hunter2\n", error).has_value());
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
}

// The arguments are full file modes, with 0100000 marking a regular file. Read permission for the
// group (040) counts just like that for everyone else (04).
TEST(Password, Modes) {
    EXPECT_FALSE(wol::ReadableByOthers(0100600));
    EXPECT_FALSE(wol::ReadableByOthers(0100400));
    EXPECT_TRUE(wol::ReadableByOthers(0100640));
    EXPECT_TRUE(wol::ReadableByOthers(0100604));
}

TEST(Packet, Bytes) {
    mac::MacAddress mac{{1, 2, 3, 4, 5, 6}};
    auto packet = wol::MagicPacket(mac);
    ASSERT_EQ(packet.size(), 102u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(packet[i], 0xff);
    // Sixteen copies of the MAC follow the six 0xff bytes, 6 + 16 * 6 = 102 in all. For i = 7,
    // packet[13] must be mac.bytes[1], which is 2.
    for (int i = 0; i < 96; ++i)
        EXPECT_EQ(packet[6 + i], mac.bytes[i % 6]) << i;

    Password four{{9, 8, 7, 6}, 4};
    auto withFour = wol::MagicPacket(mac, &four);
    ASSERT_EQ(withFour.size(), 106u);
    EXPECT_EQ(std::vector<std::uint8_t>(withFour.begin() + 102, withFour.end()),
              (std::vector<std::uint8_t>{9, 8, 7, 6}));
    Password six{{1, 2, 3, 4, 5, 6}, 6};
    EXPECT_EQ(wol::MagicPacket(mac, &six).size(), 108u);

    // Destination first, then source, then the EtherType 0x0842 with its high byte first: 6 + 6 +
    // 2 = 14 bytes.
    std::uint8_t header[wol::kEthernetHeaderSize];
    wol::BuildEthernetHeader(mac::MacAddress{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}, mac, header);
    EXPECT_EQ(std::vector<std::uint8_t>(header, header + 14),
              (std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 0x08,
                                         0x42}));
}

}  // namespace
