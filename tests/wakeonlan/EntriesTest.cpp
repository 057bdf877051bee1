/*
 * Checks how text becomes an EntryList: the MAC addresses in order, the names still to be looked
 * up, and a message for each text that is neither. List text goes in whole through AddListText or
 * in pieces through a ListParser, which needs Finish() after the last piece; a single argument
 * goes in through AddArgument. A name takes a slot in macs and is recorded with that slot's index,
 * so addresses and names share one order. Listed() merges both into plain strings for the
 * comparisons, while problems are compared apart because a bad line takes no slot.
 */
#include <gtest/gtest.h>

#include "wol/Entries.h"

namespace {

using wol::EntryList;
using wol::FormatMac;

struct FileCase {
    const char* label;
    std::string text;
    std::vector<std::string> macs;      // formatted, in order; "name:X" for a name to look up
    std::vector<std::string> problems;  // prefixes of the messages
};

std::vector<std::string> Listed(const EntryList& list) {
    std::vector<std::string> out;
    for (const auto& mac : list.macs)
        out.push_back(FormatMac(mac));
    // Overwrites the placeholder that macs holds for a name, so every index must be below
    // macs.size(). For "nas" and "media-pc.lan" the two slots 0 and 1 both turn into "name:"
    // texts.
    for (const auto& n : list.names)
        out[n.index] = "name:" + n.name;
    return out;
}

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
         "NAS| 00:11:22:33:44:55\r\nMy PC | aabb.ccdd.eeff\r\nx|y| 0:0:0:0:0:1\r\n",
         {"00:11:22:33:44:55", "aa:bb:cc:dd:ee:ff", "00:00:00:00:00:01"},
         {}},
        {"names to look up", "nas\nmedia-pc.lan\n", {"name:nas", "name:media-pc.lan"}, {}},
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
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        EntryList list;
        wol::AddListText(list, c.text, "list.txt");
        EXPECT_EQ(Listed(list), c.macs);
        // Must stop the test on a mismatch, since the loop below indexes list.problems by the
        // expected count.
        ASSERT_EQ(list.problems.size(), c.problems.size());
        for (std::size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_TRUE(list.problems[i].starts_with(c.problems[i])) << list.problems[i];
    }
}

TEST(Entries, NamesKeepTheirPlaceAndLine) {
    EntryList list;
    wol::AddListText(list, "# x\n00:11:22:33:44:55\n\nnas\n", "a");
    ASSERT_EQ(list.macs.size(), 2u);
    ASSERT_EQ(list.names.size(), 1u);
    EXPECT_EQ(list.names[0].index, 1u);
    EXPECT_EQ(list.names[0].line, 4u);
    EXPECT_EQ(list.sources[list.names[0].source], "a");
}

TEST(Entries, PiecesSplitAnywhereGiveTheSameList) {
    const std::string text = "# list\r\nNAS| 00:11:22:33:44:55\r\nbad line\nnas\n0:1:2:3:4:5";
    EntryList whole;
    wol::AddListText(whole, text, "f");
    // Sizes from 1 to 7 cut the text inside addresses, names and the CR LF pairs, so the parser
    // has to carry an unfinished line from one Feed() to the next.
    for (std::size_t piece = 1; piece <= 7; ++piece) {
        EntryList list;
        wol::ListParser parser(list, "f");
        for (std::size_t at = 0; at < text.size(); at += piece)
            parser.Feed(std::string_view(text).substr(at, piece));
        // The last line has no line feed, so only this call tells the parser that "0:1:2:3:4:5" is
        // complete.
        parser.Finish();
        EXPECT_EQ(Listed(list), Listed(whole)) << piece;
        EXPECT_EQ(list.problems, whole.problems) << piece;
    }
    // The loop only shows that pieces and whole agree. This pins the result itself, with the full
    // message and the line number 3, which counts each CR LF as one line end.
    EXPECT_EQ(whole.problems,
              (std::vector<std::string>{"f:3: no MAC address on the line 'bad line' (expected "
                                        "aa:bb:cc:dd:ee:ff, aa-bb-cc-dd-ee-ff, aabb.ccdd.eeff or "
                                        "aabbccddeeff)"}));
}

TEST(Entries, Arguments) {
    EntryList list;
    // The blank and the carriage return around the second text are dropped, not refused. The last
    // three texts are the bad ones, and their problems come in the same order, so problems[2]
    // belongs to the empty text.
    for (const char* text : {"00:11:22:33:44:55", " aabbccddeeff\r", "nas", "-v", "a;b", ""})
        wol::AddArgument(list, text);
    EXPECT_EQ(Listed(list),
              (std::vector<std::string>{"00:11:22:33:44:55", "aa:bb:cc:dd:ee:ff", "name:nas"}));
    ASSERT_EQ(list.problems.size(), 3u);
    // An argument has no file or line, so its message starts directly with the quoted text.
    EXPECT_EQ(list.problems[0],
              "'-v' is not a MAC address (expected aa:bb:cc:dd:ee:ff, aa-bb-cc-dd-ee-ff, "
              "aabb.ccdd.eeff or aabbccddeeff)");
    EXPECT_TRUE(list.problems[2].starts_with("an empty text is not a MAC address"));
}

TEST(Entries, ProblemMessagesAreCapped) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "bad line\n";
    EntryList list;
    wol::AddListText(list, text, "f");
    // The count goes on past the cap, so the total stays right even though only the first
    // kMaxProblemMessages texts are kept.
    EXPECT_EQ(list.problemCount, 500u);
    EXPECT_EQ(list.problems.size(), wol::kMaxProblemMessages);
}

TEST(Entries, HostNames) {
    for (const char* good : {"nas", "media-pc.lan", "a_b", "0host"})
        EXPECT_TRUE(wol::LooksLikeHostName(good)) << good;
    for (const char* bad : {"", "-x", ".x", "a b", "a;b", "$x", "a/b"})
        EXPECT_FALSE(wol::LooksLikeHostName(bad)) << bad;
    // The letter itself is allowed, so it is the length of 254 alone that gets this name refused.
    EXPECT_FALSE(wol::LooksLikeHostName(std::string(254, 'a')));
}

}  // namespace
