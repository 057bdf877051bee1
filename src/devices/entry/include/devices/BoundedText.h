// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

// A text buffer that never holds more than a fixed number of characters (see utf8/Utf8.h).
// Its storage is allocated once, by the constructor, with room for the capacity at four bytes
// per character and a terminating zero byte; no later operation allocates. Every write keeps at
// most `capacity` characters, never cuts inside a character and leaves a zero byte after the text.
class BoundedText {
  public:
    // Passed as a length: everything there is.
    static constexpr std::ptrdiff_t kAll = -1;

    explicit BoundedText(std::size_t capacity);

    BoundedText(const BoundedText&) = delete;
    BoundedText& operator=(const BoundedText&) = delete;

    // Keeps at most `length` characters of `source`; a negative length means all of it.
    void copy(std::string_view source, std::ptrdiff_t length = kAll);

    // Keeps at most `length` characters of `source` starting at character position `start`;
    // a negative length means the rest. A start outside the source leaves the text empty.
    void copyPart(std::string_view source, std::size_t start, std::ptrdiff_t length = kAll);

    // Copies `pattern`, inserting the next argument for each "%s"; "%%" gives one "%". A "%s"
    // without an argument inserts nothing, other "%" are copied. Arguments must not point into
    // this buffer.
    template <typename... Texts>
    void format(std::string_view pattern, const Texts&... texts) {
        const std::array<std::string_view, sizeof...(Texts)> arguments{std::string_view(texts)...};
        formatArguments(pattern, arguments);
    }
    void formatArguments(std::string_view pattern, std::span<const std::string_view> arguments);

    // Ends the text after `position` characters; does nothing when it is not that long.
    void truncate(std::size_t position);

    void clear() { truncate(0); }

    std::string_view view() const { return {bytes_.get(), size_}; }
    const char* c_str() const { return bytes_.get(); }
    std::size_t length() const { return length_; }  // in characters
    std::size_t size() const { return size_; }      // in bytes, without the terminating zero
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

  private:
    std::size_t maxBytes() const { return capacity_ * 4; }
    // Takes the first `written` bytes of the storage as the new text and cuts it to capacity.
    void finish(std::size_t written);

    std::size_t capacity_;
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t length_ = 0;
};
