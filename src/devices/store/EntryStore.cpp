// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/EntryStore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

// Keeps list entries as text in one buffer and their order in a separate sequence of pieces, so
// reordering changes pieces and leaves the text where it stands. A position is turned into a piece
// through the running totals in ends_, then into a byte offset: directly for a text on its own,
// through the line index for a run. Inserting, removing and moving cut pieces at the position,
// change the sequence, and finish with a check that may rebuild text, index and pieces together.
// Lookups move a shared cached line, so even const calls write to the store.
void LineIndex::add(std::size_t offset, std::size_t length) {
    if (count_ == 0) {
        end_ = offset;
    }
    if (count_ % kStep == 0) {
        marks_.push_back(end_);
    }
    ++count_;
    end_ += length + 1;
}

std::size_t LineIndex::addLines(const char* text, std::size_t from, std::size_t to) {
    if (count_ == 0) {
        end_ = from;
    }
    const auto lineEndsAt = [this](std::size_t lineFeed) {
        if (count_ % kStep == 0) {
            marks_.push_back(end_);
        }
        ++count_;
        end_ = lineFeed + 1;
    };
    // A list file holds a million short lines: they are found 64 bytes at a time rather than
    // with a search for each.
    std::size_t at = from;
    // Only whole blocks inside the range are read here; the loop below takes the last 0 to 63
    // bytes singly, so nothing from `to` on is touched.
    for (; to - at >= 64; at += 64) {
        // feeds & (feeds - 1) clears the lowest set bit: with line feeds at bytes 3 and 10 of the
        // block, the rounds report at + 3, then at + 10.
        for (std::uint64_t feeds = line_feeds::In64(text + at); feeds != 0; feeds &= feeds - 1) {
            lineEndsAt(at + std::size_t(__builtin_ctzll(feeds)));
        }
    }
    for (; at < to; ++at) {
        if (text[at] == kLineFeed) {
            lineEndsAt(at);
        }
    }
    return end_;
}

std::size_t LineIndex::offsetOf(const char* text, std::size_t line) const {
    if (line >= count_) {
        return end_;
    }
    return skip(text, std::size_t(marks_[line / kStep]), line % kStep);
}

std::size_t LineIndex::skip(const char* text, std::size_t offset, std::size_t lines) const {
    for (; lines > 0; --lines) {
        // The search relies on a line feed before end_ for each line counted off, so `lines` must
        // not exceed the lines left from `offset` on.
        offset = std::size_t(static_cast<const char*>(
                                 std::memchr(text + offset, kLineFeed, end_ - offset)) -
                             text) +
                 1;
    }
    return offset;
}

void LineIndex::clear() {
    marks_.clear();
    count_ = 0;
    end_ = 0;
}

std::size_t EntryStore::pieceOf(std::size_t position, std::size_t& within) const {
    // The first total greater than `position` marks the piece: with ends_ {3, 4, 10}, position 5
    // gives index 2 and within 1. `position` must be below size().
    const std::size_t index =
        std::size_t(std::upper_bound(ends_.begin(), ends_.end(), position) - ends_.begin());
    within = position - (index == 0 ? 0 : ends_[index - 1]);
    return index;
}

std::size_t EntryStore::lineOffset(std::size_t line) const {
    std::size_t offset;
    if (cachedLine_ <= line && line - cachedLine_ <= line % LineIndex::kStep) {
        offset = index_.skip(text_.data(), cachedOffset_, line - cachedLine_);
    } else {
        offset = index_.offsetOf(text_.data(), line);
    }
    cachedLine_ = line;
    cachedOffset_ = offset;
    return offset;
}

std::size_t EntryStore::startOf(const Piece& piece, std::size_t within) const {
    return piece.run ? lineOffset(std::size_t(piece.start) + within) : std::size_t(piece.start);
}

std::size_t EntryStore::endOf(const Piece& piece) const {
    if (!piece.run) {
        return std::size_t(piece.start + piece.count) + 1;
    }
    const std::size_t last = std::size_t(piece.start + piece.count) - 1;
    return index_.skip(text_.data(), lineOffset(last), 1);
}

