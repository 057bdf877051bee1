// SPDX-License-Identifier: GPL-3.0-or-later
// Words for a POSIX shell on another host: ssh joins its arguments into one
// text that the remote user's shell reads, so each word is quoted to reach
// the remote command as the same bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wol {

// `word` as one word of sh: as it is when it holds only characters that no
// shell treats specially (letters, digits and _@%+:,./-, and not empty; not = either, which
// makes a first word an assignment),
// else in single quotes, each ' written as '\''.
std::string ShellQuote(std::string_view word);

// The words quoted and joined by single blanks.
std::string ShellCommandLine(std::span<const std::string> words);

}  // namespace wol
