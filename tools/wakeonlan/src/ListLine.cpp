// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/ListLine.h"

#include <arpa/inet.h>

#include "wol/AddressText.h"
#include "wol/Numbers.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Reads the words of one list line as a MAC address with either a label or a destination.
// ReadListLine looks for the one MAC first, and its place decides the rest: a MAC at the end
// follows a label, while a MAC at the start may be followed by a label or by an address and port.
// ParseDestinationWord splits that address from a port written in the same word. Problems come
// back as text in the reading's error, and a line with no MAC comes back with neither a MAC nor an
// error.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Looks at the form only: "99999" passes here, and its value is left to ReadPort.
bool AllDigits(std::string_view word) {
    if (word.empty()) {
        return false;
    }
    for (const char c : word) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// The start of a word that an address could be written with: hex digits, 'x' and dots.
std::string_view NumberPart(std::string_view word) {
    std::size_t end = 0;
    while (end < word.size()) {
        const char c = word[end];
        const bool hex = IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != 'x' && c != 'X' && c != '.') {
            break;
        }
        ++end;
    }
    return word.substr(0, end);
}

// Digits and dots, or a number as inet_aton reads one ("0x7f.1", "127.1", "7").
bool ReadsAsNumber(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    bool digitsAndDots = true;
    for (const char c : text) {
        digitsAndDots = digitsAndDots && (IsDigit(c) || c == '.');
    }
    in_addr ignored{};
    // The first test catches numbers that inet_aton refuses, such as "1.2.3.4.5", so that they are
    // reported as bad addresses and not taken for labels. A word of hex letters such as "cafe"
    // fails both tests.
    return digitsAndDots || inet_aton(std::string(text).c_str(), &ignored) != 0;
}

// A word meant as an address or a port, right or wrong: one with ':', '[', ']'
// or '%' (IPv6, HOST:PORT), a number, or a number followed by '/', ',' or ';'
// ("127.0.0.1/8", "127.0.0.1,7"). A word such as "2nd" or "nas" is not.
bool LooksLikeAddress(std::string_view word) {
    if (word.find_first_of(":[]%") != std::string_view::npos) {
        return true;
    }
    const std::string_view number = NumberPart(word);
    if (!ReadsAsNumber(number)) {
        return false;
    }
    const std::string_view rest = word.substr(number.size());
    // What follows the number decides: "/8" marks a mistyped address, while the "nd" of "2nd"
    // marks a label.
    return rest.empty() || rest.find_first_of("/,;") == 0;
}

// An address, or a destination with its port: what a line that begins with
// it and ends with a MAC has in the wrong order.
bool MeantAsDestination(std::string_view word) {
    std::string ignored;
    const auto address = ParseAddressText(word, ignored);
    if (address) {
        // A bare host name cannot be told from a one-word label, so "nas" before a MAC stays a
        // label.
        return address->kind != AddressText::Kind::HostName;
    }
    const auto destination = ParseDestinationWord(word, ignored);
    return destination && destination->port;
}

std::string PortMessage(std::string_view text) {
    return NotANumber("port must be", kPortNumber, text);
}

}  // namespace

