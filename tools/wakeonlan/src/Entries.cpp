#include "wol/Entries.h"

#include "wol/Text.h"

namespace wol {
namespace {

void AddProblem(EntryList& list, std::string message) {
    if (list.problemCount++ < kMaxProblemMessages)
        list.problems.push_back(std::move(message));
}

std::string Where(std::string_view displayName, std::size_t line) {
    return Escape(displayName) + ":" + std::to_string(line) + ": ";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool LooksLikeHostName(std::string_view text) {
    if (text.empty() || text.size() > 253)
        return false;
    auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!alnum(text.front()))
        return false;
    for (char c : text)
        if (!alnum(c) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

std::string NotAMacMessage(std::string_view text) {
    std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return "an empty text is not a MAC address (expected " + std::string(kMacForms) + ")";
    return Quote(text) + " is not a MAC address (expected " + std::string(kMacForms) + ")";
}

void AddArgument(EntryList& list, std::string_view text) {
    if (list.sources.empty())
        list.sources.emplace_back("the command line");
    if (auto mac = ParseMac(text)) {
        list.macs.push_back(*mac);
        return;
    }
    std::string_view trimmed = TrimBlanks(text);
    if (LooksLikeHostName(trimmed)) {
        list.names.push_back(PendingName{list.macs.size(), std::string(trimmed), 0, 0});
        list.macs.emplace_back();
        return;
    }
    AddProblem(list, NotAMacMessage(text));
}

ListParser::ListParser(EntryList& list, std::string_view displayName)
    : list_(list), displayName_(displayName) {
    if (list_.sources.empty())
        list_.sources.emplace_back("the command line");
    source_ = static_cast<std::uint32_t>(list_.sources.size());
    list_.sources.emplace_back(displayName);
}

void ListParser::Feed(std::string_view data) {
    if (!partial_.empty()) {
        std::size_t end = data.find('\n');
        if (end == std::string_view::npos) {
            partial_.append(data);
            return;
        }
        partial_.append(data.substr(0, end));
        Line(partial_);
        partial_.clear();
        data.remove_prefix(end + 1);
    }
    for (;;) {
        std::size_t end = data.find('\n');
        if (end == std::string_view::npos)
            break;
        Line(data.substr(0, end));
        data.remove_prefix(end + 1);
    }
    partial_.assign(data);
}

void ListParser::Finish() {
    if (!partial_.empty())
        Line(partial_);
    partial_.clear();
}

void ListParser::Line(std::string_view line) {
    ++lineNumber_;
    EntryList& list = list_;
    const std::string_view displayName = displayName_;
    const std::uint32_t lineNumber = lineNumber_;
    // Fast path: a bare MAC, as in a long generated list.
    if (auto mac = ParseMac(line)) {
        list.macs.push_back(*mac);
        return;
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#')
        return;

    std::size_t bar = line.rfind('|');
    if (bar != std::string_view::npos) {  // Dorvale: "name| mac"
        std::string_view macText = TrimBlanks(line.substr(bar + 1));
        if (auto mac = ParseMac(macText)) {
            list.macs.push_back(*mac);
        } else if (macText.empty()) {
            AddProblem(list, Where(displayName, lineNumber) + "no MAC address after '|'");
        } else {
            AddProblem(list, Where(displayName, lineNumber) + NotAMacMessage(macText));
        }
        return;
    }

    std::size_t firstBlank = 0;
    while (firstBlank < line.size() && !IsBlank(line[firstBlank]))
        ++firstBlank;
    if (firstBlank == line.size()) {  // one word: a MAC or a name
        if (LooksLikeHostName(line)) {
            list.names.push_back(
                PendingName{list.macs.size(), std::string(line), source_, lineNumber});
            list.macs.emplace_back();
        } else {
            AddProblem(list, Where(displayName, lineNumber) + NotAMacMessage(line));
        }
        return;
    }
    std::size_t lastBlank = line.size();
    while (lastBlank > 0 && !IsBlank(line[lastBlank - 1]))
        --lastBlank;
    std::string_view last = line.substr(lastBlank);
    std::string_view first = line.substr(0, firstBlank);
    if (auto named = ParseMac(last)) {  // "name mac"
        list.macs.push_back(*named);
    } else if (auto ethers = ParseMac(first)) {  // "mac name", as in /etc/ethers
        list.macs.push_back(*ethers);
    } else {
        AddProblem(list, Where(displayName, lineNumber) + "no MAC address on the line " +
                             Quote(line) + " (expected " + std::string(kMacForms) + ")");
    }
}

void AddListText(EntryList& list, std::string_view text, std::string_view displayName) {
    ListParser parser(list, displayName);
    parser.Feed(text);
    parser.Finish();
}

}  // namespace wol
