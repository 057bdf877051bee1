// SPDX-License-Identifier: GPL-3.0-or-later
// The magic packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mac/Mac.h"
#include "wol/Password.h"

namespace wol {

inline constexpr std::size_t kMagicSize = 102;  // 6 x 0xff, then the MAC 16 times
inline constexpr std::size_t kMaxMagicSize = kMagicSize + 6;
inline constexpr std::size_t kEthernetHeaderSize = 14;
inline constexpr std::uint16_t kEtherTypeWakeOnLan = 0x0842;

// Writes the packet for `mac` (and the password, if any) to `out`, which must
// hold kMaxMagicSize bytes; returns its size: 102, 106 or 108.
std::size_t BuildMagicPacket(const mac::MacAddress& mac, const Password* password,
                             std::uint8_t* out);

std::vector<std::uint8_t> MagicPacket(const mac::MacAddress& mac,
                                      const Password* password = nullptr);

// Writes an Ethernet header (destination, source, EtherType 0x0842) to `out`
// (kEthernetHeaderSize bytes).
void BuildEthernetHeader(const mac::MacAddress& destination, const mac::MacAddress& source,
                         std::uint8_t* out);

}  // namespace wol
