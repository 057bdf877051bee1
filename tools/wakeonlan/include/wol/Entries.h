// The devices to wake: MAC addresses and names, from the command line and
// from list files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wol/Mac.h"

namespace wol {

// A name to look up in /etc/ethers; its MAC goes to macs[index].
struct PendingName {
    std::size_t index = 0;
    std::string name;
    std::uint32_t source = 0;  // index into EntryList::sources
    std::uint32_t line = 0;    // 0: a command-line argument
};

// The devices to wake, in order. Six bytes per device: a list of 100,000
// devices costs 600 kB, not a string each.
struct EntryList {
    std::vector<MacAddress> macs;  // a name's slot is filled when it is looked up
    std::vector<PendingName> names;
    std::vector<std::string> sources;   // "the command line", file names
    std::vector<std::string> problems;  // one line each, already escaped
    std::size_t problemCount = 0;       // problems found, shown or not
};

// How many problems are kept as messages; the rest are only counted.
inline constexpr std::size_t kMaxProblemMessages = 100;

// A name for /etc/ethers: letters, digits, '.', '-', '_', starting with a
// letter or digit, at most 253 characters.
bool LooksLikeHostName(std::string_view text);

// The message for a text that is neither a MAC address nor a name.
std::string NotAMacMessage(std::string_view text);

// One command-line argument: a MAC in an accepted form, or a name to look up.
void AddArgument(EntryList& list, std::string_view text);

// Reads a list file piece by piece (so a long list is never held whole).
class ListParser {
  public:
    ListParser(EntryList& list, std::string_view displayName);
    void Feed(std::string_view data);
    void Finish();  // the last line, if it has no newline

  private:
    void Line(std::string_view line);
    EntryList& list_;
    std::string displayName_;
    std::uint32_t source_ = 0;
    std::uint32_t lineNumber_ = 0;
    std::string partial_;
};

// The lines of a list file. Each line is one of:
//   (blank) or # comment        skipped
//   MAC                         a MAC address, or a name to look up in /etc/ethers
//   NAME MAC   or   MAC NAME    a label and a MAC (the label is not looked up)
//   NAME| MAC                   Dorvale's list file: text after the last '|'
// Lines may end in CR LF. A bad line becomes "FILE:LINE: message".
void AddListText(EntryList& list, std::string_view text, std::string_view displayName);

}  // namespace wol
