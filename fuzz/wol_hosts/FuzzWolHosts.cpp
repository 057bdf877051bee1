// SPDX-License-Identifier: GPL-3.0-or-later
// The whole input is a host file given to WakeOnLAN with -f. Each line is classified here after
// the documented grammar (blank or # comment: nothing; a line longer than the line limit: a
// problem; a MAC; "name| MAC" with the text from two characters (UTF-8) after the first bar, or
// right after it, blanks trimmed, when no blank follows the bar; one word: a MAC or a name; "MAC
// ADDRESS [PORT]", "MAC HOST:PORT", "MAC [IPV6]:PORT", "MAC HOST PORT"; a word after the MAC that
// looks like an address or a port and is none: a problem; two MACs: a problem; "name... MAC" or
// "MAC name..."; anything else: a problem), and the parser must agree line by line: the same
// devices in the same order, each with the address of its line, a problem for every other line,
// naming that line, in one line of printable ASCII whatever bytes the file holds. Names are looked
// up in a made-up table (a name is known when its length is even), so unknown names are problems in
// their place. Fed in small pieces, the parser gives the same list.
#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mac/Mac.h"
#include "support/FuzzCheck.h"
#include "wol/AddressText.h"
#include "wol/Entries.h"

namespace {

const std::string kName = "hosts";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<mac::MacAddress> Lookup(const std::string& name) {
    if (name.size() % 2 != 0) {
        return std::nullopt;
    }
    mac::MacAddress mac;
    mac.bytes[0] = 0x02;
    mac.bytes[5] = static_cast<std::uint8_t>(name.size());
    return mac;
}

struct Expected {
    std::vector<mac::MacAddress> macs;
    std::vector<std::string> addresses;  // per device: its line's address, or ""
    std::vector<std::uint32_t> problemLines;
};

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) {
            ++start;
        }
        std::size_t end = start;
        while (end < line.size() && !IsBlank(line[end])) {
            ++end;
        }
        if (end > start) {
            words.push_back(line.substr(start, end - start));
        }
        line.remove_prefix(end);
    }
    return words;
}

bool AllDigits(std::string_view word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// A word meant as an address or a port: one with ':', '[', ']' or '%', or a number (digits and
// dots, or what inet_aton reads as one, such as 0x7f.1) alone or before '/', ',' or ';'.
bool LooksLikeAddress(std::string_view word) {
    if (word.find_first_of(":[]%") != std::string_view::npos) {
        return true;
    }
    const std::size_t end =
        std::min(word.find_first_not_of("0123456789abcdefABCDEFxX."), word.size());
    const std::string number(word.substr(0, end));
    in_addr ignored{};
    const bool numeric =
        !number.empty() && (number.find_first_not_of("0123456789.") == std::string::npos ||
                            inet_aton(number.c_str(), &ignored) != 0);
    return numeric && (end == word.size() ||
                       std::string_view("/,;").find(word[end]) != std::string_view::npos);
}

bool PortText(std::string_view p) {
    if (!AllDigits(p) || p.size() > 10) {
        return false;
    }
    const unsigned long port = std::stoul(std::string(p));
    return port >= 1 && port <= 65535;
}

struct Destination {
    std::string host;  // without brackets, with its scope
    bool hasPort = false;
};

// ADDRESS, [IPV6], [IPV6]:PORT, HOST:PORT (one colon), or nullopt.
std::optional<Destination> DestinationOf(std::string_view word) {
    std::string_view host = word;
    std::optional<std::string_view> port;
    bool bracketed = false;
    if (word.starts_with('[')) {
        const std::size_t close = word.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = word.substr(1, close - 1);
        const std::string_view after = word.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return std::nullopt;
            }
            port = after.substr(1);
        }
        bracketed = true;
    } else if (std::count(word.begin(), word.end(), ':') == 1) {
        const std::size_t colon = word.find(':');
        host = word.substr(0, colon);
        port = word.substr(colon + 1);
    }
    std::string error;
    const auto address = wol::ParseAddressText(host, error);
    if (!address || (bracketed && address->kind != wol::AddressText::Kind::Ipv6) ||
        (port && !PortText(*port))) {
        return std::nullopt;
    }
    return Destination{
        address->scope.empty() ? address->host : address->host + "%" + address->scope,
        port.has_value()};
}

// A name as /etc/ethers holds one: letters, digits, '.', '-', '_' and bytes from 0x80 on,
// beginning with a letter, a digit or such a byte, at most a line long.
bool EthersName(std::string_view name) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    if (name.empty() || name.size() > wol::kMaxLineBytes || !letter(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || c == '.' || c == '-' || c == '_'; });
}

// A MAC, or a known name; nullopt for anything else.
std::optional<mac::MacAddress> MacOrName(std::string_view text) {
    if (auto mac = mac::ParseMac(text)) {
        return mac;
    }
    const std::string_view name = Trim(text);
    if (!EthersName(name)) {
        return std::nullopt;
    }
    return Lookup(std::string(name));
}

