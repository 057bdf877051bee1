// SPDX-License-Identifier: GPL-3.0-or-later
// A packet as --dry-run shows it, beside the code that builds it.
#pragma once

#include <string>

#include "mac/Mac.h"
#include "wol/Packet.h"
#include "wol/Password.h"
#include "wol/Plan.h"

namespace wol {

// Where and when a copy goes, for its heading.
struct CopyInfo {
    unsigned copy = 1;   // from 1
    unsigned count = 1;  // copies in all
    unsigned atMs = 0;   // after the start
};

// The heading, then the bytes in hex: the Ethernet header (raw frames), the
// six 0xff, the sixteen copies of the MAC four to a line, and the password
// masked as "**" (its bytes are never shown).
std::string PacketText(const Destination& destination, const mac::MacAddress& mac,
                       const Password* password, const CopyInfo& copy);

}  // namespace wol
