// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>

#include "wol/Entries.h"

namespace {

using mac::FormatMac;
using wol::EntryList;

// /etc/ethers as the tests see it: "nas" and "media-pc.lan" are known.
std::optional<mac::MacAddress> FakeEthers(const std::string& name) {
    // The third name has eleven hex digits, so it is no MAC address. It is also what is left of
    // "aabbccddeeff" when its first letter is lost, so a reader that skips one character too many
    // would get this device instead of an error.
    static const std::map<std::string, mac::MacAddress> known = {
        {"nas", {{0x02, 0, 0, 0, 0, 0x01}}},
        {"media-pc.lan", {{0x02, 0, 0, 0, 0, 0x02}}},
        {"abbccddeeff", {{0x02, 0, 0, 0, 0, 0x03}}},
    };
    const auto found = known.find(name);
    return found == known.end() ? std::nullopt : std::optional(found->second);
}

// One input and all that reading it must give. Both lists are compared in full length and order,
// so an empty problems list means that no message may appear.
struct FileCase {
    const char* label;
    std::string text;
    std::vector<std::string> macs;      // formatted, in order; "MAC > ADDRESS[ PORT]" if listed
    std::vector<std::string> problems;  // prefixes of the messages
};

// Turns the list into texts that can be compared. The destination is shown beside its device, so a
// destination tied to the wrong device shows up as a difference.
std::vector<std::string> Listed(const EntryList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.macs.size(); ++i) {
        std::string text = FormatMac(list.macs[i]);
        // destinationOf is empty when no device has its own destination. Otherwise it runs
        // parallel to macs and holds 0 for none or the position in destinations plus one. If only
        // the second of three devices has an address, it holds 0, 1, 0.
        const std::uint32_t d = list.destinationOf.empty() ? 0 : list.destinationOf[i];
        if (d != 0) {
            // The 1 is taken off again here: the value 1 means destinations[0].
            const wol::Settings& layer = list.destinations[d - 1];
            // The address is read without a check, so each layer in destinations must have one.
            // The port may be missing.
            text += " > " + *layer.address;
            if (layer.port) {
                text += " " + std::to_string(*layer.port);
            }
        }
        out.push_back(text);
    }
    return out;
}

void ExpectList(const FileCase& c, const EntryList& list) {
    EXPECT_EQ(Listed(list), c.macs);
    // The loop below indexes list.problems by the size of c.problems, so a difference in size must
    // stop here. ASSERT leaves only this helper, and the caller goes on with its next case.
    ASSERT_EQ(list.problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
        EXPECT_TRUE(list.problems[i].starts_with(c.problems[i])) << list.problems[i];
    }
}

