// SPDX-License-Identifier: GPL-3.0-or-later
// Which texts are looked up as names in /etc/ethers.
#pragma once

#include <string_view>

namespace wol {

// A name as /etc/ethers may hold it: letters, digits, '.', '-', '_' and any
// byte from 0x80 on (UTF-8 names, such as "küche"), beginning with a letter,
// a digit or such a byte, and no longer than a line (kMaxLineBytes). Blanks,
// control bytes and other punctuation make it no name: such a text is
// reported as a bad MAC address instead, and nothing is looked up.
bool LooksLikeEthersName(std::string_view text);

}  // namespace wol
