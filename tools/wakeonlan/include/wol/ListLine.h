// SPDX-License-Identifier: GPL-3.0-or-later
// One line of a list file that holds more than one word, taken apart: the
// device's MAC, where its packets go when the line says so, and the label the
// rest is. Lines with a '|' (Dorvale's own) and lines of one word are read
// elsewhere (Entries.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mac/Mac.h"

namespace wol {

// An address or host name on a list line, with its port when one is given.
struct ListedDestination {
    std::string host;  // as ParseAddressText takes it: brackets removed, a scope kept
    std::optional<std::uint16_t> port;
};

struct ListLineReading {
    bool hasMac = false;  // false: the line holds no MAC address at all
    mac::MacAddress mac;
    std::optional<ListedDestination> destination;
    std::string error;  // non-empty: the line is bad and names no device
};

// The words of a line (at least two), read as:
//   MAC ADDRESS            ADDRESS: an IPv4 or IPv6 address (also [IPV6] and
//   MAC ADDRESS PORT       IPV6%SCOPE), HOST:PORT, IPV4:PORT or [IPV6]:PORT
//   MAC HOST PORT          a host name followed by a port number
//   MAC LABEL...           anything else after the MAC is a label, as in
//   LABEL... MAC           /etc/ethers ("MAC nas") or before the MAC
// A word after the MAC that looks like an address or a port but is not one
// ("192.168.1.255:0", "127.0.0.1/8", "0x7f.1", "7") is an error, never a
// label, and so are two MAC addresses on one line.
ListLineReading ReadListLine(const std::vector<std::string_view>& words);

// Splits a destination word: ADDRESS, HOST:PORT or [IPV6]:PORT. On refusal
// `error` is the message (the word quoted).
std::optional<ListedDestination> ParseDestinationWord(std::string_view word, std::string& error);

}  // namespace wol
