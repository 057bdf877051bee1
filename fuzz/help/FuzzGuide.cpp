// SPDX-License-Identifier: GPL-3.0-or-later
// Checks what the help viewer relies on, for any input: parsing ends, node names are unique and
// found again, every link either leads to a node or is reported, lines stay within the limit, and
// inline commands never reach the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/help/GuideDocument.h"

namespace {

using namespace platform::help;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const GuideDocument document = GuideDocument::Parse(input);
    // Only an escaped at-sign or a quoted label can put "@{" into text on purpose. Control
    // characters are dropped before a line is read, so a backslash, a control character and "@"
    // are an escaped at-sign too.
    std::string readable;
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte != 0x7F) || c == '\t' || c == '\n') {
            readable += c;
        }
    }
    const bool mayShowCommands =
        readable.find("\\@") != std::string::npos || readable.find('"') != std::string::npos;

    std::set<std::string> names;
    std::size_t unresolved = 0;
    for (const Node& node : document.nodes()) {
        Check(!node.name.empty());
        Check(names.insert(Lower(node.name)).second);
        Check(document.FindNode(node.name) == &node);
        for (const Paragraph& paragraph : node.paragraphs) {
            for (const Line& line : paragraph) {
                std::size_t length = 0;
                for (const Span& span : line) {
                    if (const auto* link = std::get_if<Link>(&span)) {
                        Check(!link->target.empty());
                        unresolved += document.FindNode(link->target) == nullptr ? 1 : 0;
                        length += link->label.size();
                    } else {
                        const std::string& text = std::get<Text>(span).text;
                        Check(!text.empty());
                        Check(mayShowCommands || text.find("@{") == std::string::npos);
                        length += text.size();
                    }
                }
                Check(length <= kMaxLineLength);
            }
        }
    }

    std::size_t reported = 0;
    for (const Problem& problem : document.problems()) {
        reported += problem.kind == ProblemKind::UnresolvedLink ? 1 : 0;
    }
    Check(document.problems().size() <= kMaxProblems);
    if (document.problems().size() < kMaxProblems) {
        Check(reported == unresolved);
    }
    return 0;
}
