// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "wol/AddressText.h"

namespace {

using Kind = wol::AddressText::Kind;

// Runs a table of texts through ParseAddressText. An accepted row must match in kind, host and
// scope; a refused row must give no value and a message with the expected beginning.
TEST(AddressText, FormsAndRefusals) {
    struct Case {
        const char* text;
        std::optional<Kind> kind;  // nullopt: refused
        const char* host;          // accepted: the host; refused: the start of the message
        // Rows that leave the scope out still check it: an accepted address without '%' must come
        // back with an empty scope.
        const char* scope = "";
    };
    const Case cases[] = {
        {"192.168.1.255", Kind::Ipv4, "192.168.1.255"},
        {" 127.0.0.1\r", Kind::Ipv4, "127.0.0.1"},
        {"::1", Kind::Ipv6, "::1"},
        {"[::1]", Kind::Ipv6, "::1"},
        {"fe80::1%eth0", Kind::Ipv6, "fe80::1", "eth0"},
        {"[fe80::1%2]", Kind::Ipv6, "fe80::1", "2"},
        {"nas.lan", Kind::HostName, "nas.lan"},
        {"media-pc", Kind::HostName, "media-pc"},
        // Digits and dots are an IPv4 address or nothing: never a look-up.
        {"1.2.3.4.5", std::nullopt, "'1.2.3.4.5' is not an IPv4 address"},
        {"256.1.1.1", std::nullopt, "'256.1.1.1' is not an IPv4 address"},
        {"1.2.3", std::nullopt, "'1.2.3' is not an IPv4 address"},
        {"12345", std::nullopt, "'12345' is not an IPv4 address"},
        {"010.0.0.1", std::nullopt, "'010.0.0.1' is not an IPv4 address"},
        {"0x7f.1", std::nullopt, "'0x7f.1' is not an IPv4 address"},
        {"1..2.3", std::nullopt, "'1..2.3' is not an IPv4 address"},
        {"fe80::1%", std::nullopt, "'fe80::1%' has no valid scope"},
        {"fe80::1%a b", std::nullopt, "'fe80::1%a b' has no valid scope"},
        {"nas%eth0", std::nullopt, "'nas%eth0' is not an IP address or host name"},
        {"a;b", std::nullopt, "'a;b' is not an IP address or host name"},
        {"-x", std::nullopt, "'-x' is not an IP address or host name"},
        {"", std::nullopt, "'' is not an IP address or host name"},
        {"\x1b[2J", std::nullopt, "'\\x1b[2J' is not an IP address or host name"},
        // The unspecified addresses mean this host to a socket: never a destination.
        {"0.0.0.0", std::nullopt, "'0.0.0.0' is the unspecified address"},
        {"::", std::nullopt, "'::' is the unspecified address"},
        {"[::]", std::nullopt, "'[::]' is the unspecified address"},
        {"::%lo", std::nullopt, "'::%lo' is the unspecified address"},
        {"0:0::0", std::nullopt, "'0:0::0' is the unspecified address"},
        {"0.0.0.1", Kind::Ipv4, "0.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto parsed = wol::ParseAddressText(c.text, error);
        if (!c.kind) {
            EXPECT_FALSE(parsed.has_value());
            // Compares the start alone, so the hint after it may be reworded freely. The row with
            // an escape byte expects it spelled out as \x1b, which keeps raw control bytes out of
            // the message.
            EXPECT_TRUE(error.starts_with(c.host)) << error;
            continue;
        }
        // Has to be an ASSERT: the lines below dereference the result.
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_EQ(parsed->kind, *c.kind);
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->scope, c.scope);
    }
}

// The limit is 15 bytes, not characters: five euro signs of three bytes each just fit.
TEST(AddressText, InterfaceNames) {
    // What the kernel takes: any bytes but '/' and white space, UTF-8 and control bytes too.
    for (const char* good : {"lo", "eth0", "enp3s0f1", "br-lan.10", "eth0:1", "veth_a@b", "a",
                             "v\xc3\xa4", "\xff\xfe", "\x1b", "v\x7f", "fifteen-bytes-x",
                             "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"}) {
        EXPECT_EQ(wol::CheckInterfaceName(good), "") << good;
    }
    // The same five euro signs plus one letter make 16 bytes. That "a" is a literal of its own
    // because it is a hex digit, and would otherwise be read as part of the escape \xac.
    for (const char* bad : {"", ".", "..", "a/b", "eth 0", "tab\t", "v\n", "v\r", "v\v", "v\f",
                            "v\xa0", "sixteen-chars-xx",
                            "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
                            "a"}) {
        EXPECT_NE(wol::CheckInterfaceName(bad), "") << bad;
    }
    // The loops above check only whether there is a message; this pins its full wording once.
    EXPECT_EQ(wol::CheckInterfaceName("a/b"),
              "'a/b' is not an interface name (1 to 15 bytes, no '/' and no blanks, not '.' or "
              "'..')");
}

}  // namespace
