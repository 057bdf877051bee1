// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "wol/Config.h"

namespace {

using wol::ConfigFile;
using wol::ConfigParseOptions;
using wol::PasswordSetting;
using wol::Resolved;
using wol::Settings;

// Parses text that is meant to be valid and hands back the result. EXPECT_TRUE does not stop the
// test, so on a failure the parser's message is printed and the caller goes on with whatever the
// file then holds. The folder of the path given here, /etc/wol, is what a relative password-file
// is resolved against.
ConfigFile Parse(const std::string& text, bool isPrivate = false) {
    ConfigFile file;
    std::string error;
    ConfigParseOptions options;
    options.isPrivate = isPrivate;
    // Stands in for the user's home so that "~/nas.pw" gives "/home/u/nas.pw" whoever runs the
    // test.
    options.home = "/home/u";
    EXPECT_TRUE(wol::ParseConfig(text, "/etc/wol/conf", options, file, error)) << error;
    return file;
}

// The counterpart for text that must be refused: it returns the message, which starts with the
// path given here and a line number, as in "c.conf:2: ". If the text is accepted after all, the
// expectation fails here and the comparison in the caller usually fails too.
std::string ParseError(const std::string& text, bool isPrivate = false) {
    ConfigFile file;
    std::string error;
    ConfigParseOptions options;
    options.isPrivate = isPrivate;
    EXPECT_FALSE(wol::ParseConfig(text, "c.conf", options, file, error));
    return error;
}

// The device of the sections written [ 00-11-22-33-44-55 ] and [00:11:22:33:44:55]; both spellings
// must lead to this one key.
const mac::MacAddress kMac{{0, 0x11, 0x22, 0x33, 0x44, 0x55}};

TEST(Config, GeneralKeysAndSections) {
    // The keys before the first header go to general, those after a header to that device. The
    // text also mixes in both comment signs, an empty line, blanks inside a header, a carriage
    // return and three ways to write a MAC.
    ConfigFile f = Parse(
        "# comment\n"
        "; another\n"
        "\n"
        "  address = 192.168.1.255  \r\n"
        "port=7\n"
        "count = 2\n"
        "delay = 0\n"
        "ipv6 = no\n"
        "password-file = pw\n"
        "[ 00-11-22-33-44-55 ]\n"
        "interface = eth1\n"
        "password-file = ~/nas.pw\n"
        "[aabb.ccdd.eeff]\n"
        "raw = yes\n"
        "interface = eth0\n"
        "[00:11:22:33:44:55]\n"
        "port = 40000\n");
    EXPECT_EQ(f.general.address, "192.168.1.255");
    EXPECT_EQ(f.general.port, 7);
    EXPECT_EQ(f.general.count, 2u);
    // Zero is a valid delay, whereas port and count start at 1.
    EXPECT_EQ(f.general.delayMs, 0u);
    EXPECT_EQ(f.general.ipv6, false);
    ASSERT_TRUE(f.general.password);
    EXPECT_EQ(f.general.password->file, "/etc/wol/pw");  // relative to the file's folder
    ASSERT_EQ(f.sections.size(), 2u);                    // the two [00:11:..] sections merged
    const Settings* s = f.sectionFor(kMac);
    ASSERT_NE(s, nullptr);
    // The second section for this MAC sets only port, so the interface from the first one must
    // survive the merge.
    EXPECT_EQ(s->interface, "eth1");
    EXPECT_EQ(s->port, 40000);
    EXPECT_EQ(s->password->file, "/home/u/nas.pw");
    const Settings* raw = f.sectionFor(mac::MacAddress{{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}});
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->raw, true);
    // A MAC without a section gives a null pointer, not an empty Settings, so callers have to test
    // the result before using it.
    EXPECT_EQ(f.sectionFor(mac::MacAddress{}), nullptr);
}

