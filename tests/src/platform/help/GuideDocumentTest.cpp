// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/GuideDocument.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::help {
namespace {

using namespace std::string_literals;

// Writes a document compactly: "# name "title"" per node, then its lines, a blank line between
// paragraphs; styled text as [biu:text], links as {label->target:line}.
std::string Describe(const GuideDocument& document) {
    std::string out;
    for (const Node& node : document.nodes()) {
        out += "# " + node.name + " \"" + node.title + "\"\n";
        for (std::size_t p = 0; p < node.paragraphs.size(); ++p) {
            // The blank line stands only between paragraphs, so blank lines at the start or end of
            // a node leave no trace in the result.
            if (p > 0) {
                out += "\n";
            }
            for (const Line& line : node.paragraphs[p]) {
                for (const Span& span : line) {
                    if (const auto* link = std::get_if<Link>(&span)) {
                        out += "{" + link->label + "->" + link->target;
                        out += link->line > 0 ? ":" + std::to_string(link->line) + "}" : "}";
                        continue;
                    }
                    const auto& text = std::get<Text>(span);
                    // The marks come in a fixed order, whatever the order of the commands in the
                    // guide: bold and italic together are always `bi`.
                    const std::string marks = std::string(text.style.bold ? "b" : "") +
                                              (text.style.italic ? "i" : "") +
                                              (text.style.underline ? "u" : "");
                    out += marks.empty() ? text.text : "[" + marks + ":" + text.text + "]";
                }
                // Written for a line without spans too, so a line whose whole content was dropped
                // still shows as an empty one.
                out += "\n";
            }
        }
    }
    return out;
}

using Problems = std::vector<std::pair<ProblemKind, std::size_t>>;

// Leaves the message out, so that its wording can change without touching the table of cases. The
// order is that of the document's own list, which need not follow the line numbers.
Problems KindsAndLines(const GuideDocument& document) {
    Problems problems;
    for (const Problem& problem : document.problems()) {
        problems.emplace_back(problem.kind, problem.line);
    }
    return problems;
}

// Puts the problems in readable form for failure output; an empty string means that there are
// none.
std::string Messages(const GuideDocument& document) {
    std::string out;
    for (const Problem& problem : document.problems()) {
        out += "line " + std::to_string(problem.line) + ": " + problem.message + "\n";
    }
    return out;
}

// One row of the table below. `name` becomes part of the test's name, so it must be unique and
// made of letters and digits. `guide` is a `std::string` because one case contains null bytes.
// `problems` must be in the order in which the document lists them.
struct ParseCase {
    const char* name;
    std::string guide;
    std::string expected;
    Problems problems;
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

// Neither check stops the test, so a failing case shows both differences, with the full messages
// of the problems beside them.
TEST_P(ParseTest, ReadsNodesAndNotesProblems) {
    const GuideDocument document = GuideDocument::Parse(GetParam().guide);
    SCOPED_TRACE(Messages(document));
    EXPECT_EQ(Describe(document), GetParam().expected);
    EXPECT_EQ(KindsAndLines(document), GetParam().problems);
}

using enum ProblemKind;

INSTANTIATE_TEST_SUITE_P(
    Guides, ParseTest,
    testing::Values(
        ParseCase{"QuotedTitle",
                  "@database t.guide\n@node Main \"The title\"\nHello\n@endnode\n",
                  "# Main \"The title\"\nHello\n",
                  {}},
        ParseCase{"NoTitle", "@database\n@node Other\nx\n@endnode", "# Other \"Other\"\nx\n", {}},
        ParseCase{"QuotedNameAndPlainTitle",
                  "@database\n@node \"Two words\" A plain title\n@endnode",
                  "# Two words \"A plain title\"\n",
                  {}},
        ParseCase{"TitleCommand",
                  "@database\n@node A\n@title \"Later\"\nx\n@endnode",
                  "# A \"Later\"\nx\n",
                  {}},
        ParseCase{"Paragraphs",
                  "@database\n@node A\n\na\n  b\n\n \t\nc\n\n@endnode",
                  "# A \"A\"\na\n  b\n\nc\n",
                  {}},
        ParseCase{"Links",
                  "@database\n@node A\n"
                  "See @{\" Other page \" link Other} or @{\"there\" LINK other 12}.\n"
                  "@{\"x\" link \"Two words\"}@{\"\" alink Other}\n"
                  "@endnode\n@node Other\n@endnode\n@node \"Two words\"\n@endnode",
                  "# A \"A\"\nSee {Other page->Other} or {there->other:12}.\n"
                  "{x->Two words}{Other->Other}\n# Other \"Other\"\n# Two words \"Two words\"\n",
                  {}},
        ParseCase{"Attributes",
                  "@database\n@node A\n"
                  "@{b}bold@{ub} @{I}it@{ui} @{u}un@{uu} @{b}@{i}both@{plain} plain\n"
                  "@{b}one\ntwo@{ub}\n"
                  "@endnode",
                  "# A \"A\"\n[b:bold] [i:it] [u:un] [bi:both] plain\n[b:one]\n[b:two]\n",
                  {}},
        ParseCase{"Escapes",
                  "@database\n@node A\nme\\@host \\\\ \\@{b} \\x @ end\n@endnode",
                  "# A \"A\"\nme@host \\ @{b} \\x @ end\n",
                  {}},
        ParseCase{
            "UnknownCommands",
            "@database\n@author Me\n@(c) 2024\n@$VER: t 1.0\n@frobnicate\n@node A\n"
            "@remark not shown\n@next B\n@index A\n"
            "a @{fg shine}b @{\"run\" system rm -rf /} c @{}\n@endnode",
            "# A \"A\"\na b run c \n",
            {{UnknownCommand, 5}, {UnknownInline, 10}, {UnknownInline, 10}, {UnknownInline, 10}}},
        ParseCase{"LinkWithoutTarget",
                  "@database\n@node A\n@{\"label\" link}\n@endnode",
                  "# A \"A\"\nlabel\n",
                  {{UnknownInline, 3}}},
        ParseCase{"UnresolvedLink",
                  "@database\n@node A\n@{\"x\" link Nowhere}\n@endnode",
                  "# A \"A\"\n{x->Nowhere}\n",
                  {{UnresolvedLink, 3}}},
        ParseCase{"NoEndnodeAtEnd",
                  "@database\n@node A\ntext",
                  "# A \"A\"\ntext\n",
                  {{UnterminatedNode, 2}}},
        ParseCase{"NoEndnodeBeforeNextNode",
                  "@database\n@node A\nx\n@node B\ny\n@endnode",
                  "# A \"A\"\nx\n# B \"B\"\ny\n",
                  {{UnterminatedNode, 2}}},
        ParseCase{"UnterminatedInline",
                  "@database\n@node A\nbefore @{\" label link A\n@{b\nafter\n@endnode",
                  "# A \"A\"\nbefore \n\nafter\n",
                  {{UnterminatedInline, 3}, {UnterminatedInline, 4}}},
        ParseCase{"BinaryJunk",
                  "\x7f"
                  "ELF\x02\x01\x00\x00\xff\xfe@{\n\x00\x00\n"s,
                  "",
                  {{BinaryData, 1}, {MissingDatabase, 1}, {TextOutsideNode, 1}}},
        ParseCase{"EmptyFile", "", "", {{MissingDatabase, 1}}},
        ParseCase{"NoDatabase", "@node A\nx\n@endnode", "# A \"A\"\nx\n", {{MissingDatabase, 1}}},
        ParseCase{"DuplicateNode",
                  "@database\n@node Main \"First\"\none\n@endnode\n"
                  "@node MAIN \"Second\"\ntwo @{\"x\" link Nowhere}\n@endnode",
                  "# Main \"First\"\none\n",
                  {{DuplicateNode, 5}}},
        ParseCase{
            "NodeWithoutName", "@database\n@node\nsecret\n@endnode", "", {{NodeWithoutName, 2}}},
        ParseCase{"OutsideNodes",
                  "@database\nstray\ntext\n@endnode\n@node A\n@endnode\nmore",
                  "# A \"A\"\n",
                  {{TextOutsideNode, 2}, {StrayEndNode, 4}, {TextOutsideNode, 7}}},
        ParseCase{
            "WindowsLineEnds", "@database\r\n@node A\r\nx\r\n@endnode\r\n", "# A \"A\"\nx\n", {}},
        ParseCase{
            "Latin1Text", "@database\n@node A\ncaf\xe9\n@endnode", "# A \"A\"\ncaf\xc3\xa9\n", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(GuideDocumentTest, FindsNodesWithoutRegardToCase) {
    const GuideDocument document =
        GuideDocument::Parse("@database\n@node Adding \"Adding a device\"\n@endnode");
    // Any mixture of case finds the node, and the node keeps the spelling of the guide.
    for (const char* name : {"Adding", "adding", "ADDING", "aDdInG"}) {
        // The pointer is checked with a stopping assertion, since the next line reads through it.
        const Node* node = document.FindNode(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->name, "Adding");
    }
    // Only whole names match: neither a beginning, nor a longer name, nor an empty one.
    for (const char* name : {"Add", "Addings", ""}) {
        EXPECT_EQ(document.FindNode(name), nullptr) << name;
    }
}

TEST(GuideDocumentTest, KeepsContentsAndWrapOfEachNode) {
    // Without commands for them, the contents page is `Main` and wrapping is off.
    const GuideDocument plain = GuideDocument::Parse("@database\n@node Main\n@endnode");
    EXPECT_EQ(plain.toc(), "Main");
    EXPECT_EQ(plain.nodes().at(0).wrap, Wrap::Off);

    // The same commands act differently by place. Before the first node they set the contents page
    // of the document and the wrapping its nodes start with; inside a node they hold for that
    // node.
    const GuideDocument document = GuideDocument::Parse(
        "@database named.guide\n@toc Index\n@smartwrap\n@node Index\n@endnode\n"
        "@node Own\n@toc Other\n@wordwrap\n@endnode");
    EXPECT_EQ(document.database(), "named.guide");
    EXPECT_EQ(document.toc(), "Index");
    // The document's contents page is not copied into its nodes: empty means that the node names
    // none of its own.
    EXPECT_EQ(document.FindNode("Index")->toc, "");
    // `Index` has no wrap command and takes over `@smartwrap`; `Own` replaces it with `@wordwrap`.
    EXPECT_EQ(document.FindNode("Index")->wrap, Wrap::Smart);
    EXPECT_EQ(document.FindNode("Own")->toc, "Other");
    EXPECT_EQ(document.FindNode("Own")->wrap, Wrap::Words);
}

TEST(GuideDocumentTest, CutsHugeLinesAtACharacterBoundary) {
    std::string eAcuteLine;
    // Adds two bytes at a time, the length of this character in UTF-8, until the line is over the
    // limit even without the "y" put before it below.
    while (eAcuteLine.size() <= kMaxLineLength + 1) {
        eAcuteLine += "\xc3\xa9";
    }
    // An odd cut would fall inside a character.
    const std::string huge = std::string(kMaxLineLength + 100, 'x') + "\n" + "y" + eAcuteLine;
    const GuideDocument document = GuideDocument::Parse("@database\n@node A\n" + huge);

    const Paragraph& paragraph = document.nodes().at(0).paragraphs.at(0);
    // Both long lines stay separate lines of one paragraph; the indexing below relies on there
    // being two.
    ASSERT_EQ(paragraph.size(), 2u);
    EXPECT_EQ(std::get<Text>(paragraph[0][0]).text, std::string(kMaxLineLength, 'x'));
    const std::string& cut = std::get<Text>(paragraph[1][0]).text;
    // With a limit of 100, say, the "y" and 99 further bytes would end on half a character. The
    // cut goes back one byte, leaving the "y" and 98 bytes, which are 49 whole characters.
    EXPECT_EQ(cut, "y" + eAcuteLine.substr(0, kMaxLineLength - 1 - 1));
    EXPECT_EQ(KindsAndLines(document), (Problems{{ProblemKind::LongLine, 3},
                                                 {ProblemKind::LongLine, 4},
                                                 {ProblemKind::UnterminatedNode, 2}}));
}

TEST(GuideDocumentTest, KeepsOnlyTheFirstProblems) {
    std::string junk = "@database\n";
    // Each unknown command is a problem of its own, so the guide has at least ten more than are
    // kept.
    for (std::size_t i = 0; i < kMaxProblems + 10; ++i) {
        junk += "@junk\n";
    }
    EXPECT_EQ(GuideDocument::Parse(junk).problems().size(), kMaxProblems);
}

TEST(GuideDocumentTest, ReportsWhyAFileCannotBeRead) {
    // A named pipe with no writer: opened and refused at once, never waited on.
    char folder[] = "/tmp/dorvale-guide-XXXXXX";
    // `mkdtemp` writes the final name into the array, so the array must be writable and the pipe's
    // path can be put together only afterwards.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string pipe = std::string(folder) + "/Dorvale.guide";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The table holds bare pointers, so `pipe` has to live as long as it does. A pipe can be
    // opened but is not a file to read a guide from, and is reported as an invalid argument.
    const std::pair<const char*, std::errc> cases[] = {
        {"/nonexistent/Dorvale.guide", std::errc::no_such_file_or_directory},
        {"/", std::errc::is_a_directory},
        {pipe.c_str(), std::errc::invalid_argument},
    };
    for (const auto& [path, reason] : cases) {
        std::error_code error;
        const GuideDocument document = ReadGuideFile(path, error);
        // Two error codes are equal only if their categories match as well as their numbers, so
        // the reader must report in the generic category that `make_error_code` uses here.
        EXPECT_EQ(error, std::make_error_code(reason)) << path;
        // A failed read gives a document without nodes, not a partly filled one.
        EXPECT_TRUE(document.nodes().empty());
    }
    ::unlink(pipe.c_str());
    ::rmdir(folder);
}

// Every page of the shipped help file is well formed and can be reached from the contents.
TEST(GuideDocumentTest, ShippedGuideIsCleanAndConnected) {
    std::error_code error;
    const GuideDocument document = ReadGuideFile(DORVALE_SHIPPED_GUIDE, error);
    ASSERT_FALSE(error) << error.message();
    // Compared as text so that a failure lists every problem with its line.
    EXPECT_EQ(Messages(document), "");
    // The walk below starts from this page and reads it through the pointer it looks up.
    ASSERT_NE(document.FindNode(document.toc()), nullptr);

    // Follows links outwards from the contents page: `pending` holds pages still to be read,
    // `reached` every target met so far.
    std::set<std::string> reached = {document.toc()};
    std::vector<std::string> pending = {document.toc()};
    while (!pending.empty()) {
        const Node* node = document.FindNode(pending.back());
        pending.pop_back();
        for (const Paragraph& paragraph : node->paragraphs) {
            for (const Line& line : paragraph) {
                for (const Span& span : line) {
                    const auto* link = std::get_if<Link>(&span);
                    // `insert` reports true only for a target not met before, so each is queued
                    // once and pages that link to each other do not keep the walk going.
                    if (link != nullptr && reached.insert(link->target).second) {
                        pending.push_back(link->target);
                    }
                }
            }
        }
    }
    for (const Node& node : document.nodes()) {
        // Targets are stored as the links spell them and compared exactly here. This is stricter
        // than `FindNode`: a page linked only as "adding" would not count as reached if its node
        // is called "Adding".
        EXPECT_TRUE(reached.contains(node.name)) << node.name;
        // A node without a title gets its name as title, so equality here shows that the guide
        // gives none.
        EXPECT_NE(node.title, node.name) << "no title: " << node.name;
    }
}

}  // namespace
}  // namespace platform::help
