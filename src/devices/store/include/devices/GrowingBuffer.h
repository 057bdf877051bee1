// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Bytes in anonymous memory of their own. The buffer grows by remapping its
// pages, so a large buffer is never copied to grow, and from two megabytes on
// it asks for huge pages: filling tens of megabytes then costs a few faults
// instead of thousands. Untouched capacity costs no memory.
class GrowingBuffer {
  public:
    GrowingBuffer() = default;
    GrowingBuffer(GrowingBuffer&& other) noexcept;
    GrowingBuffer& operator=(GrowingBuffer&& other) noexcept;
    GrowingBuffer(const GrowingBuffer&) = delete;
    GrowingBuffer& operator=(const GrowingBuffer&) = delete;
    ~GrowingBuffer();

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Room for at least `more` bytes after the end, valid until the buffer
    // changes next; the size grows only through `added`.
    char* room(std::size_t more);
    void added(std::size_t count) { size_ += count; }
    // Gives back everything after the first `size` bytes but keeps the pages.
    void truncate(std::size_t size);
    void clear();

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
