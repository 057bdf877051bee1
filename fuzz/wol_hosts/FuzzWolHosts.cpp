// The whole input is a host file given to WakeOnLAN with -f. Each line is classified here after
// the documented grammar (blank or # comment: nothing; a MAC; "name| MAC" with the MAC after the
// last bar; one word: a MAC or a host name; "name MAC" or "MAC name"; anything else: a problem),
// and the parser must agree line by line: the same devices in the same order, the same names at
// the same places with their own line numbers, a problem for every other line, naming that line,
// in one line of printable ASCII whatever bytes the file holds. Fed in small pieces, the parser
// gives the same list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/FuzzCheck.h"
#include "wol/Entries.h"
#include "wol/Mac.h"

namespace {

const std::string kName = "hosts";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

struct Expected {
    std::vector<wol::MacAddress> macs;  // a name's slot holds zeros
    std::vector<wol::PendingName> names;
    std::vector<std::uint32_t> problemLines;
};

Expected Classify(std::string_view text) {
    Expected expected;
    std::uint32_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::optional<wol::MacAddress> mac = wol::ParseMac(line);
        const std::size_t bar = line.rfind('|');
        const std::size_t firstBlank = line.find_first_of(" \t");
        if (!mac && bar != std::string_view::npos) {
            mac = wol::ParseMac(line.substr(bar + 1));
        } else if (!mac && firstBlank == std::string_view::npos) {
            if (wol::LooksLikeHostName(line)) {
                expected.names.push_back({expected.macs.size(), std::string(line), 1, number});
                expected.macs.emplace_back();
                continue;
            }
        } else if (!mac) {
            mac = wol::ParseMac(line.substr(line.find_last_of(" \t") + 1));
            if (!mac) {
                mac = wol::ParseMac(line.substr(0, firstBlank));
            }
        }
        if (mac) {
            expected.macs.push_back(*mac);
        } else {
            expected.problemLines.push_back(number);
        }
    }
    return expected;
}

std::uint32_t LineNamed(const std::string& problem) {
    FUZZ_CHECK(problem.starts_with(kName + ":"));
    const std::string_view rest = std::string_view(problem).substr(kName.size() + 1);
    std::uint32_t number = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(rest[digits++] - '0');
    }
    FUZZ_CHECK(digits > 0 && rest.substr(digits).starts_with(": "));
    return number;
}

bool SameNames(const std::vector<wol::PendingName>& a, const std::vector<wol::PendingName>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].index != b[i].index || a[i].name != b[i].name || a[i].source != b[i].source ||
            a[i].line != b[i].line) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Expected expected = Classify(text);

    wol::EntryList list;
    wol::AddListText(list, text, kName);
    FUZZ_CHECK(list.sources.size() == 2 && list.sources[1] == kName);
    FUZZ_CHECK(list.macs == expected.macs);
    FUZZ_CHECK(SameNames(list.names, expected.names));
    FUZZ_CHECK(list.problemCount == expected.problemLines.size());
    FUZZ_CHECK(list.problems.size() == std::min(list.problemCount, wol::kMaxProblemMessages));
    for (std::size_t i = 0; i < list.problems.size(); ++i) {
        FUZZ_CHECK(fuzz::PrintableAscii(list.problems[i]));
        FUZZ_CHECK(LineNamed(list.problems[i]) == expected.problemLines[i]);
    }

    // The same text in pieces of 1 to 16 bytes, as a pipe may deliver it.
    wol::EntryList pieces;
    wol::ListParser parser(pieces, kName);
    std::size_t at = 0;
    for (std::size_t piece = 1 + size % 16; at < size; piece = 1 + (piece * 7 + at) % 16) {
        parser.Feed(text.substr(at, piece));
        at += piece;
    }
    parser.Finish();
    FUZZ_CHECK(pieces.macs == list.macs);
    FUZZ_CHECK(SameNames(pieces.names, list.names));
    FUZZ_CHECK(pieces.problems == list.problems && pieces.problemCount == list.problemCount);
    return 0;
}
