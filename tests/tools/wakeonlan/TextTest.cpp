// SPDX-License-Identifier: GPL-3.0-or-later
// How the command quotes a text it was given, for a message on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "wol/Text.h"

namespace {

TEST(Text, QuoteEscapesEveryNonPrintableByte) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"abc", "'abc'"},
        {"a'b\\c", "'a\\'b\\\\c'"},
        {"\x1b[2J\a", "'\\x1b[2J\\x07'"},
        {"\r\n\t", "'\\r\\n\\t'"},
        {"\xff\xfe", "'\\xff\\xfe'"},
        {std::string("a\0b", 3), "'a\\x00b'"},
        {"\x7f", "'\\x7f'"},
        {"\xc3\xa9", "'\\xc3\\xa9'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wol::Quote(c.in), c.out);
    std::string quoted = wol::Quote(std::string(10000, 'x'));
    EXPECT_LT(quoted.size(), 100u);
    EXPECT_NE(quoted.find("(10000 bytes)"), std::string::npos);
}

}  // namespace