TEST(Config, SectionsOfTheSameMacMergeInFileOrder) {
    // The sections come in the order 0b, 0a, 0b, 0c, 0a, 0b, 0a, so those to be merged are not
    // neighbours and the first MAC in the file is not the lowest.
    ConfigFile f = Parse(
        "[00:00:00:00:00:0b]\nport = 1\n"
        "[00:00:00:00:00:0a]\nport = 2\n"
        "[00:00:00:00:00:0b]\ncount = 3\n"
        "[00:00:00:00:00:0c]\n"
        "[00:00:00:00:00:0a]\nport = 4\n"
        "[00:00:00:00:00:0b]\nport = 5\ninterface = eth0\nraw = yes\nunicast = yes\n"
        "[00:00:00:00:00:0a]\ndelay = 6\n");
    ASSERT_EQ(f.sections.size(), 3u);
    // Sections end up sorted by MAC, not in file order. The strict comparison also rules out a MAC
    // that is listed twice.
    EXPECT_TRUE(f.sections[0].first < f.sections[1].first);
    EXPECT_TRUE(f.sections[1].first < f.sections[2].first);
    const Settings* a = f.sectionFor(mac::MacAddress{{0, 0, 0, 0, 0, 0x0a}});
    const Settings* b = f.sectionFor(mac::MacAddress{{0, 0, 0, 0, 0, 0x0b}});
    const Settings* c = f.sectionFor(mac::MacAddress{{0, 0, 0, 0, 0, 0x0c}});
    ASSERT_TRUE(a && b && c);
    // Merging goes key by key, with the later value winning: 0a has port 2, then 4, and gains
    // delay 6 from its last section. For 0b, port goes from 1 to 5 while count 3 from its middle
    // section stays.
    EXPECT_EQ(a->port, 4);
    EXPECT_EQ(a->delayMs, 6u);
    EXPECT_EQ(b->port, 5);
    EXPECT_EQ(b->count, 3u);
    EXPECT_EQ(b->unicast, true);
    EXPECT_EQ(b->interface, "eth0");
    // A header with no keys still makes an entry, but its port stays unset instead of taking the
    // default. Resolve relies on that difference to let a lower layer supply the value.
    EXPECT_FALSE(c->port.has_value());
}

TEST(Config, AHostOnlyInASectionAndSectionsWithOtherHostsApart) {
    // Two sections alike but for their host keep their own.
    ConfigFile f = Parse(
        "[00:00:00:00:00:0a]\ncount = 1\nhost = nas.lan:2222\n"
        "[00:00:00:00:00:0b]\ncount = 1\nhost = [fd00::5]:22\n"
        "[00:00:00:00:00:0a]\nport = 7\n");
    const mac::MacAddress a{{0, 0, 0, 0, 0, 0x0a}};
    const mac::MacAddress b{{0, 0, 0, 0, 0, 0x0b}};
    ASSERT_TRUE(f.hostFor(a) && f.hostFor(b) && f.sectionFor(a));
    EXPECT_EQ(*f.hostFor(a), "nas.lan:2222");
    // The third section adds port to the first one's device and must not drop the host read
    // earlier.
    EXPECT_EQ(f.sectionFor(a)->port, 7);
    EXPECT_EQ(*f.hostFor(b), "[fd00::5]:22");
    EXPECT_EQ(f.hostFor(mac::MacAddress{{0, 0, 0, 0, 0, 0x0c}}), nullptr);
    // A later host key of the same MAC wins.
    EXPECT_EQ(*Parse("[00:00:00:00:00:0a]\nhost = a\n[00:00:00:00:00:0a]\nhost = b\n").hostFor(a),
              "b");
    // The value itself would be fine; it is the place that is refused, since a host before any
    // header belongs to no device.
    EXPECT_EQ(ParseError("host = nas\n"),
              "c.conf:1: host belongs in a device's section ([MAC]): it names where that device "
              "is watched with --wait-up");
    // Port 0 is out of range, and the message quotes the whole value and gives the line of the
    // key, not that of the header.
    EXPECT_EQ(ParseError("[00:11:22:33:44:55]\nhost = nas:0\n"),
              "c.conf:2: host needs HOST[:PORT] (an address or host name), not 'nas:0'");
    EXPECT_EQ(ParseError("[00:11:22:33:44:55]\nhost = a;b\n"),
              "c.conf:2: host needs HOST[:PORT] (an address or host name), not 'a;b'");
}

