// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Text.h"

#include <cstring>

namespace wol {
namespace {

// The cases with a short escape `continue` with the next character; the others leave the switch
// for the range check below it.
void AppendEscaped(std::string& out, std::string_view text, bool quoted) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (char ch : text) {
        // Plain char may be signed: without the cast a byte such as 0xe9 would be negative, and `c
        // >> 4` would index outside kDigits.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\t':
                out += "\\t";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\'':
                out += quoted ? "\\'" : "'";
                continue;
            default:
                break;
        }
        // Printable ASCII passes as it is. Any other byte becomes two hex digits, so 0x1b gives
        // \x1b and cannot act on a terminal.
        if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
}

}  // namespace

std::string Quote(std::string_view text, std::size_t maxBytes) {
    std::string out = "'";
    // maxBytes counts bytes of the input, before escaping, so the result can be longer. With a
    // limit of 3, "abcdef" gives 'abc'... (6 bytes).
    bool cut = text.size() > maxBytes;
    AppendEscaped(out, cut ? text.substr(0, maxBytes) : text, true);
    out += '\'';
    if (cut) {
        out += "... (";
        out += std::to_string(text.size());
        out += " bytes)";
    }
    return out;
}

std::string Escape(std::string_view text) {
    std::string out;
    AppendEscaped(out, text, false);
    return out;
}

bool ParseUnsigned(std::string_view text, unsigned long max, unsigned long& value) {
    // Leading zeros count towards the ten characters: "00000000001" is refused although its value
    // is 1.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    unsigned long result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + static_cast<unsigned long>(c - '0');
    }
    if (result > max) {
        return false;
    }
    // Written only on success; after a refusal the caller's value is unchanged.
    value = result;
    return true;
}

// Folds only A to Z, whatever the locale; other bytes, those of UTF-8 letters included, must match
// exactly.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string ErrorText(int error) {
    // May be local: the returned pointer is copied into the std::string before the buffer goes out
    // of scope.
    char buffer[256];
    // The GNU strerror_r: it returns the text, in `buffer` or a constant.
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace wol
