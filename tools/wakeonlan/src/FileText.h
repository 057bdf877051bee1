// SPDX-License-Identifier: GPL-3.0-or-later
// Reading small files whole: configuration and password files (private to
// the library).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wol {

struct SmallFile {
    enum class Problem { None, Open, NotRegular, TooLarge, NotPrivate, Read };
    Problem problem = Problem::None;
    int error = 0;       // errno, for Open and Read
    std::string reason;  // for a message: strerror, "not a regular file", ...
    std::string text;
    unsigned mode = 0;   // st_mode
    unsigned owner = 0;  // st_uid
    unsigned group = 0;  // st_gid
};

// SmallFile::reason of a NotPrivate file that others may write (else: one they may read).
inline constexpr std::string_view kWritableByOthers = "writable by others";

// Reads `path` ("-" is not special) after checking what it is: a regular
// file (or the null device, which reads as empty) of at most `maxBytes` bytes and, with
// `mustBePrivate`, neither readable nor writable by group or others. Nothing is read before these
// checks, and nothing is reserved from the size the file claims: the text grows as it is read, and
// never beyond maxBytes.
SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes, bool mustBePrivate);

}  // namespace wol
