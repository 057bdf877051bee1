// SPDX-License-Identifier: GPL-3.0-or-later
// A hypertext help file ("guide"): pages called nodes, with inline links and text attributes.
// Parsing never fails: whatever can be read is kept and everything odd is listed as a problem,
// because the file is input that may be damaged or not a guide at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <variant>
#include <vector>

namespace platform::help {

struct Style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Style&) const = default;
};

struct Text {
    std::string text;
    Style style;
    bool operator==(const Text&) const = default;
};

struct Link {
    std::string label;
    std::string target;    // a node name, as written in the file
    std::size_t line = 0;  // line within the target node, 0 when not given
    bool operator==(const Link&) const = default;
};

using Span = std::variant<Text, Link>;
using Line = std::vector<Span>;
// A run of lines between blank lines.
using Paragraph = std::vector<Line>;

// How the lines of a node are laid out.
enum class Wrap {
    Off,    // as written, one screen line per line
    Words,  // each line is wrapped to the window width
    Smart,  // the lines of a paragraph flow together and are wrapped
};

struct Node {
    std::string name;
    std::string title;  // the name when the file gives no title
    std::string toc;    // this node's contents node, empty when it has none of its own
    Wrap wrap = Wrap::Off;
    std::vector<Paragraph> paragraphs;
};

enum class ProblemKind {
    MissingDatabase,     // the file does not start with @database
    BinaryData,          // control characters, dropped
    LongLine,            // cut to kMaxLineLength
    UnknownCommand,      // an @command line that is skipped
    UnknownInline,       // an @{...} that is dropped
    UnterminatedInline,  // an @{ without its closing brace; the rest of the line is dropped
    UnterminatedNode,    // @node without @endnode
    StrayEndNode,        // @endnode outside a node
    NodeWithoutName,     // @node with no name; its text is skipped
    DuplicateNode,       // a second node of the same name; the first one is kept
    TextOutsideNode,     // text between nodes, skipped
    UnresolvedLink,      // a link to a node the file does not have
};

struct Problem {
    std::size_t line = 0;  // 1-based line in the file
    ProblemKind kind;
    std::string message;
};

// Longer lines are cut, so a damaged file cannot make a page unreasonably large.
inline constexpr std::size_t kMaxLineLength = 16 * 1024;
// Only this many problems are kept, so junk cannot make the list grow without end.
inline constexpr std::size_t kMaxProblems = 1000;
// Guides are small; anything bigger than this is not one.
inline constexpr std::uintmax_t kMaxGuideFileSize = 4 * 1024 * 1024;

class GuideDocument {
  public:
    // The text may be UTF-8 or, as older guides are, Latin-1; all strings in the result are UTF-8.
    static GuideDocument Parse(std::string_view text);

    const std::string& database() const { return database_; }
    // The contents node of the whole file: its @toc, or "Main".
    const std::string& toc() const { return toc_; }
    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<Problem>& problems() const { return problems_; }

    // Node names are matched without regard to case. Returns nullptr when there is no such node.
    const Node* FindNode(std::string_view name) const;

  private:
    friend class GuideParser;

    std::string database_;
    std::string toc_ = "Main";
    std::vector<Node> nodes_;
    std::vector<Problem> problems_;
    std::unordered_map<std::string, std::size_t> index_;  // lower-case name -> position in nodes_
};

// Reads and parses a guide file. On failure sets `error` (e.g. no_such_file_or_directory;
// is_a_directory for a folder, invalid_argument for anything else that is not a regular file,
// such as a named pipe, which is never waited on) and returns an empty document.
GuideDocument ReadGuideFile(const std::filesystem::path& file, std::error_code& error);

}  // namespace platform::help
