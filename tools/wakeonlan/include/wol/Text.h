// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from users, files and the network as they may be shown on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wol {

// `text` in single quotes, safe to print: every byte outside printable ASCII
// is written as \t, \r, \n or \xHH (bytes of UTF-8 too: no terminal control
// sequence, bidirectional override or invalid byte reaches the terminal),
// and \ and ' are escaped. A text longer than `maxBytes` is cut there and
// followed by "... (N bytes)".
std::string Quote(std::string_view text, std::size_t maxBytes = 64);

// The same escaping without quotes and without cutting: for file names and
// interface names inside messages.
std::string Escape(std::string_view text);

// Whole decimal numbers without sign, blanks or leading '+': "0", "42".
bool ParseUnsigned(std::string_view text, unsigned long max, unsigned long& value);

bool IEquals(std::string_view a, std::string_view b);

// The text of an error number (errno), as every message of the command
// gives it: "No such file or directory". Safe on any thread.
std::string ErrorText(int error);

}  // namespace wol