// A bad line costs only itself: the lines around it are still read, and blank lines and comments
// count towards the line numbers.
TEST(Entries, ListFiles) {
    const FileCase cases[] = {
        {"one per line",
         "00:11:22:33:44:55\naabb.ccdd.eeff\n",
         {"00:11:22:33:44:55", "aa:bb:cc:dd:ee:ff"},
         {}},
        {"no final newline", "00:11:22:33:44:55", {"00:11:22:33:44:55"}, {}},
        {"crlf, blanks and comments",
         "# devices\r\n\r\n  00-11-22-33-44-55  \r\n\t# indented comment\r\n   "
         "\r\n001122334456\r\n",
         {"00:11:22:33:44:55", "00:11:22:33:44:56"},
         {}},
        {"name mac",
         "nas 00:11:22:33:44:55\nliving room pc\t0:1:2:3:4:5\n",
         {"00:11:22:33:44:55", "00:01:02:03:04:05"},
         {}},
        {"mac name (ethers order)", "00:11:22:33:44:55 nas\n", {"00:11:22:33:44:55"}, {}},
        {"dorvale list file",
         "NAS| 00:11:22:33:44:55\r\nMy PC | aabb.ccdd.eeff\r\n",
         {"00:11:22:33:44:55", "aa:bb:cc:dd:ee:ff"},
         {}},
        {"names to look up", "nas\nmedia-pc.lan\n", {"02:00:00:00:00:01", "02:00:00:00:00:02"}, {}},
        {"bad lines keep their numbers",
         "00:11:22:33:44:55\n\nnot a mac at all\n00:11:22:33:44:56\nNAS| 00:11:22:33\n"
         "NAS|\n$(reboot)\n",
         {"00:11:22:33:44:55", "00:11:22:33:44:56"},
         {"list.txt:3: no MAC address on the line 'not a mac at all'",
          "list.txt:5: '00:11:22:33' is not a MAC address", "list.txt:6: no MAC address after '|'",
          "list.txt:7: '$(reboot)' is not a MAC address"}},
        {"control characters are escaped",
         "\x1b[31mred 00:11\n",
         {},
         {"list.txt:1: no MAC address on the line '\\x1b[31mred 00:11'"}},
        {"empty", "", {}, {}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "00:11:22:33:44:55\n",
         {"00:11:22:33:44:55"},
         {}},
        {"byte order mark before a comment",
         "\xEF\xBB\xBF# list\nnas\n",
         {"02:00:00:00:00:01"},
         {}},
        {"a mark later is no mark",
         "nas\n\xEF\xBB\xBF"
         "00:11:22:33:44:55\n",
         {"02:00:00:00:00:01"},
         {"list.txt:2: '\\xef\\xbb\\xbf00:11:22:33:44:55' is not a MAC address"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with an empty list, so devices and problems of an earlier case cannot
        // count in this one.
        EntryList list;
        wol::AddListText(list, c.text, "list.txt", FakeEthers);
        ExpectList(c, list);
    }
}

TEST(Entries, DorvaleLinesAreReadAsDorvaleReadsThem) {
    // The MAC text starts two characters after the first '|' (one right after it
    // when no blank follows the bar) and runs to the end of the line, as Dorvale
    // hands it to the command.
    const FileCase cases[] = {
        {"first bar, not last", "x|y| 0:0:0:0:0:1\n", {}, {"d:1: 'y| 0:0:0:0:0:1' is not a MAC"}},
        {"bar in the MAC part", "PC| 00:11:22:33:44:55|x\n", {}, {"d:1: '00:11:22:33:44:55|x'"}},
        {"no blank after the bar: the text starts right after it",
         "NAS|aa:bb:cc:dd:ee:ff\nPC|x00:11:22:33:44:66\nTV|\t 0:1:2:3:4:5 \r\n",
         {"aa:bb:cc:dd:ee:ff", "00:01:02:03:04:05"},
         {"d:2: 'x00:11:22:33:44:66' is not a MAC"}},
        {"characters, not bytes: a two-byte letter after the bar is kept",
         "Caf\xc3\xa9|\xc3\xa9"
         "00:11:22:33:44:55\n",
         {},
         {"d:1: '\\xc3\\xa900:11:22:33:44:55' is not a MAC"}},
        {"a name after the bar is looked up", "NAS| nas\n", {"02:00:00:00:00:01"}, {}},
        {"no first letter is lost",
         "PC|aabbccddeeff\nPC|abbccddeeff\n",
         {"aa:bb:cc:dd:ee:ff", "02:00:00:00:00:03"},  // the second a name
         {}},
        {"a text that Dorvale would not pass",
         "PC| -v\n",
         {},
         {"d:1: the text after '|' begins with '-'"}},
        {"nothing after the bar", "PC|\nPC| \r\n", {}, {"d:1: no MAC address", "d:2: no MAC"}},
        {"bar in a comment", "# LABEL| MAC\n", {}, {}},
        {"carriage return at the end", "NAS| 00:11:22:33:44:55\r\n", {"00:11:22:33:44:55"}, {}},
        {"cut to what Dorvale passes",
         "PC| " + std::string(240, ' ') + "00:11:22:33:44:55\n",
         {},
         {"d:1: '      "}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        EntryList list;
        wol::AddListText(list, c.text, "d", FakeEthers);
        ExpectList(c, list);
    }
}

// When the address or the port is bad, the device is left out as well. Keeping it would send its
// wake to a destination the line did not name.
TEST(Entries, LinesWithAnAddressAndPort) {
    // Brackets around an IPv6 address are taken off, so "[fe80::1%eth0]" is stored as
    // "fe80::1%eth0". A word such as "nas.lan" with no port after it is a label, but one made of
    // digits and dots must be a valid IPv4 address.
    const FileCase cases[] = {
        {"mac and ipv4", "00:11:22:33:44:55 127.0.0.1\n", {"00:11:22:33:44:55 > 127.0.0.1"}, {}},
        {"mac, ipv4 and port",
         "00:11:22:33:44:55 192.168.1.255 7\n00:11:22:33:44:66\t192.168.1.255\t7\n",
         {"00:11:22:33:44:55 > 192.168.1.255 7", "00:11:22:33:44:66 > 192.168.1.255 7"},
         {}},
        {"mac and ipv6",
         "00:11:22:33:44:55 ::1 9\n00:11:22:33:44:66 [fe80::1%eth0]\n",
         {"00:11:22:33:44:55 > ::1 9", "00:11:22:33:44:66 > fe80::1%eth0"},
         {}},
        {"others keep no address",
         "00:11:22:33:44:55\n00:11:22:33:44:66 127.0.0.1\n00:11:22:33:44:77 nas\n",
         {"00:11:22:33:44:55", "00:11:22:33:44:66 > 127.0.0.1", "00:11:22:33:44:77"},
         {}},
        {"a label that is a host name stays a label",
         "00:11:22:33:44:55 nas.lan\n",
         {"00:11:22:33:44:55"},
         {}},
        {"digits and dots that are no address",
         "00:11:22:33:44:55 256.1.1.1\n00:11:22:33:44:55 1.2.3.4.5 9\n",
         {},
         {"h:1: '256.1.1.1' is not an IPv4 address", "h:2: '1.2.3.4.5' is not an IPv4 address"}},
        {"bad ports",
         "00:11:22:33:44:55 127.0.0.1 0\n00:11:22:33:44:55 127.0.0.1 65536\n"
         "00:11:22:33:44:55 127.0.0.1 nine\n",
         {},
         {"h:1: port must be a number from 1 to 65535, not '0'", "h:2: port must be",
          "h:3: port must be a number from 1 to 65535, not 'nine'"}},
        {"words beyond the port",
         "00:11:22:33:44:55 127.0.0.1 9 office\n",
         {},
         {"h:1: expected 'MAC ADDRESS [PORT]' on a line with an address, found 4 words"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        EntryList list;
        wol::AddListText(list, c.text, "h", FakeEthers);
        ExpectList(c, list);
    }
    // The same address and port are one layer, with the first line as origin.
    EntryList list;
    wol::AddListText(list, "00:11:22:33:44:55 127.0.0.1\n00:11:22:33:44:66 127.0.0.1\n", "h",
                     FakeEthers);
    ASSERT_EQ(list.destinations.size(), 1u);
    EXPECT_EQ(list.destinations[0].origin, "h:1");
    // A line without a port leaves it unset instead of storing the default, so the port can still
    // come from another layer.
    EXPECT_FALSE(list.destinations[0].port.has_value());
}

TEST(Entries, TheWordAfterTheMacIsADestinationOrALabelNeverBoth) {
    // Ends with a blank, so that a case can append the next word directly.
    const std::string m = "00:11:22:33:44:55 ";
    // The form in which Listed shows a device with a destination. A case that expects the bare MAC
    // address therefore also checks that the words were taken as a label.
    const std::string sent = "00:11:22:33:44:55 > ";
    const FileCase cases[] = {
        // Destinations, in the forms of other wake tools' lists and of addresses with a port.
        {"host name and port", m + "nas.example.com 7\n", {sent + "nas.example.com 7"}, {}},
        {"short host name and port", m + "nas 7\n", {sent + "nas 7"}, {}},
        {"ipv4:port", m + "192.168.1.255:7\n", {sent + "192.168.1.255 7"}, {}},
        {"host:port", m + "nas:7\n", {sent + "nas 7"}, {}},
        {"[ipv6]:port", m + "[::1]:7\n", {sent + "::1 7"}, {}},
        {"[scoped ipv6]:port", m + "[fe80::1%eth0]:7\n", {sent + "fe80::1%eth0 7"}, {}},
        {"ipv6 without brackets takes no port in it", m + "::1:7\n", {sent + "::1:7"}, {}},
        {"[ipv6] and port", m + "[::1] 7\n", {sent + "::1 7"}, {}},
        // Anything that looks like an address or a port and is none is refused.
        {"prefix length", m + "127.0.0.1/8\n", {}, {"h:1: '127.0.0.1/8' is not an IP address"}},
        {"comma", m + "127.0.0.1,7\n", {}, {"h:1: '127.0.0.1,7' is not an IP address"}},
        {"semicolon", m + "127.0.0.1;reboot\n", {}, {"h:1: '127.0.0.1;reboot' is not an IP"}},
        {"number in another base", m + "0x7f.1 7\n", {}, {"h:1: '0x7f.1' is not an IPv4 address"}},
        {"number alone", m + "0x7f.1\n", {}, {"h:1: '0x7f.1' is not an IPv4 address"}},
        {"a port alone", m + "7\n", {}, {"h:1: '7' is not an IPv4 address"}},
        {"port 0", m + "192.168.1.255:0\n", {}, {"h:1: '192.168.1.255:0': port must be"}},
        {"empty port", m + "nas:\n", {}, {"h:1: 'nas:': port must be"}},
        {"no host", m + ":7\n", {}, {"h:1: ':7' has no address before its port"}},
        {"two ports", m + "[::1]:7 8\n", {}, {"h:1: '[::1]:7' already has a port"}},
        {"open bracket", m + "[::1\n", {}, {"h:1: '[::1' has no ']'"}},
        {"name in brackets", m + "[nas]:7\n", {}, {"h:1: '[nas]:7' is not an IPv6 address"}},
        {"bad text after brackets", m + "[::1]x\n", {}, {"h:1: '[::1]x' is not an address"}},
        {"no host name before a port",
         m + "K\xc3\xbc"
             "che 7\n",
         {},
         {"h:1: 'K\\xc3\\xbcche' is not"}},
        {"words after a host and port", m + "nas 7 office\n", {}, {"h:1: expected 'MAC ADDRESS"}},
        {"unspecified", m + "0.0.0.0\n", {}, {"h:1: '0.0.0.0' is the unspecified address"}},
        {"unspecified ipv6 with port",
         m + "[::]:9\n",
         {},
         {"h:1: '[::]:9': '::' is the unspecified address"}},
        // Two MAC addresses are two devices on one line: which one is meant is not guessed.
        {"two macs", m + "00:11:22:33:44:66\n", {}, {"h:1: two MAC addresses on one line"}},
        {"label of twelve hex digits", m + "deadbeef0001\n", {}, {"h:1: two MAC addresses"}},
        {"label between two macs", m + "pc 0:1:2:3:4:5\n", {}, {"h:1: two MAC addresses"}},
        {"label then two macs", "pc " + m + "aabb.ccdd.eeff\n", {}, {"h:1: two MAC addresses"}},
        // Labels: words after the MAC that are no address and no host with a port, or words
        // before it.
        {"ethers form", m + "nas\n", {"00:11:22:33:44:55"}, {}},
        {"words", m + "living room\n", {"00:11:22:33:44:55"}, {}},
        {"a word that begins with a digit", m + "2nd floor\n", {"00:11:22:33:44:55"}, {}},
        {"utf-8",
         m + "K\xc3\xbc"
             "che\n",
         {"00:11:22:33:44:55"},
         {}},
        {"a slash in a word", m + "office/printer\n", {"00:11:22:33:44:55"}, {}},
        {"label first", "living room " + m + "\n", {"00:11:22:33:44:55"}, {}},
        {"address before the mac",
         "192.168.1.255 " + m + "\n",
         {},
         {"h:1: '192.168.1.255' stands before"}},
        {"host:port before the mac", "nas:9 " + m + "\n", {}, {"h:1: 'nas:9' stands before"}},
        {"mac between words",
         "pc " + m + "room\n",
         {},
         {"h:1: the MAC address '00:11:22:33:44:55' must be"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        EntryList list;
        wol::AddListText(list, c.text, "h", FakeEthers);
        ExpectList(c, list);
    }
    // One destination written two ways is one layer.
    EntryList list;
    // "[::1]:9", "::1 9" and "[::1] 9" all mean address ::1 and port 9. They can only share one
    // layer if the parsed values are compared and not the text of the lines.
    wol::AddListText(list, m + "[::1]:9\n" + m + "::1 9\n00:11:22:33:44:66 [::1] 9\n", "h",
                     FakeEthers);
    EXPECT_EQ(list.destinations.size(), 1u);
}

// A line over the limit is one problem, and reading goes on after its line feed. Only a run of
// bytes that passes the larger limit without a line feed ends the reading.
TEST(Entries, LongLinesAreSkippedToTheirEnd) {
    // Exactly as long as a line may be. "# " in front makes it two bytes too long, while "#" in
    // place of its first byte keeps it at the limit.
    const std::string longest(wol::kMaxLineBytes, 'x');
    const FileCase cases[] = {
        {"one line too long",
         "00:11:22:33:44:55\n# " + longest + "\n00:11:22:33:44:66\n",
         {"00:11:22:33:44:55", "00:11:22:33:44:66"},
         {"f:2: line too long (more than 4096 bytes)"}},
        {"the longest line is a line",
         "#" + longest.substr(1) + "\nnas\n",
         {"02:00:00:00:00:01"},
         {}},
        {"too long without a line feed",
         "nas\n" + longest + "x",
         {"02:00:00:00:00:01"},
         {"f:2: line too long"}},
        {"no line feed for a mebibyte",
         "nas\n" + std::string(wol::kMaxRunOnBytes + 1, '\0') + "\n00:11:22:33:44:55\n",
         {"02:00:00:00:00:01"},
         {"f:2: line too long (no line feed in 1 MiB: the rest is not read)"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The list read in one go is checked against the case first and then serves as the model
        // for the lists read in pieces.
        EntryList whole;
        wol::AddListText(whole, c.text, "f", FakeEthers);
        ExpectList(c, whole);
        // Pieces of any size give the same.
        for (std::size_t piece : {1u, 7u, 4096u, 65536u}) {
            // Only the mebibyte case is this large. In pieces of one byte it would take more than
            // a million calls of feed, so it is tried with the larger pieces only.
            if (piece < 64 && c.text.size() > 100000) {
                continue;
            }
            EntryList list;
            wol::ListParser parser(list, "f", FakeEthers);
            // Feeding ends as soon as the parser has stopped, which the mebibyte case reaches
            // before its text is used up.
            for (std::size_t at = 0; at < c.text.size() && !parser.stopped(); at += piece) {
                // substr shortens the last piece to what is left of the text, so the size need not
                // divide evenly.
                parser.feed(std::string_view(c.text).substr(at, piece));
            }
            // feed cannot know that no more text will come. finish closes a last line that has no
            // line feed, and the lists may be compared only after it.
            parser.finish();
            EXPECT_EQ(Listed(list), Listed(whole)) << piece;
            EXPECT_EQ(list.problems, whole.problems) << piece;
        }
    }
}

TEST(Entries, PiecesSplitAnywhereGiveTheSameList) {
    // Holds what a cut could break: a mark of three bytes, a carriage return before the line feed,
    // words with an address and port, and a last line without a line feed.
    const std::string text =
        "\xEF\xBB\xBF# list\r\nNAS| 00:11:22:33:44:55\r\nbad line\nnas\n"
        "00:11:22:33:44:66 127.0.0.1 9\n0:1:2:3:4:5";
    EntryList whole;
    wol::AddListText(whole, text, "f", FakeEthers);
    // With pieces of one byte each possible cut is made, even inside the byte order mark. The
    // other sizes move the cuts to different places.
    for (std::size_t piece = 1; piece <= 7; ++piece) {
        EntryList list;
        wol::ListParser parser(list, "f", FakeEthers);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            parser.feed(std::string_view(text).substr(at, piece));
        }
        // The last line, "0:1:2:3:4:5", has no line feed and is still open here. Without this call
        // its device would be missing.
        parser.finish();
        EXPECT_EQ(Listed(list), Listed(whole)) << piece;
        EXPECT_EQ(list.problems, whole.problems) << piece;
    }
    // The loop only shows that pieces and whole agree. This fixes what the whole must be, in case
    // both are wrong in the same way.
    EXPECT_EQ(Listed(whole),
              (std::vector<std::string>{"00:11:22:33:44:55", "02:00:00:00:00:01",
                                        "00:11:22:33:44:66 > 127.0.0.1 9", "00:01:02:03:04:05"}));
    EXPECT_EQ(whole.problems,
              (std::vector<std::string>{"f:3: no MAC address on the line 'bad line' (expected "
                                        "aa:bb:cc:dd:ee:ff, aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or "
                                        "aabbccddeeff)"}));
}

// Arguments have no file and line, so their messages start with the text itself. A bad argument
// does not keep the later ones from being read.
TEST(Entries, Arguments) {
    EntryList list;
    // Blanks and a carriage return around an argument are dropped, so " aabbccddeeff\r" counts as
    // a MAC address. Three of the seven texts give a device and four give a problem.
    for (const char* text :
         {"00:11:22:33:44:55", " aabbccddeeff\r", "nas", "-v", "a;b", "", "unknown-host"}) {
        wol::AddArgument(list, text, FakeEthers);
    }
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"00:11:22:33:44:55", "aa:bb:cc:dd:ee:ff",
                                                      "02:00:00:00:00:01"}));
    ASSERT_EQ(list.problems.size(), 4u);
    EXPECT_EQ(list.problems[0],
              "'-v' is not a MAC address (expected aa:bb:cc:dd:ee:ff, aa-bb-cc-dd-ee-ff, "
              "aabb.ccdd.eeff or aabbccddeeff)");
    EXPECT_TRUE(list.problems[2].starts_with("an empty text is not a MAC address"));
    // "unknown-host" could be a name, so it gets the message for a failed lookup. "-v" cannot be
    // one and is only told that it is no MAC address.
    EXPECT_TRUE(list.problems[3].starts_with("'unknown-host' is neither a MAC address"));
}

TEST(Entries, EveryKindOfProblemInLineOrderAndCapped) {
    // Unknown names, bad lines and long lines are problems alike: they come
    // in the order of their lines, and only the first are kept as messages.
    std::string text = "ghost\nbad line\n" + std::string(5000, 'x') + "\nnas\nghost2\n";
    for (int i = 0; i < 1000; ++i) {
        text += i % 2 == 0 ? "unknown-name\n" : "bad line\n";
    }
    EntryList list;
    wol::AddListText(list, text, "f", FakeEthers);
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"02:00:00:00:00:01"}));
    // The count goes on after the messages are capped: 4 + 1000 = 1004 problems, of which only the
    // first kMaxProblemMessages have a text.
    EXPECT_EQ(list.problemCount, 1004u);
    ASSERT_EQ(list.problems.size(), wol::kMaxProblemMessages);
    EXPECT_TRUE(list.problems[0].starts_with("f:1: 'ghost' is neither a MAC address"));
    EXPECT_TRUE(list.problems[1].starts_with("f:2: no MAC address on the line"));
    EXPECT_TRUE(list.problems[2].starts_with("f:3: line too long"));
    EXPECT_TRUE(list.problems[3].starts_with("f:5: 'ghost2' is neither"));
    EXPECT_TRUE(list.problems[99].starts_with("f:101: no MAC address on the line"));
}

TEST(Entries, AtMostAMillionDevices) {
    std::string text;
    // "<=" writes one line more than the limit. All of them name the same device, so repeated
    // devices must count one by one and not be merged.
    for (std::size_t i = 0; i <= wol::kMaxDevices; ++i) {
        text += "aabbccddeeff\n";
    }
    // Stands after the line that breaks the limit and must be neither added nor reported.
    text += "00:11:22:33:44:55\n";
    EntryList list;
    wol::ListParser parser(list, "f", FakeEthers);
    parser.feed(text);
    // The limit is reached inside this single call of feed, so the parser must stop by itself in
    // the middle of a piece.
    EXPECT_TRUE(parser.stopped());
    // Calling finish on a stopped parser is allowed and must not add a second problem.
    parser.finish();
    EXPECT_EQ(list.macs.size(), wol::kMaxDevices);
    ASSERT_EQ(list.problems.size(), 1u);
    // The line named is the first one refused, number 1000001, not the last one accepted.
    EXPECT_EQ(list.problems[0], "f:1000001: more than 1000000 devices: the rest is not read");
}

TEST(Entries, HostNames) {
    // An underscore is accepted, and so is a digit at the start.
    for (const char* good : {"nas", "media-pc.lan", "a_b", "0host"}) {
        EXPECT_TRUE(wol::LooksLikeHostName(good)) << good;
    }
    // A leading "-" or "." is refused, as are blanks and signs such as ";", "$" and "/" and the
    // empty text.
    for (const char* bad : {"", "-x", ".x", "a b", "a;b", "$x", "a/b"}) {
        EXPECT_FALSE(wol::LooksLikeHostName(bad)) << bad;
    }
    // These are allowed letters throughout, so only the length can be the reason: a DNS name has
    // at most 253 characters, and this one has 254.
    EXPECT_FALSE(wol::LooksLikeHostName(std::string(254, 'a')));
}

}  // namespace
