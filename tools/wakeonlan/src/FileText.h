// Reading whole files (private to the library).
#pragma once

#include <string>

namespace wol {

// Reads the whole file ("-" is not special here). On failure `reason` holds
// strerror. `mode`, when given, receives st_mode of the open file.
bool ReadWholeFile(const std::string& path, std::string& text, unsigned* mode, std::string& reason,
                   int* error = nullptr);
bool ReadWholeFd(int fd, std::string& text, std::string& reason);

}  // namespace wol
