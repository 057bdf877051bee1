// Reading small files whole: configuration and password files (private to
// the library).
#pragma once

#include <cstddef>
#include <string>

namespace wol {

struct SmallFile {
    enum class Problem { None, Open, NotRegular, TooLarge, NotPrivate, Read };
    Problem problem = Problem::None;
    int error = 0;       // errno, for Open and Read
    std::string reason;  // for a message: strerror, "not a regular file", ...
    std::string text;
    unsigned mode = 0;  // st_mode
};

// Reads `path` ("-" is not special) after checking what it is: a regular
// file (or the null device, which reads as empty) of at most `maxBytes` bytes and, with
// `mustBePrivate`, not readable by group or others. Nothing is read before these checks, and
// nothing is reserved from the size the file claims: the text grows as it is read, and never beyond
// maxBytes.
SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes, bool mustBePrivate);

}  // namespace wol
