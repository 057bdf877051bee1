// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devices/DeviceEntry.h"
#include "wol/Ethers.h"
#include "wol/EthersName.h"
#include "wol/ListLine.h"
#include "wol/Output.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Turns command-line texts and list files into one EntryList of MAC addresses, their destinations
// and problem messages. File text reaches a ListParser in pieces, is cut into lines, and goes
// through take, takeLine and takeText to one of the Add functions, which share the limits kept in
// the list. A bad line does not end the reading: its message is stored and ReadEntries reports it
// after all input is read, so messages keep input order. A full list or too many lines without a
// device ends the reading early.
void AddProblem(EntryList& list, std::string message) {
    if (list.problemCount < kMaxProblemMessages) {
        list.problems.push_back(std::move(message));
    }
    ++list.problemCount;
}

// Adds a device (with the index of its listed destination, or 0), unless the
// list is full.
void AddDevice(EntryList& list, const mac::MacAddress& mac, std::uint32_t destination,
               const std::string& where) {
    // Devices after the limit are dropped without a word, so the message below appears once
    // however many follow.
    if (list.full) {
        return;
    }
    if (list.macs.size() >= kMaxDevices) {
        list.full = true;
        AddProblem(list, where + "more than " + std::to_string(kMaxDevices) +
                             " devices: the rest is not read");
        return;
    }
    // destinationOf stays empty until a device has an address; from then on it runs parallel to
    // macs. Two bare MACs and then one with destination 1 give {0, 0, 1}, and a further bare MAC
    // appends another 0. This must happen before macs grows, because macs.size() is here the index
    // of the new device.
    if (destination != 0 || !list.destinationOf.empty()) {
        list.destinationOf.resize(list.macs.size(), 0);  // the devices before the first address
        list.destinationOf.push_back(destination);
    }
    list.macs.push_back(mac);
}

// The name of the device just added (`before`: the devices before it), when
// it is the first.
void NameFirst(EntryList& list, std::size_t before, std::string_view name) {
    if (before == 0 && list.macs.size() == 1 && list.firstName.empty()) {
        list.firstName = std::string(mac::TrimBlanks(name));
    }
}

// A MAC in an accepted form, or a name looked up now, so that its problem
// takes its place among the others.
void AddMacOrName(EntryList& list, std::string_view text, const NameLookup& lookUp,
                  const std::string& where) {
    if (const auto mac = mac::ParseMac(text)) {
        AddDevice(list, *mac, 0, where);
        return;
    }
    const std::string_view trimmed = mac::TrimBlanks(text);
    if (!LooksLikeEthersName(trimmed)) {
        AddProblem(list, where + NotAMacMessage(text));
        return;
    }
    const std::string name(trimmed);
    if (const auto mac = lookUp(name)) {
        const std::size_t before = list.macs.size();
        AddDevice(list, *mac, 0, where);
        NameFirst(list, before, name);
        return;
    }
    AddProblem(list, where + Quote(name) + " is neither a MAC address (expected " +
                         std::string(mac::kMacForms) + ") nor a name in /etc/ethers");
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits at runs of spaces and tabs, so no word is empty. The words are views into the line and
// last only as long as its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) {
            ++at;
        }
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// "MAC ADDRESS [PORT]": adds the device with its destination, or a problem.
void AddWithDestination(EntryList& list, const mac::MacAddress& mac,
                        const ListedDestination& destination, const std::string& where) {
    // In the key a missing port counts as 0, so equal lines without a port share one destination;
    // the layer below keeps the port optional.
    const std::uint16_t port = destination.port.value_or(0);
    auto key = std::make_pair(destination.host, port);
    auto found = list.destinationIndex.find(key);
    if (found == list.destinationIndex.end()) {
        // Only a new address meets this limit; lines that repeat a known one still add their
        // devices.
        if (list.destinations.size() >= kMaxListedDestinations) {
            AddProblem(list, where + "more than " + std::to_string(kMaxListedDestinations) +
                                 " different addresses on list lines");
            return;
        }
        Settings layer;
        // The host is copied here because the key itself is moved into the map further down.
        layer.address = key.first;
        layer.port = destination.port;
        // `where` ends in a colon and a space, which the cut takes off: "lab.txt:12: " becomes
        // "lab.txt:12".
        layer.origin = where.substr(0, where.size() - 2);  // "FILE:LINE"
        list.destinations.push_back(std::move(layer));
        // The number stored is the size after the push, so the first destination is 1 and 0 stays
        // free to mean none. A reader of destinations must subtract 1.
        found = list.destinationIndex
                    .emplace(std::move(key), static_cast<std::uint32_t>(list.destinations.size()))
                    .first;
    }
    AddDevice(list, mac, found->second, where);
}

}  // namespace