Expected Classify(std::string_view text) {
    Expected expected;
    std::uint32_t number = 0;
    auto add = [&](std::optional<mac::MacAddress> mac, std::string address = {}) {
        if (mac) {
            expected.macs.push_back(*mac);
            expected.addresses.push_back(std::move(address));
        } else {
            expected.problemLines.push_back(number);
        }
    };
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (raw.size() > wol::kMaxLineBytes) {
            add(std::nullopt);
            if (raw.size() > wol::kMaxRunOnBytes) {
                break;
            }
            continue;
        }
        if (number == 1 && raw.starts_with("\xEF\xBB\xBF")) {
            raw.remove_prefix(3);
        }
        const std::string_view line = Trim(raw);
        if (const auto mac = mac::ParseMac(raw)) {
            add(mac);
            continue;
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (const std::size_t bar = line.find('|'); bar != std::string_view::npos) {
            // Dorvale counts characters (UTF-8): the text starts two characters after the bar
            // and holds at most 246 of them.
            const std::vector<std::size_t> starts = fuzz::CharacterStarts(line);
            std::size_t at = 0;
            while (starts[at] != bar) {
                ++at;
            }
            std::string_view rest;
            if (bar + 1 == line.size() || line[bar + 1] == ' ') {
                const std::size_t last = starts.size() - 1;
                const std::size_t from = std::min(at + 2, last);
                const std::size_t to = std::min(from + 246, last);
                rest = line.substr(starts[from], starts[to] - starts[from]);
            } else {
                rest = line.substr(bar + 1);
                rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
                rest = rest.substr(0, rest.find_last_not_of(" \t") + 1);
                const std::vector<std::size_t> restStarts = fuzz::CharacterStarts(rest);
                rest =
                    rest.substr(0, restStarts[std::min<std::size_t>(246, restStarts.size() - 1)]);
            }
            add(Trim(rest).empty() || rest.front() == '-' ? std::nullopt : MacOrName(rest));
            continue;
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.size() == 1) {
            add(MacOrName(line));
            continue;
        }
        std::vector<std::size_t> macAt;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (mac::ParseMac(words[i])) {
                macAt.push_back(i);
            }
        }
        if (macAt.size() != 1) {
            add(std::nullopt);  // no MAC, or two
            continue;
        }
        const auto mac = mac::ParseMac(words[macAt.front()]);
        if (macAt.front() != 0) {
            // "name... MAC": the MAC ends the line, and no destination stands before it.
            const bool last = macAt.front() + 1 == words.size();
            std::string error;
            const auto address = wol::ParseAddressText(words[0], error);
            const auto destination = DestinationOf(words[0]);
            const bool misplaced = (address && address->kind != wol::AddressText::Kind::HostName) ||
                                   (destination && destination->hasPort);
            add(last && !misplaced ? mac : std::nullopt);
            continue;
        }
        const bool portFollows = words.size() >= 3 && AllDigits(words[2]);
        if (!LooksLikeAddress(words[1]) && !portFollows) {
            add(mac);  // "MAC name..."
            continue;
        }
        const auto destination = DestinationOf(words[1]);
        const bool ok = words.size() <= 3 && destination &&
                        (words.size() == 2 || (!destination->hasPort && PortText(words[2])));
        add(ok ? mac : std::nullopt, ok ? destination->host : std::string());
    }
    return expected;
}

std::uint32_t LineNamed(const std::string& problem) {
    FUZZ_CHECK(problem.starts_with(kName + ":"));
    const std::string_view rest = std::string_view(problem).substr(kName.size() + 1);
    std::uint32_t number = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(rest[digits++] - '0');
    }
    FUZZ_CHECK(digits > 0 && rest.substr(digits).starts_with(": "));
    return number;
}

std::vector<std::string> Addresses(const wol::EntryList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.macs.size(); ++i) {
        const std::uint32_t d = list.destinationOf.empty() ? 0 : list.destinationOf[i];
        out.push_back(d == 0 ? std::string() : *list.destinations[d - 1].address);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Expected expected = Classify(text);

    wol::EntryList list;
    wol::AddListText(list, text, kName, Lookup);
    FUZZ_CHECK(list.macs == expected.macs);
    FUZZ_CHECK(Addresses(list) == expected.addresses);
    FUZZ_CHECK(list.problemCount == expected.problemLines.size());
    FUZZ_CHECK(list.problems.size() == std::min(list.problemCount, wol::kMaxProblemMessages));
    for (std::size_t i = 0; i < list.problems.size(); ++i) {
        FUZZ_CHECK(fuzz::PrintableAscii(list.problems[i]));
        FUZZ_CHECK(LineNamed(list.problems[i]) == expected.problemLines[i]);
    }

    // The same text in pieces of 1 to 16 bytes, as a pipe may deliver it.
    wol::EntryList pieces;
    wol::ListParser parser(pieces, kName, Lookup);
    std::size_t at = 0;
    for (std::size_t piece = 1 + size % 16; at < size; piece = 1 + (piece * 7 + at) % 16) {
        parser.feed(text.substr(at, piece));
        at += piece;
    }
    parser.finish();
    FUZZ_CHECK(pieces.macs == list.macs);
    FUZZ_CHECK(Addresses(pieces) == Addresses(list));
    FUZZ_CHECK(pieces.problems == list.problems && pieces.problemCount == list.problemCount);
    return 0;
}
