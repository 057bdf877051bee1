// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/GuideDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <utility>

#include "utf8/Utf8.h"

namespace platform::help {
namespace {

// Folds ASCII capitals only, whatever the locale is; bytes of multi-byte characters pass
// unchanged. Node names are filed and looked up through this same function, so the index and its
// lookups must go on sharing it.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Line feeds need no mention here: the text is split at them before any line is examined.
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Every Latin-1 byte is also its Unicode code point, so bytes from 0x80 on become exactly two
// UTF-8 bytes: 0xE9 gives 0xC3 0xA9. The reserved size is only an estimate, and the string grows
// past it when many bytes need two.
std::string Latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Takes the next argument off `rest`: a "quoted string" or a word.
std::string_view TakeArgument(std::string_view& rest) {
    // Both the argument and what is left of `rest` are views into the caller's line, so whoever
    // keeps one past that line must copy it.
    rest = Trim(rest);
    if (rest.empty()) {
        return {};
    }
    std::string_view argument;
    if (rest.front() == '"') {
        // Given `"a b" c`, the argument is `a b` and ` c` is left over. Without a closing quote
        // the argument runs to the end and nothing is left. An empty result can thus mean either
        // `""` or no argument at all.
        const std::size_t close = rest.find('"', 1);
        argument = rest.substr(1, close == std::string_view::npos ? close : close - 1);
        rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
    } else {
        std::size_t end = 0;
        while (end < rest.size() && !IsSpace(rest[end])) {
            ++end;
        }
        argument = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    return argument;
}

// A title may be quoted or simply be the rest of the line.
std::string_view TitleArgument(std::string_view rest) {
    // An unquoted `Main page` keeps both words, where TakeArgument would stop after `Main`.
    // Anything after a closing quote is dropped.
    rest = Trim(rest);
    return !rest.empty() && rest.front() == '"' ? TakeArgument(rest) : rest;
}

// Where the @{ ... } starting at `start` (just after the brace) ends; npos when it does not.
std::size_t FindInlineEnd(std::string_view line, std::size_t start) {
    // A quoted label may itself contain a closing brace, so the search begins after its second
    // quote: in `"a}b" link x}` the brace after `x` is the one found.
    if (start < line.size() && line[start] == '"') {
        const std::size_t quote = line.find('"', start + 1);
        return quote == std::string_view::npos ? quote : line.find('}', quote + 1);
    }
    return line.find('}', start);
}

// These commands are accepted without effect and without a problem report. The comparison is
// exact, so the keyword must already be in lower case.
bool IsIgnoredCommand(std::string_view keyword) {
    static constexpr std::string_view kIgnored[] = {
        "author", "(c)",  "$ver:",  "index", "next",     "prev",         "remark",
        "rem",    "help", "master", "font",  "keywords", "proportional", "width",
        "height", "tab",  "macro",  "embed", "onopen",   "onclose",
    };
    for (std::string_view ignored : kIgnored) {
        if (keyword == ignored) {
            return true;
        }
    }
    return false;
}

// Must be called right after the failing call, before anything else can change errno. Should errno
// be 0, an I/O error stands in, so that a failure is never returned as success.
std::error_code LastError() {
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(std::errc::io_error);
}

}  // namespace

// Reads a guide line by line and fills the document. Runs of text and links gather in `line_`,
// lines in `paragraph_`, paragraphs in `node_`, and endNode moves a finished node into the
// document. The state is not reset between texts, so one parser serves one call of run.
class GuideParser {
  public:
    explicit GuideParser(GuideDocument& document) : document_(document) {}