bool LooksLikeHostName(std::string_view text) {
    if (text.empty() || text.size() > 253) {
        return false;
    }
    auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!alnum(text.front())) {
        return false;
    }
    for (const char c : text) {
        if (!alnum(c) && c != '.' && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// Trimming only decides whether the text is empty; the message quotes the text as given, blanks
// included.
std::string NotAMacMessage(std::string_view text) {
    const std::string_view trimmed = mac::TrimBlanks(text);
    if (trimmed.empty()) {
        return "an empty text is not a MAC address (expected " + std::string(mac::kMacForms) + ")";
    }
    return Quote(text) + " is not a MAC address (expected " + std::string(mac::kMacForms) + ")";
}

// The empty position leaves messages about arguments without a "FILE:LINE" prefix.
void AddArgument(EntryList& list, std::string_view text, const NameLookup& lookUp) {
    AddMacOrName(list, text, lookUp, std::string());
}

// The parser writes straight into the caller's list, which must outlive it.
ListParser::ListParser(EntryList& list, std::string_view displayName, NameLookup lookUp)
    : list_(list), displayName_(displayName), lookUp_(std::move(lookUp)) {}

// The data may end in the middle of a line: the splitter keeps the rest until the next feed or
// finish. The stop test comes before each line, so one piece of data cannot run past a limit.
void ListParser::feed(std::string_view data) {
    lines_.feed(data);
    while (!stopped()) {
        const std::optional<Line> line = lines_.next();
        if (!line) {
            break;
        }
        take(*line);
    }
}

// Takes the last line when no line end follows it. Call it once, after the last feed.
void ListParser::finish() {
    if (stopped()) {
        return;
    }
    if (const std::optional<Line> line = lines_.finish()) {
        take(*line);
    }
}

// Progress is judged by whether macs grew, so blank lines, comments and bad lines all count as
// lines without a device. The counts are not reset by a device: they are totals, not runs. A full
// list is left out, since it refuses even good lines.
void ListParser::take(const Line& line) {
    const std::size_t devices = list_.macs.size();
    takeLine(line);
    if (list_.macs.size() != devices || list_.full) {
        return;
    }
    ++linesWithoutDevice_;
    // The added 1 lets an empty line count towards the byte limit too.
    bytesWithoutDevice_ += line.bytes + 1;
    if (linesWithoutDevice_ >= kMaxLinesWithoutDevice ||
        bytesWithoutDevice_ >= kMaxBytesWithoutDevice) {
        tooManyLines_ = true;
        // Shown even past the cap on messages: it tells why the list was cut.
        ++list_.problemCount;
        // The shift by 20 turns bytes into whole MiB: 4194304 would print as 4.
        list_.problems.push_back(Escape(displayName_) + ":" + std::to_string(line.number) +
                                 ": too many lines without a device (" +
                                 std::to_string(kMaxLinesWithoutDevice) + " lines or " +
                                 std::to_string(kMaxBytesWithoutDevice >> 20) +
                                 " MiB): the rest is not read");
    }
}

void ListParser::takeLine(const Line& line) {
    // Fast path: a bare MAC, as in a long generated list.
    if (line.kind == Line::Kind::Text && list_.macs.size() < kMaxDevices) {
        if (const auto mac = mac::ParseMac(line.text)) {
            // An empty position is enough here: the size test above rules out the one message
            // AddDevice can give. It also spares building a string for each line.
            AddDevice(list_, *mac, 0, std::string());
            return;
        }
    }
    const std::string where = Escape(displayName_) + ":" + std::to_string(line.number) + ": ";
    if (line.kind != Line::Kind::Text) {
        AddProblem(list_, where + LineProblem(line.kind));
        return;
    }
    // Trimmed first, so that an indented '#' still starts a comment.
    takeText(mac::TrimBlanks(line.text), where);
}

void ListParser::takeText(std::string_view line, const std::string& where) {
    if (line.empty() || line.front() == '#') {
        return;
    }
    const std::size_t bar = line.find('|');
    if (bar != std::string_view::npos) {
        // Dorvale's own list line, taken apart by Dorvale's own rule.
        const std::optional<std::string> macText = WakeArgumentFor(line);
        if (!macText) {
            AddProblem(list_, where + "the text after '|' begins with '-': not a MAC address");
        } else if (mac::TrimBlanks(*macText).empty()) {
            AddProblem(list_, where + "no MAC address after '|'");
        } else {
            const std::size_t before = list_.macs.size();
            AddMacOrName(list_, *macText, lookUp_, where);
            NameFirst(list_, before, line.substr(0, bar));
        }
        return;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.size() == 1) {  // a MAC or a name
        AddMacOrName(list_, line, lookUp_, where);
        return;
    }
    const ListLineReading reading = ReadListLine(words);
    if (!reading.error.empty()) {
        AddProblem(list_, where + reading.error);
    } else if (reading.destination) {
        AddWithDestination(list_, reading.mac, *reading.destination, where);
    } else if (reading.hasMac) {
        const std::size_t before = list_.macs.size();
        AddDevice(list_, reading.mac, 0, where);  // with a label before or after it
        for (const std::string_view word : words) {
            if (!mac::ParseMac(word)) {
                NameFirst(list_, before, word);
                break;
            }
        }
    } else {
        AddProblem(list_, where + "no MAC address on the line " + Quote(line) + " (expected " +
                              std::string(mac::kMacForms) + ")");
    }
}

void AddListText(EntryList& list, std::string_view text, std::string_view displayName,
                 const NameLookup& lookUp) {
    ListParser parser(list, displayName, lookUp);
    parser.feed(text);
    parser.finish();
}

namespace {

// Feeds the file to the parser 64 kB at a time, until its end or until the
// parser takes nothing more; false and `reason` on failure.
bool ReadList(int fd, ListParser& parser, std::string& reason) {
    // Static, so the 64 kB do not sit on the stack; calls share it, so two of them must not run at
    // once.
    static char buffer[64 * 1024];
    while (!parser.stopped()) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = ErrorText(errno);
            // A failed read skips finish, so a half-read last line is not parsed, but devices
            // found before it stay in the list.
            return false;
        }
        if (got == 0) {
            break;
        }
        parser.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    parser.finish();
    return true;
}

// Reads the list file `file` ("-": standard input) into `list`; "" or why it
// could not be read.
std::string ReadListFile(std::string_view file, const std::string& display, EntryList& list,
                         const NameLookup& lookUp) {
    // open needs a terminated string, which `display` is and a view need not be. For a name other
    // than "-" both hold the same text.
    const int fd = file == "-" ? STDIN_FILENO : open(display.c_str(), O_RDONLY | O_CLOEXEC);
    std::string reason;
    struct stat st {};
    if (fd < 0) {
        reason = ErrorText(errno);
    } else if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        reason = ErrorText(EISDIR);
    } else {
        // Nothing is reserved from the file's size: a sparse file may
        // claim any size. The list grows as devices are found.
        ListParser parser(list, display, lookUp);
        ReadList(fd, parser, reason);
    }
    // Passes over a failed open (-1) and leaves standard input open.
    if (fd > STDIN_FILENO) {
        close(fd);
    }
    return reason;
}

std::string FileShown(std::string_view file) {
    return file == "-" ? std::string("(standard input)") : std::string(file);
}

}  // namespace