std::string_view EntryStore::at(std::size_t position) const {
    std::size_t within = 0;
    const Piece& piece = pieces_[pieceOf(position, within)];
    if (!piece.run) {
        // A text on its own may contain line feeds, so its length comes from the piece and not
        // from a search.
        return {text_.data() + piece.start, std::size_t(piece.count)};
    }
    const std::size_t line = std::size_t(piece.start) + within;
    const std::size_t start = lineOffset(line);
    const std::size_t end = index_.skip(text_.data(), start, 1);
    return {text_.data() + start, end - start - 1};
}

std::size_t EntryStore::cutAt(std::size_t position) {
    if (position >= size()) {
        return pieces_.size();
    }
    std::size_t within = 0;
    const std::size_t index = pieceOf(position, within);
    if (within == 0) {
        return index;
    }
    // Only a run holds more than one entry.
    const Piece whole = pieces_[index];
    // Cutting a run of 10 lines at position 4 leaves counts 4 and 6 and turns ends_ {10} into {4,
    // 10}; the old total stays right for the second half.
    pieces_[index].count = within;
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(index) + 1,
                   Piece{true, whole.start + within, whole.count - within});
    ends_.insert(ends_.begin() + std::ptrdiff_t(index), position);
    return index + 1;
}

void EntryStore::insertPiece(std::size_t index, Piece piece) {
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(index), piece);
    // The new total starts as that of the piece before, and the loop then adds the new entries to
    // it and to those after: one entry put at index 1 of {4, 10} gives {4, 4, 10}, then {4, 5,
    // 11}.
    ends_.insert(ends_.begin() + std::ptrdiff_t(index), index == 0 ? 0 : ends_[index - 1]);
    for (std::size_t i = index; i < ends_.size(); ++i) {
        ends_[i] += piece.entries();
    }
}

void EntryStore::erasePiece(std::size_t index) {
    const std::size_t entries = pieces_[index].entries();
    pieces_.erase(pieces_.begin() + std::ptrdiff_t(index));
    ends_.erase(ends_.begin() + std::ptrdiff_t(index));
    for (std::size_t i = index; i < ends_.size(); ++i) {
        ends_[i] -= entries;
    }
}

// Runs that meet again (a row moved away and back) become one.
void EntryStore::joinAround(std::size_t index) {
    const auto join = [this](std::size_t i) {
        if (i + 1 < pieces_.size() && pieces_[i].run && pieces_[i + 1].run &&
            pieces_[i].start + pieces_[i].count == pieces_[i + 1].start) {
            pieces_[i].count += pieces_[i + 1].count;
            pieces_.erase(pieces_.begin() + std::ptrdiff_t(i) + 1);
            // The total of the second piece already covers both, so the first one's is dropped.
            ends_.erase(ends_.begin() + std::ptrdiff_t(i));
        }
    };
    // The later pair goes first: joining index - 1 beforehand would shift the pieces this call
    // refers to.
    join(index);
    if (index > 0) {
        join(index - 1);
    }
}

void EntryStore::insert(std::size_t position, std::string_view text) {
    // The text may be one of this store's own, which growing may move.
    const std::less<const char*> before;
    // std::less orders pointers into unrelated buffers too, which a plain < does not promise.
    const bool own = text_.data() != nullptr && !before(text.data(), text_.data()) &&
                     before(text.data(), text_.data() + text_.size());
    const std::size_t ownOffset = own ? std::size_t(text.data() - text_.data()) : 0;
    char* place = text_.room(text.size() + 1);
    if (!text.empty()) {
        std::memcpy(place, own ? text_.data() + ownOffset : text.data(), text.size());
    }
    place[text.size()] = kLineFeed;
    // The text is not entered in the line index, so it stays a piece of its own until a
    // compaction. Its start is the buffer's size before added() counts the new bytes.
    const Piece piece{false, text_.size(), text.size()};
    text_.added(text.size() + 1);
    insertPiece(cutAt(position), piece);
    compactIfWasteful();
}

void EntryStore::remove(std::size_t position) {
    // Counted before the cuts, while the entry can still be looked up; the extra byte is its line
    // feed.
    garbage_ += at(position).size() + 1;
    const std::size_t index = cutAt(position);
    cutAt(position + 1);
    erasePiece(index);
    joinAround(index);
    compactIfWasteful();
}

