// SPDX-License-Identifier: GPL-3.0-or-later
// The devices to wake: MAC addresses and names, from the command line and
// from list files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mac/Mac.h"
#include "wol/Config.h"
#include "wol/Lines.h"

namespace wol {

// How many problems are kept as messages; the rest are only counted.
inline constexpr std::size_t kMaxProblemMessages = 100;
// Six bytes a device: a million devices stay within a few megabytes.
inline constexpr std::size_t kMaxDevices = 1000000;
// Each address given on a list line is planned on its own.
inline constexpr std::size_t kMaxListedDestinations = 4096;
// A list stops being read after this many lines, or bytes of lines, that
// named no device (blank, comment, bad or too long): an endless stream such
// as `yes x` or /dev/urandom ends there instead of running for ever.
inline constexpr std::size_t kMaxLinesWithoutDevice = 1000000;
inline constexpr std::size_t kMaxBytesWithoutDevice = std::size_t{64} << 20;

// Finds the MAC of a name (as in /etc/ethers, see Ethers.h), or nullopt.
using NameLookup = std::function<std::optional<mac::MacAddress>(const std::string& name)>;

// The devices to wake, in order, and the problems found, in the order of the
// arguments and lines they belong to.
struct EntryList {
    std::vector<mac::MacAddress> macs;
    // Addresses and ports given on list lines ("MAC ADDRESS [PORT]"), each a
    // layer of settings above the command line for its devices.
    std::vector<Settings> destinations;
    // Per device: 1 + its index in `destinations`, or 0. Empty while no line
    // has given an address.
    std::vector<std::uint32_t> destinationOf;
    std::vector<std::string> problems;  // the first kMaxProblemMessages, one line each, escaped
    std::size_t problemCount = 0;       // problems found, shown or not
    bool full = false;                  // kMaxDevices reached: nothing more is taken
    // The name the first device was given: its list line's label, or the
    // name it was looked up by ("" none). --wait-up watches it last.
    std::string firstName;

    std::map<std::pair<std::string, std::uint16_t>, std::uint32_t> destinationIndex;
};

// A host name for the resolver: letters, digits, '.', '-', '_', starting
// with a letter or digit, at most 253 characters. (Names for /etc/ethers:
// EthersName.h.)
bool LooksLikeHostName(std::string_view text);

// The message for a text that is neither a MAC address nor a name.
std::string NotAMacMessage(std::string_view text);

// One command-line argument: a MAC in an accepted form, or a name to look up.
void AddArgument(EntryList& list, std::string_view text, const NameLookup& lookUp);

// The lines of a list file. Each line is one of:
//   (blank) or # comment        skipped
//   LABEL| MAC                  Dorvale's list file: the text after the first
//                               '|' as Dorvale passes it (WakeArgumentFor): a
//                               MAC, or a name to look up
//   MAC                         a MAC address, or a name to look up
//   MAC DESTINATION...          that MAC, sent to that address, host and port,
//                               or with a label (ListLine.h)
//   LABEL MAC                   a label and a MAC (the label is not looked up)
// Lines may end in CR LF; a line longer than kMaxLineBytes is a problem. A bad
// line becomes "FILE:LINE: message".
class ListParser {
  public:
    ListParser(EntryList& list, std::string_view displayName, NameLookup lookUp);
    void feed(std::string_view data);
    void finish();  // the last line, if it has no line feed
    // True when nothing more will be taken: the rest need not be read.
    bool stopped() const { return lines_.stopped() || list_.full || tooManyLines_; }

  private:
    void take(const Line& line);
    void takeLine(const Line& line);
    void takeText(std::string_view text, const std::string& where);
    EntryList& list_;
    std::string displayName_;
    NameLookup lookUp_;
    LineSplitter lines_;
    std::size_t linesWithoutDevice_ = 0;
    std::size_t bytesWithoutDevice_ = 0;
    bool tooManyLines_ = false;
};

void AddListText(EntryList& list, std::string_view text, std::string_view displayName,
                 const NameLookup& lookUp);

class EthersFile;
class Reporter;

// The devices of a run: the operands `macs`, then the lines of each list
// file in `files` ("-": standard input), names looked up in `ethers`. Every
// problem is told to `reporter` (exit status 2): a file that cannot be read,
// bad entries, and a run that names no device at all; so is a warning when
// `ethers` could not be read to its end.
EntryList ReadEntries(std::span<const std::string_view> macs,
                      std::span<const std::string_view> files, EthersFile& ethers,
                      Reporter& reporter);

}  // namespace wol