// Arguments come before files, so devices and messages follow that order whatever the order of the
// options was.
EntryList ReadEntries(std::span<const std::string_view> macs,
                      std::span<const std::string_view> files, EthersFile& ethers,
                      Reporter& reporter) {
    EntryList entries;
    const NameLookup lookUp = [&ethers](const std::string& name) { return ethers.find(name); };
    for (std::string_view mac : macs) {
        AddArgument(entries, mac, lookUp);
    }
    for (std::string_view file : files) {
        const std::string display = FileShown(file);
        const std::string reason = ReadListFile(file, display, entries, lookUp);
        if (!reason.empty()) {
            // Reported at once, so unreadable files are named before the bad entries; the next
            // file is still read.
            reporter.problem(kExitUsage, "cannot read " + Quote(display, 256) + ": " + reason);
        }
    }
    // The names file is read at the first lookup, so its problem is known only after both loops.
    // With no name to look up there is nothing to warn of.
    if (!ethers.problem().empty()) {
        reporter.warning(ethers.problem());
    }
    for (const std::string& problem : entries.problems) {
        reporter.problem(kExitUsage, problem);
    }
    // Each stored message is counted too, so the difference cannot wrap: 130 counted and 100
    // stored gives 30 more.
    if (entries.problemCount > entries.problems.size()) {
        reporter.problem(kExitUsage,
                         std::to_string(entries.problemCount - entries.problems.size()) +
                             " more bad entries not shown");
    }
    // Only said while the status is still good; otherwise a message already tells why there is no
    // device.
    if (entries.macs.empty() && reporter.status() == kExitOk) {
        reporter.problem(
            kExitUsage,
            "nothing to wake: " +
                (files.size() == 1 ? (files[0] == "-" ? FileShown(files[0]) : Quote(files[0], 256))
                                   : std::string("the lists")) +
                " named no device");
    }
    return entries;
}

}  // namespace wol