void EntryStore::move(std::size_t from, std::size_t to) {
    if (from == to) {
        return;
    }
    const std::size_t index = cutAt(from);
    cutAt(from + 1);
    const Piece piece = pieces_[index];
    erasePiece(index);
    joinAround(index);
    // `to` counts positions with the moved entry already taken out, so the cut must come after
    // erasePiece.
    const std::size_t target = cutAt(to);
    insertPiece(target, piece);
    joinAround(target);
    compactIfWasteful();
}

void EntryStore::clear() {
    text_.clear();
    index_.clear();
    pieces_.clear();
    ends_.clear();
    garbage_ = 0;
    cachedLine_ = SIZE_MAX;
}

void EntryStore::append(EntryLines&& lines) {
    if (size() == 0) {
        // An empty store may still hold the bytes of removed entries; they go before the new
        // buffer is taken over.
        clear();
        text_ = std::move(lines.text);
        index_ = std::move(lines.index_);
        // Moving the index copies its plain counters, so without this `lines` would still report
        // entries whose text has gone.
        lines.index_.clear();
        if (index_.size() > 0) {
            pieces_.push_back({true, 0, index_.size()});
            ends_.push_back(index_.size());
        }
        return;
    }
    lines.forEach([this](std::string_view entry) { insert(size(), entry); });
}

std::string_view EntryStore::lines(std::size_t first, std::size_t& count) const {
    std::size_t within = 0;
    std::size_t index = pieceOf(first, within);
    const std::size_t start = startOf(pieces_[index], within);
    std::size_t end = endOf(pieces_[index]);
    count = pieces_[index].entries() - within;
    // Pieces that touch in the buffer go into the same view, such as a run ending at offset 500
    // and a text starting there.
    while (++index < pieces_.size() && startOf(pieces_[index], 0) == end) {
        end = endOf(pieces_[index]);
        count += pieces_[index].entries();
    }
    return {text_.data() + start, end - start};
}

void EntryStore::compactIfWasteful() {
    // Both limits must be met: 100 KiB of removed bytes in a 1 MiB buffer stay, 512 KiB set off a
    // copy.
    const bool wasteful = garbage_ >= kLeastGarbage && garbage_ >= text_.size() / 2;
    // With 100,000 entries this takes 12,500 pieces; with 10,000 the floor of 4096 decides.
    const bool cut = pieces_.size() >= kLeastPieces && pieces_.size() >= size() / 8;
    if (wasteful || cut) {
        compact();
    }
}

// The living entries go into a new buffer in list order: those that hold no
// line feed as one run of lines from its start, the rare others after them.
void EntryStore::compact() {
    GrowingBuffer text;
    LineIndex index;
    std::vector<Piece> pieces;
    std::vector<std::size_t> ends;
    std::vector<std::pair<std::size_t, std::string_view>> apart;  // piece index, text
    const std::size_t count = size();
    // Room for all living bytes is taken at once, so `out` stays valid through both copying loops.
    char* out = text.room(text_.size() - garbage_);
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view entry = at(i);
        if (entry.find(kLineFeed) != std::string_view::npos) {
            // The view points into the old buffer, which must therefore live until the second loop
            // has copied it. Entries a, b, "x\ny", c become lines a, b, c and then the text at
            // offset 6, with the pieces still in list order.
            apart.emplace_back(pieces.size(), entry);
            pieces.push_back({false, 0, entry.size()});
            ends.push_back(i + 1);
            continue;
        }
        if (!entry.empty()) {
            std::memcpy(out + used, entry.data(), entry.size());
        }
        out[used + entry.size()] = kLineFeed;
        index.add(used, entry.size());
        used += entry.size() + 1;
        if (!pieces.empty() && pieces.back().run) {
            ++pieces.back().count;
            ++ends.back();
        } else {
            pieces.push_back({true, index.size() - 1, 1});
            ends.push_back(i + 1);
        }
    }
    for (const auto& [piece, entry] : apart) {
        std::memcpy(out + used, entry.data(), entry.size());
        out[used + entry.size()] = kLineFeed;
        pieces[piece].start = used;
        used += entry.size() + 1;
    }
    text.added(used);
    text_ = std::move(text);
    index_ = std::move(index);
    pieces_ = std::move(pieces);
    ends_ = std::move(ends);
    garbage_ = 0;
    // Lines have new numbers and offsets now, so the cached pair no longer applies.
    cachedLine_ = SIZE_MAX;
}
