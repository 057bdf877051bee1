// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/EthersName.h"

#include "wol/Lines.h"

namespace wol {
namespace {

// Decides whether a text has the shape of a name: 1 to kMaxLineBytes bytes, the first an ASCII
// letter, a digit or a byte from 0x80 up, later ones also '.', '-' or '_'.
bool NameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           byte >= 0x80;
}

}  // namespace

bool LooksLikeEthersName(std::string_view text) {
    if (text.empty() || text.size() > kMaxLineBytes || !NameByte(text.front())) {
        return false;
    }
    for (const char c : text) {
        if (!NameByte(c) && c != '.' && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

}  // namespace wol
