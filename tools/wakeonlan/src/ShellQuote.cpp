// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/ShellQuote.h"

namespace wol {
namespace {

bool IsPlain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string ShellQuote(std::string_view word) {
    bool plain = !word.empty();
    for (const char c : word) {
        plain = plain && IsPlain(c);
    }
    if (plain) {
        return std::string(word);
    }
    // Inside single quotes every byte stands for itself, a line feed and a
    // zero-free binary byte included; only the quote itself needs leaving them.
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string ShellCommandLine(std::span<const std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) {
            line += ' ';
        }
        line += ShellQuote(word);
    }
    return line;
}

}  // namespace wol
