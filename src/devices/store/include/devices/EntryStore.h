// SPDX-License-Identifier: GPL-3.0-or-later
// The model of the device list: its entries as lines in one buffer, kept in list order through
// inserts, removals and moves. Plain C++: the list view of the platform shows a store, and the
// list file is read into one and written from one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "devices/GrowingBuffer.h"

// The form in which the list's entries stand as lines, in a store and in the list file: each
// entry's bytes followed by a line feed, nothing else. Text after the last line feed is one more
// entry.
inline constexpr char kLineFeed = '\n';

namespace line_feeds {

// The line feeds among the 64 bytes at `bytes`, as bits, the first byte lowest.
inline std::uint64_t In64(const char* bytes) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
        mask |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeed))))
                << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        mask |= std::uint64_t(bytes[i] == kLineFeed) << i;
    }
    return mask;
#endif
}

// The line feeds among the `count` bytes at `bytes`, fewer than 64, as bits.
inline std::uint64_t InTail(const char* bytes, std::size_t count) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < count; ++i) {
        mask |= std::uint64_t(bytes[i] == kLineFeed) << i;
    }
    return mask;
}

// The line feeds of a text one after another, found 64 bytes at a time.
class Cursor {
  public:
    // From `from` on, in a text whose last line feed comes before `end`.
    Cursor(const char* text, std::size_t from, std::size_t end)
        : text_(text), next_(from), end_(end) {}
    std::size_t next() {
        while (feeds_ == 0) {
            base_ = next_;
            const std::size_t count = std::min<std::size_t>(64, end_ - next_);
            feeds_ = count == 64 ? In64(text_ + next_) : InTail(text_ + next_, count);
            next_ += count;
        }
        const std::size_t at = base_ + std::size_t(__builtin_ctzll(feeds_));
        feeds_ &= feeds_ - 1;
        return at;
    }

  private:
    const char* text_;
    std::size_t next_;
    std::size_t end_;
    std::size_t base_ = 0;
    std::uint64_t feeds_ = 0;
};

}  // namespace line_feeds

// Lines that follow one another in a buffer, each ended by a line feed, found
// again by their number: the offset of every 32nd line is kept, and the lines
// in between are counted off, so a million lines cost a quarter of a megabyte.
class LineIndex {
  public:
    static constexpr std::size_t kStep = 32;

    // The next line: `length` bytes at `offset`, where the last line ended.
    void add(std::size_t offset, std::size_t length);
    // Every line that ends in `text` between `from` and `to`, the first beginning at `from`,
    // where the last line ended. Returns where the text after the last line feed begins.
    std::size_t addLines(const char* text, std::size_t from, std::size_t to);
    std::size_t size() const { return count_; }
    // Where line `line` of `text` begins; for `size()`, where the last ends.
    std::size_t offsetOf(const char* text, std::size_t line) const;
    // Counts off `lines` lines from the line at `offset`.
    std::size_t skip(const char* text, std::size_t offset, std::size_t lines) const;
    std::size_t end() const { return end_; }
    void clear();

  private:
    std::vector<std::uint64_t> marks_;
    std::size_t count_ = 0;
    std::size_t end_ = 0;
};

// Texts that already stand in one buffer as lines, one after another: the
// form in which a list is read from its file, ready to become a store's.
class EntryLines {
  public:
    GrowingBuffer text;
    // The text of `length` bytes at `offset` of `text` is the next entry; it
    // starts where the last one's line feed was, and a line feed follows it.
    void add(std::size_t offset, std::size_t length) { index_.add(offset, length); }
    // Every line of `text` that ends between `from` and `to`, the first beginning at `from`,
    // where the last one's line feed was. Returns where the rest of the text begins.
    std::size_t addLines(std::size_t from, std::size_t to) {
        return index_.addLines(text.data(), from, to);
    }
    // Ends the text: what follows the last line feed, from `from` on (where `addLines` said the
    // rest begins), is the last entry, and it gets a line feed of its own.
    void finish(std::size_t from) {
        if (from < text.size()) {
            const std::size_t length = text.size() - from;
            *text.room(1) = kLineFeed;
            text.added(1);
            add(from, length);
        }
    }
    std::size_t size() const { return index_.size(); }
    // Calls `take` with each entry in order.
    template <typename Take>
    void forEach(Take&& take) const {
        std::size_t offset = index_.offsetOf(text.data(), 0);
        for (std::size_t i = 0; i < index_.size(); ++i) {
            const std::size_t next = index_.skip(text.data(), offset, 1);
            take(std::string_view(text.data() + offset, next - offset - 1));
            offset = next;
        }
    }

  private:
    friend class EntryStore;
    LineIndex index_;
};

