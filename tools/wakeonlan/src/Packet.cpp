// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Packet.h"

#include <cstring>

namespace wol {

// Lays out the bytes of a Wake-on-LAN packet: six 0xff bytes, sixteen copies of the MAC and an
// optional password, with a separate function for the Ethernet header of a raw frame. The buffer
// passed in must have room for the password as well.
std::size_t BuildMagicPacket(const mac::MacAddress& mac, const Password* password,
                             std::uint8_t* out) {
    std::memset(out, 0xff, 6);
    // Two copies of the MAC, then eight of those: fixed sizes, so the
    // compiler turns every copy into a few moves.
    std::uint8_t pair[12];
    std::memcpy(pair, mac.bytes.data(), 6);
    std::memcpy(pair + 6, mac.bytes.data(), 6);
    for (std::size_t i = 0; i < 8; ++i) {
        std::memcpy(out + 6 + 12 * i, pair, sizeof pair);
    }
    // The copies end at 6 + 8 * 12 = 102, where the password starts.
    std::size_t size = kMagicSize;
    if (password && password->size) {
        std::memcpy(out + size, password->bytes.data(), password->size);
        size += password->size;
    }
    return size;
}

std::vector<std::uint8_t> MagicPacket(const mac::MacAddress& mac, const Password* password) {
    // Room for the longest packet comes first; the resize then cuts it to the bytes written.
    std::vector<std::uint8_t> packet(kMaxMagicSize);
    packet.resize(BuildMagicPacket(mac, password, packet.data()));
    return packet;
}

void BuildEthernetHeader(const mac::MacAddress& destination, const mac::MacAddress& source,
                         std::uint8_t* out) {
    std::memcpy(out, destination.bytes.data(), 6);
    std::memcpy(out + 6, source.bytes.data(), 6);
    // The EtherType goes out high byte first: 0x0842 becomes 08 42.
    out[12] = static_cast<std::uint8_t>(kEtherTypeWakeOnLan >> 8);
    out[13] = static_cast<std::uint8_t>(kEtherTypeWakeOnLan & 0xff);
}

}  // namespace wol
