// SPDX-License-Identifier: GPL-3.0-or-later
// Settings from the command line and the configuration files, and how they
// combine.
//
// Syntax of a configuration file (INI-like, line by line):
//   # comment            whole-line comments start with '#' or ';'
//   key = value          blanks around key and value are ignored
//   [aa:bb:cc:dd:ee:ff]  the keys after this header apply to that device only
//                        (any accepted MAC form; sections for the same MAC merge)
// Keys before the first section are the general keys. A later key replaces an
// earlier one in the same section. Keys: address, interface, ipv6, raw,
// unicast, port, count, delay, password-file, password (the last only in a
// private file), and the relay's keys via, via-command, via-ip and
// via-interface (RelayKeys.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mac/Mac.h"
#include "wol/Password.h"
#include "wol/RelayKeys.h"

namespace wol {

inline constexpr std::uint16_t kDefaultPort = 9;
// Three copies, 20 ms apart: a copy lost to a busy link or a NIC that is still
// settling gets two more chances, and the whole wake still takes only 40 ms,
// which a person clicking in Dorvale (whose window waits for the command) does
// not notice.
inline constexpr unsigned kDefaultCount = 3;
inline constexpr unsigned kDefaultDelayMs = 20;
inline constexpr unsigned kMaxCount = 100;
inline constexpr unsigned kMaxDelayMs = 10000;

struct PasswordSetting {
    enum class Kind { None, File, Inline };
    Kind kind = Kind::None;
    std::string file;  // Kind::File
    Password value;    // Kind::Inline
    // Kind::File from a shortened option name, as typed ("--pas"): the value
    // may well be a password meant for an option there is not, so no message
    // shows it.
    std::string givenAs;
};

// One layer of settings: the command line, one section, or the general keys
// of one file. Unset fields leave the choice to the layers below.
struct Settings {
    // Where to send. These four are one choice: they are all taken from the
    // first layer that sets any of them (so `--interface eth1` on the command
    // line is not mixed with an `address` from a file).
    std::optional<std::string> address;    // "" = none (broadcast)
    std::optional<std::string> interface;  // "" = none (every interface)
    std::optional<bool> ipv6;
    std::optional<bool> raw;
    std::optional<bool> unicast;  // raw frames to the device's own MAC

    std::optional<std::uint16_t> port;
    std::optional<unsigned> count;
    std::optional<unsigned> delayMs;
    std::optional<PasswordSetting> password;  // password-file or password
    RelayKeys relay;                          // via and its keys (RelayKeys.h)

    // For messages: "the command line", "FILE" or "FILE:LINE". Sections
    // leave it empty: a copy of the file's name in each of many thousand
    // sections would be most of their memory (see ConfigFile::sectionOrigin).
    std::string origin;

    bool setsDestination() const { return address || interface || ipv6 || raw || unicast; }
};

// Destination keys of one layer that cannot go together: the message, and
// the keys it is about (the later of the two is where a file is at fault).
struct DestinationProblem {
    std::string message;
    std::string_view key;       // "raw" or "unicast"
    std::string_view otherKey;  // "address" or "ipv6" when it clashes with "raw"; else empty
};

// ("raw" needs an interface and excludes address and ipv6; "unicast" needs raw.)
std::optional<DestinationProblem> CheckDestination(const Settings& layer);

// The keys of each copy of a wake's packet, each from the highest layer
// that sets it: offered the layers from the highest precedence down, it
// takes from each what no layer above it set.
struct CopyKeys {
    std::optional<std::uint16_t> port;
    std::optional<unsigned> count;
    std::optional<unsigned> delayMs;

    void takeUnset(const Settings& layer) {
        if (!port) {
            port = layer.port;
        }
        if (!count) {
            count = layer.count;
        }
        if (!delayMs) {
            delayMs = layer.delayMs;
        }
    }
};

// What applies to one device after combining the layers.
struct Resolved {
    std::string address;    // empty: none
    std::string interface;  // empty: none
    bool ipv6 = false;
    bool raw = false;
    bool unicast = false;
    std::string destinationOrigin;  // origin of the layer that chose the destination
    std::uint16_t port = kDefaultPort;
    unsigned count = kDefaultCount;
    unsigned delayMs = kDefaultDelayMs;
    PasswordSetting password;
};

// `layers` from the highest precedence down; null entries are skipped.
// Every key is taken from the first layer that sets it, except the
// destination keys, which come together from one layer (see Settings).
Resolved Resolve(std::span<const Settings* const> layers);

struct ConfigFile {
    std::string path;
    Settings general;
    // Sorted by MAC, each with the index of its keys in sectionSettings:
    // sections with the same keys (a count or a port for thousands of
    // devices) share one copy, so a section costs a few bytes.
    std::vector<std::pair<mac::MacAddress, std::uint32_t>> sections;
    std::vector<Settings> sectionSettings;  // each different set of keys once

    const Settings* sectionFor(const mac::MacAddress& mac) const;
    // "FILE, section [MAC]", for messages.
    std::string sectionOrigin(const mac::MacAddress& mac) const;
    bool hasSections() const { return !sections.empty(); }
};

struct ConfigParseOptions {
    // The file cannot be read by group or others, so it may hold `password`.
    bool isPrivate = false;
    // For "~/" at the start of a password-file value; empty: not expanded.
    std::string home;
};

// Parses the text of a configuration file named `path`. Relative
// password-file names are taken from the file's folder. On failure returns
// false and sets `error` to "PATH:LINE: message".
bool ParseConfig(std::string_view text, const std::string& path, const ConfigParseOptions& options,
                 ConfigFile& out, std::string& error);

// Parses one yes/no value: yes/no, true/false, on/off, 1/0 (any case).
std::optional<bool> ParseBool(std::string_view text);

}  // namespace wol
