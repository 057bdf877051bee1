#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/GrowingBuffer.h"

namespace platform {

// Where each text of a list lies in one buffer, in list order: an offset and
// a length packed into eight bytes. A text too long or too far out for that
// is described in a side table instead.
class SpanArray {
  public:
    struct Span {
        std::uint64_t offset;
        std::uint64_t length;
    };

    SpanArray() = default;
    SpanArray(SpanArray&& other) noexcept;
    SpanArray& operator=(SpanArray&& other) noexcept;

    std::size_t size() const { return count_; }
    Span at(std::size_t position) const;
    void push(Span span) { insert(count_, span); }
    void insert(std::size_t position, Span span);
    void erase(std::size_t position);
    // Moves the span at `from` so that it ends up at position `to`.
    void move(std::size_t from, std::size_t to);
    void clear();

  private:
    std::uint64_t* words() const { return reinterpret_cast<std::uint64_t*>(words_.data()); }

    GrowingBuffer words_;
    std::size_t count_ = 0;
    std::vector<Span> wide_;
};

// Texts that already stand in one buffer, each followed by a line feed: the
// form in which a list is read from its file, ready to become a store's.
class EntryLines {
  public:
    GrowingBuffer text;
    // The text of `length` bytes at `offset` of `text` is the next entry;
    // a line feed follows it there.
    void add(std::size_t offset, std::size_t length) { spans_.push({offset, length}); }
    std::size_t size() const { return spans_.size(); }
    std::string_view at(std::size_t position) const;

  private:
    friend class EntryStore;
    SpanArray spans_;
};

// The list's own copies of its entry texts, all in one buffer, each followed
// by a line feed, so that a list read from a file keeps the file's bytes as
// they came and is written back in a few large pieces. Rows are inserted,
// removed and moved without copying any text. The bytes of removed entries
// are given back once they make up half of the buffer, by copying the living
// entries into a new buffer in list order.
//
// A view returned by `at` or `lines` is valid until the store changes.
class EntryStore {
  public:
    std::size_t size() const { return spans_.size(); }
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

    // The bytes of text held, those of removed entries included.
    std::size_t bytesHeld() const { return text_.size(); }

  private:
    // Below this much, removed bytes are not worth a copy of the list.
    static constexpr std::size_t kLeastGarbage = std::size_t{64} << 10;
    void compactIfWasteful();

    GrowingBuffer text_;
    SpanArray spans_;
    std::size_t garbage_ = 0;  // bytes of removed entries, their line feeds included
};

}  // namespace platform
