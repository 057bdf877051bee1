// SPDX-License-Identifier: GPL-3.0-or-later
// Waking through another host: the relay a device is woken from, as the
// configuration's keys and --via give it.
//   via = [USER@]HOST[:PORT]   run the wake on HOST over ssh ("" or none: from here)
//   via-command = WORDS        the command run there (WakeOnLAN when not set)
//   via-ip = ADDRESS           the relay's --ip
//   via-interface = NAME       the relay's --interface
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wol {

inline constexpr std::string_view kRelayKeyNames[] = {"via", "via-command", "via-ip",
                                                      "via-interface"};

// [USER@]HOST[:PORT]: HOST is a host name, an alias of ~/.ssh/config, an
// IPv4 address or an IPv6 address (in brackets when a port follows).
struct RelayTarget {
    std::string user;  // empty: as ssh decides
    std::string host;  // without brackets
    std::optional<std::uint16_t> port;
    std::string text;  // as given, for messages and grouping
};

// Nothing of it may start with '-' (ssh would take it for an option) or hold
// anything but the characters of names and addresses; the message says why not.
std::optional<RelayTarget> ParseRelayTarget(std::string_view text, std::string& error);

// The relay keys of one layer of settings; unset ones leave the choice to
// the layers below.
struct RelayKeys {
    std::optional<std::string> via;  // "": no relay
    // via-command, split at blanks; empty: WakeOnLAN.
    std::optional<std::vector<std::string>> command;
    std::optional<std::string> ip;
    std::optional<std::string> interface;
};

bool IsRelayKey(std::string_view key);

// Applies `key = value` (a relay key) to `keys`; returns a message or "".
std::string ApplyRelayKey(RelayKeys& keys, std::string_view key, std::string_view value);

// A later section's relay keys over an earlier one's.
void MergeRelayKeys(RelayKeys& into, const RelayKeys& from);

// A text that tells two sets of relay keys apart.
std::string RelayKeysText(const RelayKeys& keys);

struct Settings;

// A layer that names a relay cannot also choose where packets go from here
// (address, interface, ipv6, raw): the message, or "".
std::string CheckRelayLayer(const Settings& layer);

}  // namespace wol
