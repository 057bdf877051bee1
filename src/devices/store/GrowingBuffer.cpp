// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/GrowingBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// Holds bytes in a private anonymous memory mapping that grows through mremap, so the kernel can
// move pages instead of copying their contents. Callers write at the place room() returns and then
// count the bytes in; a later room() may move the mapping, which ends earlier pointers into it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t PageSize() {
    static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t RoundUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

// Huge pages are only a hint: where the kernel has none, small pages serve.
void AskForHugePages(char* data, std::size_t capacity) {
    if (capacity >= kHugePage) {
        ::madvise(data, capacity, MADV_HUGEPAGE);
    }
}

}  // namespace

GrowingBuffer::GrowingBuffer(GrowingBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

GrowingBuffer& GrowingBuffer::operator=(GrowingBuffer&& other) noexcept {
    // Without this test a self-move would unmap the buffer's own bytes.
    if (this != &other) {
        clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

GrowingBuffer::~GrowingBuffer() {
    clear();
}

char* GrowingBuffer::room(std::size_t more) {
    // Compared by subtraction, as size_ + more could wrap before the next check has bounded it.
    if (more > capacity_ - size_) {
        if (more > SIZE_MAX / 2 - size_) {
            throw std::bad_alloc();
        }
        // Growing by at least half keeps repeated small additions from remapping each time: a full
        // 8192-byte buffer asked for 1 more byte wants 12288.
        const std::size_t wanted = std::max(size_ + more, capacity_ + capacity_ / 2);
        const std::size_t capacity = RoundUp(wanted, wanted >= kHugePage ? kHugePage : PageSize());
        void* place = data_ == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                       : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
        // Members are still unchanged here, so a failed growth leaves the old contents in place.
        if (place == MAP_FAILED) {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(place);
        capacity_ = capacity;
        AskForHugePages(data_, capacity_);
    }
    return data_ + size_;
}

void GrowingBuffer::truncate(std::size_t size) {
    size_ = std::min(size, size_);
}

void GrowingBuffer::clear() {
    if (data_ != nullptr) {
        ::munmap(data_, capacity_);
    }
    // room() chooses mmap over mremap by this null, and a second clear() then unmaps nothing.
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}