TEST(Config, Booleans) {
    for (const char* yes : {"yes", "YES", "true", "on", "1"})
        EXPECT_EQ(wol::ParseBool(yes), true);
    for (const char* no : {"no", "False", "off", "0"})
        EXPECT_EQ(wol::ParseBool(no), false);
    // Unknown words give nullopt, distinct from false, so that a mistyped value can be reported
    // instead of being read as "no".
    EXPECT_EQ(wol::ParseBool("maybe"), std::nullopt);
}

TEST(Config, MalformedFilesNameTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"port = 9\nbogus line\n", "c.conf:2: expected 'key = value' or '[MAC]'"},
        {"\n\ncolour = red\n", "c.conf:3: unknown key 'colour'"},
        {"port = 0\n", "c.conf:1: port must be a number from 1 to 65535, not '0'"},
        {"port = 65536\n", "c.conf:1: port must be"},
        {"port = nine\n", "c.conf:1: port must be"},
        {"count = 0\n", "c.conf:1: count must be a number from 1 to 100"},
        {"count = 101\n", "c.conf:1: count must be"},
        {"delay = -1\n", "c.conf:1: delay must be"},
        {"delay = 10001\n", "c.conf:1: delay must be"},
        {"ipv6 = maybe\n", "c.conf:1: ipv6 must be yes or no, not 'maybe'"},
        {"[00:11:22:33:44]\n", "c.conf:1: section '00:11:22:33:44' is not a MAC address"},
        {"[00:11:22:33:44:55\n", "c.conf:1: a section header must end with ']'"},
        {"= 5\n", "c.conf:1: a key is missing before '='"},
        {"# x\nraw = yes\n", "c.conf:2: raw needs an interface"},
        {"interface = eth0\nraw = yes\naddress = 10.0.0.255\n",
         "c.conf:3: raw and address exclude"},
        {"[00:11:22:33:44:55]\nraw = yes\n",
         "c.conf:2: raw needs an interface (in section [00:11:22:33:44:55])"},
        // A clash of destination keys is told at the line of the key at fault.
        {"port = 9\n\nunicast = yes\ncount = 2\n", "c.conf:3: unicast needs raw"},
        {"unicast = yes\ninterface = eth0\n", "c.conf:1: unicast needs raw"},
        {"[00:11:22:33:44:55]\ncount = 1\nunicast = on\n",
         "c.conf:3: unicast needs raw (a frame to the device's own MAC is a raw frame) (in "
         "section"},
        {"raw = yes\ninterface = eth0\nport = 9\nipv6 = yes\n",
         "c.conf:4: raw and ipv6 exclude each other"},
        {"ipv6 = yes\nraw = yes\ninterface = eth0\n", "c.conf:2: raw and ipv6 exclude"},
        {"password = 1.2.3.4\n",
         "c.conf:1: a password may only be kept in a file that others cannot read"},
        {"bad \x1b[2J line\n", "c.conf:1: expected 'key = value' or '[MAC]'"},
        // Values are checked as the file is read, not when they are used.
        {"address = 1.2.3.4.5\n", "c.conf:1: address: '1.2.3.4.5' is not an IPv4 address"},
        {"\n[00:11:22:33:44:55]\naddress = 256.1.1.1\n",
         "c.conf:3: address: '256.1.1.1' is not an IPv4 address"},
        {"address = 127.1\n", "c.conf:1: address: '127.1' is not an IPv4 address"},
        {"address = 0x7f000001\n", "c.conf:1: address: '0x7f000001' is not an IPv4 address"},
        {"address = nas;reboot\n", "c.conf:1: address: 'nas;reboot' is not an IP address"},
        {"address = fe80::1%a/b\n", "c.conf:1: address: 'fe80::1%a/b' has no valid scope"},
        {"interface = eth 0\n", "c.conf:1: interface: 'eth 0' is not an interface name"},
        {"interface = a-name-far-too-long0\n", "c.conf:1: interface: 'a-name-far-too-long0'"},
        {"[00:11:22:33:44:55]\ninterface = ../x\n", "c.conf:2: interface: '../x' is not"},
        // Every line of the file is bounded.
        {"port = 9\n# " + std::string(5000, 'x') + "\nport = 7\n",
         "c.conf:2: line too long (more than 4096 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsed as a file that is not private, which the case with a valid inline password
        // depends on to be refused.
        std::string error = ParseError(c.text);
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
}

