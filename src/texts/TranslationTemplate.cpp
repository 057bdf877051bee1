// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/TranslationTemplate.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

namespace texts {
namespace {

struct Row {
    int id;
    const char* text;
    const char* note;
};

constexpr Row kRows[] = {
#define DORVALE_TEXT(name, id, text, note) {id, text, note},
#include "texts/TextTable.inc"
#undef DORVALE_TEXT
};

// XML's own characters, as entities.
constexpr std::pair<char, std::string_view> kEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}};

// The text as it stands in a .ts file: XML's own characters as entities, and a control
// character other than the line break, such as the ESC of a bold text, as a <byte> element.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        const auto* entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                          [c](const auto& e) { return e.first == c; });
        if (entity != std::end(kEntities)) {
            escaped += entity->second;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\n') {
            char byte[20];
            std::snprintf(byte, sizeof byte, "<byte value=\"x%x\"/>",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            escaped += byte;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string TranslationTemplate() {
    std::string ts =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!DOCTYPE TS>\n"
        "<TS version=\"2.1\">\n"
        "<context>\n"
        "    <name></name>\n";
    for (const Row& row : kRows) {
        ts += "    <message id=\"dorvale-" + std::to_string(row.id) + "\">\n";
        ts += "        <source>" + Escaped(row.text) + "</source>\n";
        ts += "        <extracomment>" + Escaped(row.note) + "</extracomment>\n";
        ts += "        <translation type=\"unfinished\"></translation>\n";
        ts += "    </message>\n";
    }
    ts +=
        "</context>\n"
        "</TS>\n";
    return ts;
}

}  // namespace texts
