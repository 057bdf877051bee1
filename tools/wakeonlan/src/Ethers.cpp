// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Ethers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wol/Lines.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Finds the MAC address for a name in an ethers file. At the first lookup EthersFile has
// ReadEthersFile stream the lines and pass each parsed entry to EthersIndex::add, then seals the
// index; later lookups are binary searches. The order is add, seal, find, because find relies on
// the sorting done by seal. Case is ignored for ASCII letters only. A read that fails part way
// leaves a problem text, and the entries before it stay usable.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The next word of `line` from `at`, or an empty view at its end.
std::string_view NextWord(std::string_view line, std::size_t& at) {
    // `at` is left behind the word so that the next call goes on from there. With
    // "00:11:22:33:44:55 nas" the first call leaves 17 and the second returns "nas" and leaves 21.
    while (at < line.size() && IsBlank(line[at])) {
        ++at;
    }
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) {
        ++at;
    }
    return line.substr(start, at - start);
}

// a < b, comparing ASCII letters without regard to case; `a` is already in
// lower case.
bool LessFolded(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, the order string_view uses in seal. With signed char, bytes
        // from 0x80 up would sort first and the binary search would miss names.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    // A name that begins another comes first: "nas" before "nas2".
    return a.size() < b.size();
}

// Hands the entry of `line`, if it holds one, to `take`; lines too long to
// be read hold none.
void TakeEntry(const Line& line, const std::function<void(const EthersEntry&)>& take) {
    if (line.kind != Line::Kind::Text) {
        return;
    }
    if (const std::optional<EthersEntry> entry = ParseEthersLine(line.text)) {
        take(*entry);
    }
}

}  // namespace

std::optional<EthersEntry> ParseEthersLine(std::string_view line) {
    // A '#' starts a comment even inside a word, so "nas#1" is read as the name "nas".
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    std::size_t at = 0;
    const std::string_view macWord = NextWord(line, at);
    const std::string_view name = NextWord(line, at);
    // Covers blank lines, pure comments and a MAC without a name. Words after the second are
    // ignored.
    if (name.empty()) {
        return std::nullopt;
    }
    const std::optional<mac::MacAddress> mac = mac::ParseMac(macWord);
    if (!mac) {
        return std::nullopt;
    }
    // The name is a view into the line, so whoever takes the entry must copy it before the line's
    // text goes away.
    return EthersEntry{*mac, name};
}

std::string ReadEthersFile(const std::string& path,
                           const std::function<void(const EthersEntry&)>& take) {
    // O_NONBLOCK: a FIFO in its place must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // A file that does not exist is no problem: it simply holds no names.
        if (errno != ENOENT && errno != ENOTDIR) {
            return "cannot read " + Quote(path, 256) + ": " + ErrorText(errno);
        }
        return std::string();
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        return "cannot read " + Quote(path, 256) + ": " + ErrorText(EISDIR);
    }
    std::string problem;
    LineSplitter lines;
    std::size_t bytes = 0;
    std::size_t count = 0;
    static char buffer[64 * 1024];
    bool more = true;
    while (more && !lines.stopped()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN can come from the non-blocking open when nothing is there to read; it counts as
        // the end of the file.
        if (got < 0 && errno != EAGAIN) {
            problem = "cannot read " + Quote(path, 256) + ": " + ErrorText(errno);
        }
        if (got <= 0) {
            // `more` stays true here, so a last line without a line end is still taken below, even
            // after a read error.
            break;
        }
        bytes += static_cast<std::size_t>(got);
        lines.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        while (const std::optional<Line> line = lines.next()) {
            TakeEntry(*line, take);
            // The line that reaches a limit has already been taken. `bytes` grows by whole pieces,
            // so the byte limit can strike up to one buffer before that many bytes of lines were
            // taken.
            if (++count >= kMaxEthersLines || bytes >= kMaxEthersBytes) {
                problem = Escape(path) + ":" + std::to_string(line->number) + ": too many lines (" +
                          std::to_string(kMaxEthersLines) + " lines or " +
                          std::to_string(kMaxEthersBytes >> 20) + " MiB): the rest is not read";
                // Ends the outer loop as well, and keeps finish from taking text beyond the limit.
                more = false;
                break;
            }
        }
    }
    if (more) {
        if (const std::optional<Line> line = lines.finish()) {
            TakeEntry(*line, take);
        }
    }
    close(fd);
    return problem;
}

void EthersIndex::add(const EthersEntry& entry) {
    // An offset stays right when names_ grows and moves, as a view would not. "nas" and "pi" are
    // stored as "naspi", with offsets 0 and 3 and lengths 3 and 2.
    const auto offset = static_cast<std::uint32_t>(names_.size());
    for (const char c : entry.name) {
        names_.push_back(Lower(c));
    }
    // The third value is the entry's place among the entries, not its line number in the file;
    // seal needs it to tell which came first.
    entries_.push_back(Entry{offset, static_cast<std::uint32_t>(entry.name.size()),
                             static_cast<std::uint32_t>(entries_.size()), entry.mac});
}

void EthersIndex::seal() {
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
        const std::string_view x = nameOf(a);
        const std::string_view y = nameOf(b);
        // std::sort does not keep equal names in order, so the place decides; unique then keeps
        // the earliest.
        return x != y ? x < y : a.line < b.line;
    });
    // Only the first line of each name is ever found.
    const auto end =
        std::unique(entries_.begin(), entries_.end(),
                    [this](const Entry& a, const Entry& b) { return nameOf(a) == nameOf(b); });
    entries_.erase(end, entries_.end());
    entries_.shrink_to_fit();
}

std::optional<mac::MacAddress> EthersIndex::find(std::string_view name) const {
    // Names are kept in lower case; the byte order of lower-case names is
    // the order they were sorted in.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                                     [this](const Entry& entry, std::string_view wanted) {
                                         return LessFolded(nameOf(entry), wanted);
                                     });
    // lower_bound may stop at a different name: "nas" sought among "backup" and "nas2" lands on
    // "nas2". Equal sizes are also what keeps the loop below within both names.
    if (it == entries_.end() || nameOf(*it).size() != name.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (nameOf(*it)[i] != Lower(name[i])) {
            return std::nullopt;
        }
    }
    return it->mac;
}

EthersIndex EthersIndex::FromText(std::string_view text) {
    EthersIndex index;
    LineSplitter lines;
    lines.feed(text);
    while (const std::optional<Line> line = lines.NextOrFinish()) {
        TakeEntry(*line, [&index](const EthersEntry& entry) { index.add(entry); });
    }
    // Must follow the last add; only then can the caller use find.
    index.seal();
    return index;
}

std::optional<mac::MacAddress> EthersFile::find(std::string_view name) {
    if (!read_) {
        // Set before reading, so a failed read is not tried again for each name.
        read_ = true;
        problem_ = ReadEthersFile(path_, [this](const EthersEntry& entry) { index_.add(entry); });
        index_.seal();
    }
    return index_.find(name);
}

}  // namespace wol