TEST(Config, ByteOrderMarkAndLongestLine) {
    // Two bytes of "# " and 4094 of filler make exactly 4096, the longest line allowed, so the
    // line feed is not counted. The byte order mark must be dropped first, or it would become part
    // of the first key.
    ConfigFile f = Parse("\xEF\xBB\xBFport = 7\n# " + std::string(4094, 'x') + "\n");
    EXPECT_EQ(f.general.port, 7);
}

TEST(Config, MistypedLinesNeverShowTheirText) {
    // A line that is not "key = value" may well be a secret typed with the
    // wrong separator: only its number, and our key name, are shown.
    struct Case {
        std::string text;
        std::string error;
        // A piece of the typed text that must not turn up anywhere in the message, even after the
        // prefix compared above.
        std::string secret;
    };
    const Case cases[] = {
        {"password: 11:22:33:44:55:66\n",
         "c.conf:1: expected 'key = value' or '[MAC]' (the key 'password' needs '=')", "11:22"},
        {"# nas\npassword 10.20.30.40\n",
         "c.conf:2: expected 'key = value' or '[MAC]' (the key 'password' needs '=')", "10.20"},
        {"hunter2\n", "c.conf:1: expected 'key = value' or '[MAC]'", "hunter2"},
        {"passwd 99.88.77.66\n", "c.conf:1: expected 'key = value' or '[MAC]'", "99.88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text must stay hidden, and the message the same, whether or not the file may hold
        // passwords.
        for (const bool isPrivate : {false, true}) {
            std::string error = ParseError(c.text, isPrivate);
            EXPECT_TRUE(error.starts_with(c.error)) << error;
            EXPECT_EQ(error.find(c.secret), std::string::npos) << error;
        }
    }
    // Here the separator is right and the value is wrong. The file has to be private, or the key
    // could be refused for its place before the value matters.
    std::string error = ParseError("password = 11:22:33\n", true);
    EXPECT_TRUE(error.starts_with("c.conf:1: password is not a SecureOn password")) << error;
    EXPECT_EQ(error.find("11:22"), std::string::npos) << error;
}

TEST(Config, PasswordKeyOnlyInAPrivateFileAndNeverInMessages) {
    ConfigFile f = Parse("password = 1.2.3.4\n", true);
    ASSERT_TRUE(f.general.password);
    EXPECT_EQ(f.general.password->kind, PasswordSetting::Kind::Inline);
    // The dotted form gives a four-byte password.
    EXPECT_EQ(f.general.password->value.size, 4);
    std::string error = ParseError("password = s3cr3t-v4lue\n", true);
    EXPECT_TRUE(error.starts_with("c.conf:1: password is not a SecureOn password")) << error;
    EXPECT_EQ(error.find("s3cr3t"), std::string::npos);
    // An empty value clears a password set below.
    ConfigFile cleared = Parse("[00:11:22:33:44:55]\npassword-file =\n");
    // The password is present with kind None, which is not the same as unset: Resolve stops at it,
    // as PasswordPrecedence shows.
    EXPECT_EQ(cleared.sectionFor(kMac)->password->kind, PasswordSetting::Kind::None);
}

// Makes a layer with no key set but its name; Resolve reports that name as destinationOrigin when
// the layer supplies the destination.
Settings Layer(const char* origin) {
    Settings s;
    s.origin = origin;
    return s;
}

TEST(Config, PrecedenceKeyByKey) {
    Settings command = Layer("cmd"), section = Layer("section"), user = Layer("user"),
             system = Layer("system");
    system.port = 1;
    system.count = 5;
    system.delayMs = 7;
    user.port = 2;
    section.count = 4;
    command.delayMs = 0;
    // Highest precedence first. A null entry stands for a layer that does not exist and is
    // skipped.
    const Settings* layers[] = {&command, &section, nullptr, &user, &system};
    // For each of these keys the first layer that sets it wins. Port is unset in command and
    // section, so user's 2 beats system's 1; count 4 comes from section, over system's 5. The
    // delay of 0 in command beats system's 7, because a zero that was set counts as set.
    Resolved r = wol::Resolve(layers);
    EXPECT_EQ(r.port, 2);
    EXPECT_EQ(r.count, 4u);
    EXPECT_EQ(r.delayMs, 0u);
    EXPECT_EQ(r.address, "");
    EXPECT_FALSE(r.ipv6);

    // With no layer at all, the built-in defaults must come through.
    const Settings* none[] = {nullptr};
    Resolved defaults = wol::Resolve(none);
    EXPECT_EQ(defaults.port, wol::kDefaultPort);
    EXPECT_EQ(defaults.count, wol::kDefaultCount);
    EXPECT_EQ(defaults.delayMs, wol::kDefaultDelayMs);
    EXPECT_EQ(defaults.password.kind, PasswordSetting::Kind::None);
    // The default wake must stay short: Dorvale's window waits for it.
    EXPECT_LT((wol::kDefaultCount - 1) * wol::kDefaultDelayMs, 100u);
}

// Unlike port or count, address, interface and ipv6 are taken together from the highest layer that
// sets one of them. Mixing them could join one layer's interface with an address meant for another
// network.
TEST(Config, DestinationComesFromOneLayer) {
    Settings command = Layer("cmd"), section = Layer("section"), general = Layer("general");
    general.address = "192.168.1.255";
    general.interface = "eth0";
    section.interface = "eth1";
    {
        // The command layer sets no destination key, so it is passed over and section decides,
        // though it has only an interface.
        const Settings* layers[] = {&command, &section, &general};
        Resolved r = wol::Resolve(layers);
        EXPECT_EQ(r.interface, "eth1");
        EXPECT_EQ(r.address, "");  // not mixed with the general address
        EXPECT_EQ(r.destinationOrigin, "section");
    }
    // Setting ipv6 alone is enough to claim the destination, so the section's eth1 must now
    // disappear as well.
    command.ipv6 = true;
    {
        const Settings* layers[] = {&command, &section, &general};
        Resolved r = wol::Resolve(layers);
        EXPECT_TRUE(r.ipv6);
        EXPECT_EQ(r.interface, "");
        EXPECT_EQ(r.destinationOrigin, "cmd");
    }
    {
        // With the upper layers absent, both keys of general are used, since they come from the
        // same layer.
        const Settings* layers[] = {nullptr, nullptr, &general};
        Resolved r = wol::Resolve(layers);
        EXPECT_EQ(r.address, "192.168.1.255");
        EXPECT_EQ(r.interface, "eth0");
    }
}

TEST(Config, PasswordPrecedence) {
    Settings section = Layer("s"), general = Layer("g");
    general.password = PasswordSetting{PasswordSetting::Kind::File, "/g", {}, {}};
    section.password = PasswordSetting{};  // "password-file =" in the section
    const Settings* layers[] = {&section, &general};
    // The section's None is found first and ends the search, so the general file must not come
    // back.
    EXPECT_EQ(wol::Resolve(layers).password.kind, PasswordSetting::Kind::None);
    // The same general layer alone still yields its file, which shows that the section is what
    // cleared it above.
    const Settings* onlyGeneral[] = {&general};
    EXPECT_EQ(wol::Resolve(onlyGeneral).password.file, "/g");
}

}  // namespace