    void run(std::string_view text) {
        // The choice of encoding is made once for the whole text, before it is split, so all later
        // steps can count on UTF-8. This string owns the bytes that `rest` looks at.
        const std::string utf8 = IsUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
        std::string_view rest = utf8;
        while (true) {
            const std::size_t end = rest.find('\n');
            ++lineNumber_;
            // The cleaned line is a temporary that dies with this statement; whatever the handlers
            // keep must be a copy. What follows the last line feed is handled as a line too, even
            // when empty.
            handleLine(cleanLine(rest.substr(0, end)));
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
        // A node still open at the end of the text is kept like any other; the problem names the
        // line on which it began.
        if (inNode_) {
            report(nodeStartLine_, ProblemKind::UnterminatedNode,
                   "the node \"" + node_.name + "\" has no @endnode");
            endNode();
        }
        if (!seenContent_) {
            report(1, ProblemKind::MissingDatabase, "the file is empty");
        }
        // Only now are all nodes known. Checked any earlier, a link to a node further down would
        // be reported as leading nowhere.
        resolveLinks();
    }

  private:
    struct PendingLink {
        std::string target;
        std::size_t line;
    };

    // Drops the line end and control characters and cuts overlong lines at a character boundary.
    std::string cleanLine(std::string_view raw) {
        // Has to come before control characters are dropped, or each file with CR LF line ends
        // would be reported as binary.
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        if (raw.size() > kMaxLineLength) {
            std::size_t cut = kMaxLineLength;
            // `raw[cut]` is the first byte to go. While it is a continuation byte, the cut would
            // split a character, so it moves back to that character's first byte and the whole
            // character is dropped.
            while (cut > 0 && (static_cast<unsigned char>(raw[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            raw = raw.substr(0, cut);
            report(lineNumber_, ProblemKind::LongLine, "the line is too long and was cut");
        }
        std::string line;
        line.reserve(raw.size());
        bool dropped = false;
        for (char c : raw) {
            // Where char is signed, bytes from 0x80 on are negative and would pass for control
            // characters without this conversion.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                dropped = true;
            } else {
                line += c;
            }
        }
        if (dropped && !reportedBinary_) {
            reportedBinary_ = true;
            report(lineNumber_, ProblemKind::BinaryData, "the file contains binary data");
        }
        return line;
    }

    void handleLine(std::string_view line) {
        const bool blank = Trim(line).empty();
        if (!blank && !seenContent_) {
            seenContent_ = true;
            const std::string_view keyword = "@database";
            // When the first half holds, the line is at least as long as the keyword, so the index
            // in the second half is in range. `@databases` does not count.
            const bool database = Lower(line.substr(0, keyword.size())) == keyword &&
                                  (line.size() == keyword.size() || IsSpace(line[keyword.size()]));
            if (!database) {
                report(lineNumber_, ProblemKind::MissingDatabase,
                       "the file does not start with @database");
            }
        }
        // `@{` opens an inline command and so begins ordinary text, while a lone `@` goes on as a
        // command with an empty keyword and is reported as unknown.
        const bool command = line.size() > 1 && line[0] == '@' && line[1] != '{';
        if (command || line == "@") {
            handleCommand(line.substr(1));
        } else if (!inNode_) {
            if (!blank && !reportedOutside_) {
                reportedOutside_ = true;
                report(lineNumber_, ProblemKind::TextOutsideNode, "text outside a node is skipped");
            }
        } else if (!skipping_) {
            if (blank) {
                endParagraph();
            } else {
                handleText(line);
            }
        }
    }

    void handleCommand(std::string_view command) {
        // Text outside nodes is reported once per stretch; any command ends the stretch.
        reportedOutside_ = false;
        std::size_t keywordEnd = 0;
        while (keywordEnd < command.size() && !IsSpace(command[keywordEnd])) {
            ++keywordEnd;
        }
        const std::string keyword = Lower(command.substr(0, keywordEnd));
        std::string_view arguments = command.substr(keywordEnd);

        if (keyword == "database") {
            // The first name given stays; later @database lines change nothing.
            if (document_.database_.empty()) {
                document_.database_ = TakeArgument(arguments);
            }
        } else if (keyword == "node") {
            beginNode(arguments);
        } else if (keyword == "endnode") {
            if (inNode_) {
                endNode();
            } else {
                report(lineNumber_, ProblemKind::StrayEndNode, "@endnode outside a node");
            }
        } else if (keyword == "title") {
            if (inNode_) {
                node_.title = TitleArgument(arguments);
            }
        } else if (keyword == "toc") {
            const std::string_view toc = TakeArgument(arguments);
            if (inNode_) {
                node_.toc = toc;
            } else if (!toc.empty()) {
                document_.toc_ = toc;
            }
        } else if (keyword == "wordwrap" || keyword == "smartwrap") {
            (inNode_ ? node_.wrap : defaultWrap_) =
                keyword == "wordwrap" ? Wrap::Words : Wrap::Smart;
        } else if (!IsIgnoredCommand(keyword)) {
            report(lineNumber_, ProblemKind::UnknownCommand,
                   "the command \"@" + keyword + "\" is not known");
        }
    }

    void beginNode(std::string_view arguments) {
        if (inNode_) {
            report(nodeStartLine_, ProblemKind::UnterminatedNode,
                   "the node \"" + node_.name + "\" has no @endnode");
            // Ending the open node also files its name, so the duplicate check below finds it even
            // when the new node repeats it.
            endNode();
        }
        inNode_ = true;
        nodeStartLine_ = lineNumber_;
        node_ = Node{};
        // A wrap command outside nodes therefore affects only the nodes that begin after it.
        node_.wrap = defaultWrap_;
        // The name must be taken first, since that moves `arguments` on to the title: `main "Main
        // page"` gives the name `main` and the title `Main page`.
        node_.name = TakeArgument(arguments);
        node_.title = TitleArgument(arguments);
        if (node_.title.empty()) {
            node_.title = node_.name;
        }
        skipping_ = false;
        // A skipped node still counts as open, so its text is not reported as lying outside a
        // node, nor its @endnode as stray.
        if (node_.name.empty()) {
            skipping_ = true;
            report(lineNumber_, ProblemKind::NodeWithoutName, "a node without a name is skipped");
        } else if (document_.index_.contains(Lower(node_.name))) {
            skipping_ = true;
            report(lineNumber_, ProblemKind::DuplicateNode,
                   "the node \"" + node_.name + "\" appears again; the first one is kept");
        }
    }

    void endNode() {
        endParagraph();
        if (!skipping_) {
            // The size before the push is the position the node is about to get, and its name must
            // be read before the node is moved away.
            document_.index_.emplace(Lower(node_.name), document_.nodes_.size());
            document_.nodes_.push_back(std::move(node_));
            links_.insert(links_.end(), std::make_move_iterator(nodeLinks_.begin()),
                          std::make_move_iterator(nodeLinks_.end()));
        }
        node_ = Node{};
        nodeLinks_.clear();
        inNode_ = false;
        skipping_ = false;
        // Styles last across lines and paragraphs but not into the next node.
        style_ = Style{};
    }

    void endParagraph() {
        // Several blank lines in a row thus make one break, not empty paragraphs.
        if (!paragraph_.empty()) {
            node_.paragraphs.push_back(std::move(paragraph_));
            paragraph_.clear();
        }
    }

    void handleText(std::string_view line) {
        std::string text;
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            // The zero can only mean the end of the line, as cleanLine has removed control
            // characters.
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            // So `\@{b}` shows as `@{b}`; a backslash before any other character stands for
            // itself.
            if (c == '\\' && (next == '@' || next == '\\')) {
                text += next;
                i += 2;
            } else if (c == '@' && next == '{') {
                const std::size_t end = FindInlineEnd(line, i + 2);
                if (end == std::string_view::npos) {
                    report(lineNumber_, ProblemKind::UnterminatedInline,
                           "an @{ is not closed; the rest of the line is skipped");
                    // The text gathered before the open `@{` is still added after the loop.
                    break;
                }
                // Must come before the inline command is handled: the text so far belongs to the
                // old style and stands before any link.
                addText(std::exchange(text, {}));
                handleInline(line.substr(i + 2, end - i - 2));
                i = end + 1;
            } else {
                text += c;
                ++i;
            }
        }
        addText(std::move(text));
        paragraph_.push_back(std::move(line_));
        line_.clear();
    }

    void addText(std::string text) {
        if (!text.empty()) {
            line_.push_back(Text{std::move(text), style_});
        }
    }

    // `content` is what stands between @{ and }.
    void handleInline(std::string_view content) {
        content = Trim(content);
        if (!content.empty() && content.front() == '"') {
            std::string_view rest = content;
            const std::string label(Trim(TakeArgument(rest)));
            const std::string action = Lower(TakeArgument(rest));
            const std::string_view target = TakeArgument(rest);
            if ((action == "link" || action == "alink") && !target.empty()) {
                const std::string_view line = TakeArgument(rest);
                std::size_t lineNumber = 0;
                // A missing or unreadable number leaves 0; from_chars does not throw.
                std::from_chars(line.data(), line.data() + line.size(), lineNumber);
                line_.push_back(Link{label.empty() ? std::string(target) : label,
                                     std::string(target), lineNumber});
                // `lineNumber_` is where the link stands in this file, for the report, unlike
                // `lineNumber`, the line it leads to.
                nodeLinks_.push_back({std::string(target), lineNumber_});
            } else {
                // Anything else a label can do (run a command, close the window, ...) is not
                // done here: the label is shown as plain text.
                addText(label);
                report(lineNumber_, ProblemKind::UnknownInline,
                       action == "link" || action == "alink"
                           ? "a link without a target"
                           : "the action \"" + action + "\" is not supported");
            }
            return;
        }
        const std::string attribute = Lower(content);
        if (attribute == "b" || attribute == "ub") {
            // Reached by `b` and `ub` alone, so whatever is not `b` switches bold off; italic and
            // underline work alike.
            style_.bold = attribute == "b";
        } else if (attribute == "i" || attribute == "ui") {
            style_.italic = attribute == "i";
        } else if (attribute == "u" || attribute == "uu") {
            style_.underline = attribute == "u";
        } else if (attribute == "plain") {
            style_ = Style{};
        } else {
            report(lineNumber_, ProblemKind::UnknownInline,
                   "the command \"@{" + attribute + "}\" is not known");
        }
    }

    void resolveLinks() {
        for (const PendingLink& link : links_) {
            if (document_.FindNode(link.target) == nullptr) {
                report(link.line, ProblemKind::UnresolvedLink,
                       "a link leads to \"" + link.target + "\", which is not a node of this file");
            }
        }
    }

    void report(std::size_t line, ProblemKind kind, std::string message) {
        // Problems past the limit are dropped while parsing goes on. Unresolved links are reported
        // last, so they are the first to be left out.
        if (document_.problems_.size() < kMaxProblems) {
            document_.problems_.push_back(Problem{line, kind, std::move(message)});
        }
    }

    GuideDocument& document_;
    std::size_t lineNumber_ = 0;
    bool seenContent_ = false;
    bool reportedBinary_ = false;
    bool reportedOutside_ = false;
    Wrap defaultWrap_ = Wrap::Off;

    bool inNode_ = false;
    bool skipping_ = false;  // the node is dropped, its text is not read
    std::size_t nodeStartLine_ = 0;
    Node node_;
    Paragraph paragraph_;
    Line line_;
    Style style_;
    std::vector<PendingLink> nodeLinks_;
    std::vector<PendingLink> links_;
};

GuideDocument GuideDocument::Parse(std::string_view text) {
    GuideDocument document;
    GuideParser(document).run(text);
    return document;
}

// Finds names regardless of ASCII case. The pointer leads into the document and must not outlive
// it.
const Node* GuideDocument::FindNode(std::string_view name) const {
    const auto found = index_.find(Lower(name));
    return found == index_.end() ? nullptr : &nodes_[found->second];
}

// On failure sets `error` and returns an empty document. Mistakes within the guide are no error
// here: they are listed among the document's problems.
GuideDocument ReadGuideFile(const std::filesystem::path& file, std::error_code& error) {
    error.clear();
    // Opened without waiting, so that a named pipe in the file's place cannot hold the program
    // up; only a regular file is read.
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    const Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (in.fd < 0) {
        error = LastError();
        return {};
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(in.fd, &info) != 0) {
        error = LastError();
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                           : std::errc::invalid_argument);
        return {};
    }
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(in.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = LastError();
            return {};
        }
        if (count == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        // Checked against the bytes actually read, so a file that grows during reading is stopped
        // too, at most one buffer past the limit.
        if (text.size() > kMaxGuideFileSize) {
            error = std::make_error_code(std::errc::file_too_large);
            return {};
        }
    }
    return GuideDocument::Parse(text);
}

}  // namespace platform::help
