// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/PacketText.h"

#include <cstdint>

namespace wol {
namespace {

// Renders one packet as indented hex text under a summary line. PacketText gets its bytes from
// BuildMagicPacket and BuildEthernetHeader, so its line breaks must follow their layout, and it
// shows a password only as asterisks, one pair per byte.
void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
}

void AppendLine(std::string& out, const std::uint8_t* bytes, std::size_t size) {
    out += "  ";
    AppendHex(out, bytes, size);
    out += '\n';
}

}  // namespace

std::string PacketText(const Destination& destination, const mac::MacAddress& mac,
                       const Password* password, const CopyInfo& copy) {
    std::uint8_t packet[kMaxMagicSize];
    // Built without the password: its bytes never reach the text.
    const std::size_t size = BuildMagicPacket(mac, nullptr, packet);
    const std::size_t passwordSize = password != nullptr ? password->size : 0;
    const bool raw = destination.kind == Destination::Kind::Raw;
    // Counts the masked password too: a raw frame with a four-byte password gives 14 + 102 + 4 =
    // 120 bytes.
    const std::size_t total = (raw ? kEthernetHeaderSize : 0) + size + passwordSize;
    std::string text = "packet to " + destination.describe() + " for " + mac::FormatMac(mac) +
                       ", copy " + std::to_string(copy.copy) + " of " + std::to_string(copy.count) +
                       " at " + std::to_string(copy.atMs) + " ms, " + std::to_string(total) +
                       " bytes" + (passwordSize > 0 ? " (SecureOn password masked)" : "") + ":\n";
    if (raw) {
        std::uint8_t header[kEthernetHeaderSize];
        BuildEthernetHeader(destination.FrameDestination(mac), destination.rawSource, header);
        AppendLine(text, header, sizeof header);
    }
    AppendLine(text, packet, 6);
    // The 96 bytes after the six 0xff bytes are sixteen MAC copies, so each line of 24 bytes shows
    // four.
    for (std::size_t line = 0; line < 4; ++line) {
        AppendLine(text, packet + 6 + line * 24, 24);
    }
    if (passwordSize > 0) {
        text += "  **";
        // Starts at 1 because the first mask was written with the indent.
        for (std::size_t i = 1; i < passwordSize; ++i) {
            text += " **";
        }
        text += '\n';
    }
    return text;
}

}  // namespace wol
