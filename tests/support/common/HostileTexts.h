// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that must never be taken for a MAC address, nor reach a shell or a
// terminal unescaped. Shared by the wake command's tests and the main
// program's wake tests: `WakeOnLAN -- TEXT` must exit with status 2, print
// one escaped line on stderr and send nothing; mac::SplitMacOctets must give
// nullopt for each.
//
// Header-only, standard C++ only.
#pragma once

#include <string>
#include <vector>

namespace dorvale::test {

struct HostileText {
    const char* label;  // short, printable: for test names and messages
    std::string text;
};

inline std::vector<HostileText> HostileTexts() {
    using namespace std::string_literals;
    std::string longText;
    while (longText.size() < 10000)
        longText += "aa:bb:cc:dd:ee:ff:";
    longText.resize(10000);
    return {
        {"semicolon", "aa:bb:cc:dd:ee:ff; rm -rf ~"},
        {"redirect_out", "aa:bb:cc:dd:ee:ff > /tmp/dorvale-pwned"},
        {"redirect_in", "< /etc/passwd"},
        {"and_and", "aa:bb:cc:dd:ee:ff && reboot"},
        {"pipe", "aa:bb:cc:dd:ee:ff | sh"},
        {"command_substitution", "$(reboot)"},
        {"backticks", "`reboot`"},
        {"variable", "$HOME"},
        {"single_quotes", "'aa:bb:cc:dd:ee:ff'"},
        {"double_quotes", "\"aa:bb:cc:dd:ee:ff\""},
        {"glob", "*"},
        {"inner_blanks", "aa bb cc dd ee ff"},
        {"inner_tab", "aa:bb:cc:dd:ee:ff\t-v"},
        {"carriage_return_inside", "aa:bb:cc:dd:ee:ff\rrm -rf /"},
        {"newline_inside", "aa:bb:cc:dd:ee:ff\nreboot"},
        {"terminal_escape", "\x1b[2J\x1b]0;owned\x07"},
        {"option_ip", "--ip=1.2.3.4"},
        {"option_file", "-f /etc/passwd"},
        {"option_help", "--help"},
        {"option_dry_run", "-n"},
        {"lone_dash", "-"},
        {"very_long", longText},
        {"non_utf8", "\xff\xfe\xfd"},
        {"non_utf8_octet", "aa:bb:cc:dd:ee:\xff"},
        {"fullwidth_colons",
         "aa\xef\xbc\x9a"
         "bb\xef\xbc\x9a"
         "cc\xef\xbc\x9a"
         "dd\xef\xbc\x9a"
         "ee\xef\xbc\x9a"
         "ff"},
        {"bidi_override",
         "aa:bb:cc:\xe2\x80\xae"
         "dd:ee:ff"},
        {"seven_octets", "aa:bb:cc:dd:ee:ff:00"},
        {"three_digit_octet", "aa:bb:cc:dd:ee:fff"},
        {"mixed_separators", "aa:bb-cc:dd-ee:ff"},
        {"hex_prefix", "0xaabbccddeeff"},
        {"empty", ""},
        {"blank_only", "   "},
        {"tab_only", "\t"},
        {"carriage_return_only", "\r"},
    };
}

}  // namespace dorvale::test