// Accepts a bare address or host name, HOST:PORT, [IPV6] and [IPV6]:PORT. The error is written
// only when nothing is returned, and the port stays unset when the word has none.
std::optional<ListedDestination> ParseDestinationWord(std::string_view word, std::string& error) {
    std::string_view host = word;
    // Unset means that no port was written. An empty text, as after "[::1]:", still goes to
    // ReadPort and is not treated as a missing port.
    std::optional<std::string_view> portText;
    if (word.starts_with('[')) {
        const std::size_t close = word.find(']');
        if (close == std::string_view::npos) {
            error = Quote(word) + " has no ']' after its IPv6 address";
            return std::nullopt;
        }
        // For "[::1]:9" the bracket closes at 4, so the host is the 3 characters "::1" and the
        // rest is ":9".
        host = word.substr(1, close - 1);
        const std::string_view after = word.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':')) {
                error = Quote(word) + " is not an address (expected [IPV6] or [IPV6]:PORT)";
                return std::nullopt;
            }
            portText = after.substr(1);
        }
        std::string inner;
        const auto parsed = ParseAddressText(host, inner);
        if (!parsed || parsed->kind != AddressText::Kind::Ipv6) {
            error = parsed || host.empty() ? Quote(word) + " is not an IPv6 address in brackets"
                                           : Quote(word) + ": " + inner;
            return std::nullopt;
        }
    } else if (const std::size_t colon = word.find(':');
               colon != std::string_view::npos &&
               word.find(':', colon + 1) == std::string_view::npos) {
        // One colon: HOST:PORT. (Two or more: an IPv6 address, whose port needs brackets.)
        host = word.substr(0, colon);
        portText = word.substr(colon + 1);
    }
    std::string addressError;
    const auto parsed = ParseAddressText(host, addressError);
    if (!parsed) {
        if (host.empty()) {
            error = Quote(word) + " has no address before its port";
        } else {
            error = portText ? Quote(word) + ": " + addressError : addressError;
        }
        return std::nullopt;
    }
    ListedDestination destination;
    // The scope goes back into the host text: "fe80::1" with scope "eth0" becomes "fe80::1%eth0".
    destination.host = parsed->scope.empty() ? parsed->host : parsed->host + "%" + parsed->scope;
    if (portText) {
        destination.port = ReadPort(*portText);
        if (!destination.port) {
            error = Quote(word) + ": " + PortMessage(*portText);
            return std::nullopt;
        }
    }
    return destination;
}

ListLineReading ReadListLine(const std::vector<std::string_view>& words) {
    ListLineReading reading;
    std::vector<std::size_t> macAt;
    std::optional<mac::MacAddress> first;
    // The scan goes on after the first MAC, because a second one anywhere makes the line an error.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (const auto mac = mac::ParseMac(words[i])) {
            if (macAt.empty()) {
                first = mac;
            }
            macAt.push_back(i);
        }
    }
    if (macAt.size() > 1) {
        reading.error = "two MAC addresses on one line, " + Quote(words[macAt[0]]) + " and " +
                        Quote(words[macAt[1]]) + " (one device a line)";
        return reading;
    }
    if (macAt.empty()) {
        return reading;  // the caller says that the line has no MAC address
    }
    reading.mac = *first;
    // Set before the remaining checks, so a reading can have a MAC and an error at once; a caller
    // has to look at the error too.
    reading.hasMac = true;
    if (macAt.front() != 0) {
        // With three words and the MAC at index 1, 1 + 1 is not 3: the MAC stands in the middle
        // and the label would be split.
        if (macAt.front() + 1 != words.size()) {
            reading.error = "the MAC address " + Quote(words[macAt.front()]) +
                            " must be the first or the last word of the line";
        } else if (MeantAsDestination(words.front())) {
            reading.error =
                Quote(words.front()) + " stands before the MAC address: write 'MAC ADDRESS [PORT]'";
        }
        return reading;  // LABEL... MAC
    }
    const std::string_view second = words[1];
    // A number in third place makes the second word a host: "MAC nas 9" is host nas with port 9,
    // but "MAC nas box" is a label.
    const bool portFollows = words.size() >= 3 && AllDigits(words[2]);
    if (!LooksLikeAddress(second) && !portFollows) {
        return reading;  // MAC LABEL...
    }
    // This also refuses a label such as "printer 2 upstairs" after the MAC, since its second word
    // is a number and the line has four words.
    if (words.size() > 3) {
        reading.error = "expected 'MAC ADDRESS [PORT]' on a line with an address, found " +
                        std::to_string(words.size()) + " words";
        return reading;
    }
    std::string error;
    std::optional<ListedDestination> destination = ParseDestinationWord(second, error);
    if (!destination) {
        reading.error = error;
        return reading;
    }
    if (words.size() == 3) {
        if (destination->port) {
            reading.error =
                Quote(second) + " already has a port: " + Quote(words[2]) + " is one too many";
            return reading;
        }
        destination->port = ReadPort(words[2]);
        if (!destination->port) {
            reading.error = PortMessage(words[2]);
            return reading;
        }
    }
    // Stored only after the checks above, so a reading with an error carries no half-read
    // destination.
    reading.destination = std::move(destination);
    return reading;
}

}  // namespace wol