// The list's own copies of its entry texts, all in one buffer, each followed
// by a line feed, so that a list read from a file keeps the file's bytes as
// they came and is written back in a few large pieces. The list is a short
// sequence of pieces: runs of lines as they were read, and texts inserted
// since, each on its own. Rows are inserted, removed and moved by cutting
// pieces, without copying any text. The bytes of removed entries are given
// back once they make up half of the buffer, and a list cut into too many
// pieces is made whole again, by copying the living entries into a new
// buffer in list order.
//
// A view returned by `at` or `lines` is valid until the store changes.
class EntryStore {
  public:
    std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
    std::string_view at(std::size_t position) const;
    void insert(std::size_t position, std::string_view text);
    void remove(std::size_t position);
    // Moves the entry at `from` so that it ends up at position `to`.
    void move(std::size_t from, std::size_t to);
    void clear();
    // Appends every entry of `lines`; into an empty store without a copy.
    void append(EntryLines&& lines);

    // The bytes of whole lines (each entry and a line feed) from the entry
    // at `first` on, as far as they follow one another in the buffer;
    // `count` receives how many entries they hold, at least one.
    std::string_view lines(std::size_t first, std::size_t& count) const;

    // The first position from `first` up to `last` (not included) whose entry `test` holds for,
    // or `last` when there is none. An entry whose first byte (a line feed for an empty entry)
    // is not marked in `firstBytes` is passed over without a call of `test`, so a search that
    // rules out most entries by their first byte reads little more than the line feeds.
    // `test` is called as `bool(std::string_view entry)`; it is a template argument so that a
    // test that most entries reach is not a call of its own for each.
    template <typename Test>
    std::size_t find(std::size_t first, std::size_t last, const std::array<bool, 256>& firstBytes,
                     Test&& test) const;

    // The bytes of text held, those of removed entries included.
    std::size_t bytesHeld() const { return text_.size(); }

  private:
    struct Piece {
        bool run;             // lines of the index, or one text on its own
        std::uint64_t start;  // a run: its first line; a text: its offset
        std::uint64_t count;  // a run: how many lines; a text: its length
        std::size_t entries() const { return run ? std::size_t(count) : 1; }
    };
    // Below this much, removed bytes are not worth a copy of the list.
    static constexpr std::size_t kLeastGarbage = std::size_t{64} << 10;
    // Below this many, pieces are not worth a copy of the list.
    static constexpr std::size_t kLeastPieces = 4096;

    // The piece that holds the entry at `position`, and where in it.
    std::size_t pieceOf(std::size_t position, std::size_t& within) const;
    std::size_t lineOffset(std::size_t line) const;
    std::size_t startOf(const Piece& piece, std::size_t within) const;
    std::size_t endOf(const Piece& piece) const;
    // Cuts the pieces so that one begins at `position`; returns its index.
    std::size_t cutAt(std::size_t position);
    void insertPiece(std::size_t index, Piece piece);
    void erasePiece(std::size_t index);
    void joinAround(std::size_t index);
    void compactIfWasteful();
    void compact();

    GrowingBuffer text_;
    LineIndex index_;  // the lines at the start of the buffer that runs refer to
    std::vector<Piece> pieces_;
    std::vector<std::size_t> ends_;  // entries up to and including each piece
    std::size_t garbage_ = 0;        // bytes of removed entries, their line feeds included
    // The last line looked up, so that rows drawn one after another are found at once.
    mutable std::size_t cachedLine_ = SIZE_MAX;
    mutable std::size_t cachedOffset_ = 0;
};

template <typename Test>
std::size_t EntryStore::find(std::size_t first, std::size_t last,
                             const std::array<bool, 256>& firstBytes, Test&& test) const {
    last = std::min(last, size());
    if (first >= last) {
        return last;
    }
    std::size_t within = 0;
    std::size_t position = first;
    for (std::size_t index = pieceOf(first, within); position < last; ++index, within = 0) {
        const Piece& piece = pieces_[index];
        if (!piece.run) {
            const std::string_view entry(text_.data() + piece.start, std::size_t(piece.count));
            if (firstBytes[static_cast<unsigned char>(entry.empty() ? kLineFeed : entry[0])] &&
                test(entry)) {
                return position;
            }
            ++position;
            continue;
        }
        const std::size_t stop = std::min(last, position + std::size_t(piece.count) - within);
        std::size_t offset = lineOffset(std::size_t(piece.start) + within);
        line_feeds::Cursor feeds(text_.data(), offset, index_.end());
        for (; position < stop; ++position) {
            const std::size_t end = feeds.next();
            if (firstBytes[static_cast<unsigned char>(text_.data()[offset])] &&
                test(std::string_view(text_.data() + offset, end - offset))) {
                return position;
            }
            offset = end + 1;
        }
    }
    return last;
}
