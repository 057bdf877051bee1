// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypedPrefix.h"

#include <QChar>
#include <QList>
#include <QStringView>
#include <algorithm>
#include <utility>

#include "utf8/Utf8.h"

namespace platform {

namespace {

// Qt's UTF-8 decoding drops a byte order mark at the start of a text.
constexpr char32_t kByteOrderMark = 0xFEFF;
// What a byte outside UTF-8 is shown as.
constexpr char32_t kReplacement = 0xFFFD;
// No character above this one has a case.
constexpr char32_t kLastCased = 0x1FFFF;

char32_t FoldAscii(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? char32_t(byte - 'A' + 'a') : char32_t(byte);
}

char32_t Decode(std::string_view bytes) {
    const auto byte = [&bytes](std::size_t i) {
        return char32_t(static_cast<unsigned char>(bytes[i]));
    };
    switch (bytes.size()) {
        case 1:
            return byte(0);
        case 2:
            return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3:
            return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default:
            return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                   (byte(3) & 0x3F);
    }
}

unsigned char LeadByte(char32_t c) {
    if (c < 0x80) {
        return static_cast<unsigned char>(c);
    }
    if (c < 0x800) {
        return static_cast<unsigned char>(0xC0 | c >> 6);
    }
    if (c < 0x10000) {
        return static_cast<unsigned char>(0xE0 | c >> 12);
    }
    return static_cast<unsigned char>(0xF0 | c >> 18);
}

// Every character whose case folding is another character, by what it folds to.
const std::vector<std::pair<char32_t, char32_t>>& FoldedToOriginal() {
    static const std::vector<std::pair<char32_t, char32_t>> table = [] {
        std::vector<std::pair<char32_t, char32_t>> pairs;
        for (char32_t c = 0; c <= kLastCased; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c) {
                pairs.emplace_back(folded, c);
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }();
    return table;
}

}  // namespace

TypedPrefix::TypedPrefix(const QString& typed) {
    if (!QStringView(typed).isValidUtf16()) {
        // A lone surrogate is compared as it stands; leave every entry to the comparison.
        firstBytes_.fill(true);
        return;
    }
    for (const char32_t c : QStringView(typed).toUcs4()) {
        folded_.push_back(QChar::toCaseFolded(c));
    }
    for (const char32_t c : folded_) {
        if (wordBytes_ == sizeof word_ || c == kEscape || c >= 0x80) {
            break;
        }
        word_ |= std::uint64_t(c) << (8 * wordBytes_);
        if (c >= 'a' && c <= 'z') {
            caseBits_ |= std::uint64_t(0x20) << (8 * wordBytes_);
        }
        ++wordBytes_;
    }
    compared_ =
        wordBytes_ == sizeof word_ ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * wordBytes_)) - 1;
    // What no comparison of bytes can settle: escapes, and bytes that begin no
    // character of UTF-8 (0xEF also begins the byte order mark).
    firstBytes_[kEscape] = true;
    for (int byte = 0x80; byte < 0xC2; ++byte) {
        firstBytes_[std::size_t(byte)] = true;
    }
    for (int byte = 0xF5; byte < 0x100; ++byte) {
        firstBytes_[std::size_t(byte)] = true;
    }
    firstBytes_[LeadByte(kByteOrderMark)] = true;
    if (folded_.empty()) {
        firstBytes_.fill(true);  // every entry begins with nothing
        return;
    }
    // The first bytes of every character that folds to the first one typed.
    const char32_t first = folded_.front();
    if (first == kReplacement) {
        // Any byte that begins a character of UTF-8 may begin a sequence that is none.
        std::fill(firstBytes_.begin() + 0x80, firstBytes_.end(), true);
    }
    if (QChar::toCaseFolded(first) == first) {
        firstBytes_[LeadByte(first)] = true;
    }
    const auto& table = FoldedToOriginal();
    for (auto it =
             std::lower_bound(table.begin(), table.end(), std::pair<char32_t, char32_t>(first, 0));
         it != table.end() && it->first == first; ++it) {
        firstBytes_[LeadByte(it->second)] = true;
    }
}

bool TypedPrefix::mayBeginFrom(std::string_view entry, std::size_t from) const {
    std::size_t at = from;
    for (std::size_t typed = from; typed < folded_.size(); ++typed) {
        const char32_t wanted = folded_[typed];
        if (at >= entry.size()) {
            return false;  // the name shown is no longer than the entry
        }
        const auto lead = static_cast<unsigned char>(entry[at]);
        if (lead == kEscape) {
            return true;
        }
        if (lead < 0x80) {
            if (FoldAscii(lead) != wanted) {
                return false;
            }
            ++at;
            continue;
        }
        const std::size_t size = Utf8CharSize(entry, at);
        if (size == 1) {
            return true;  // shown as U+FFFD, however many of them
        }
        const char32_t c = Decode(entry.substr(at, size));
        if (c == kByteOrderMark) {
            return true;
        }
        if (QChar::toCaseFolded(c) != wanted) {
            return false;
        }
        at += size;
    }
    return true;
}

}  // namespace platform
