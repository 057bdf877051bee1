// SPDX-License-Identifier: GPL-3.0-or-later
// Names for the devices of the neighbour tables: reverse DNS of their
// addresses, asked in parallel within one bound, and /etc/ethers.
#pragma once

#include <sys/socket.h>

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mac/Mac.h"

namespace wol {

// All reverse look-ups together may take this long.
inline constexpr int kReverseLookupLimitMs = 2000;
// Look-ups asked at the same time.
inline constexpr std::size_t kReverseLookupThreads = 16;

// The name each address has in the resolver (getnameinfo with NI_NAMEREQD:
// /etc/hosts, DNS, mDNS, as nsswitch.conf says), the look-ups running in
// parallel on threads of their own and all given `limitMs` in all. An
// address without a name, or whose name had not come by then, has none.
// A look-up still running then is left to end on its own.
std::vector<std::optional<std::string>> ReverseNames(std::span<const sockaddr_storage> addresses,
                                                     int limitMs = kReverseLookupLimitMs);

// The names that the ethers file at `path` gives the MACs in `wanted`, its
// lines read as for waking by name (ReadEthersFile); the first line of a
// MAC wins. A file that is missing or cannot be read gives none.
std::map<mac::MacAddress, std::string> EthersNames(const std::string& path,
                                                   const std::set<mac::MacAddress>& wanted);

// `name` as the name of a Dorvale entry: what an entry's name may hold
// (devices/DeviceEntry.h: no more characters than a device window takes and
// none it refuses), UTF-8 without control characters, without characters
// that show nothing or turn the text's direction (line and paragraph
// separators, bidirectional marks, embeddings, overrides and isolates,
// zero-width characters, U+FEFF, the soft hyphen), not starting with a
// blank or '#' (a list file would read it as a comment). A host name that
// is too long gives its first label when that fits. nullopt when nothing of it fits.
std::optional<std::string> EntryName(std::string_view name);

}  // namespace wol
