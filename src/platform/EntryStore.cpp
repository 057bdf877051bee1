#include "platform/EntryStore.h"

#include <cstring>

namespace platform {

std::string_view EntryStore::at(std::size_t position) const {
    const Span& span = spans_[position];
    return {span.data, span.size};
}

const char* EntryStore::keep(std::string_view text) {
    if (text.empty()) {
        return "";
    }
    if (text.size() > kBlockSize / 4) {
        // A long text gets a block of its own, so blocks stay well filled.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
        std::memcpy(blocks_.back().get(), text.data(), text.size());
        return blocks_.back().get();
    }
    if (kBlockSize - blockUsed_ < text.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        block_ = blocks_.back().get();
        blockUsed_ = 0;
    }
    char* place = block_ + blockUsed_;
    std::memcpy(place, text.data(), text.size());
    blockUsed_ += text.size();
    return place;
}

void EntryStore::insert(std::size_t position, std::string_view text) {
    const Span span{keep(text), text.size()};
    if (position == spans_.size()) {
        spans_.push_back(span);  // the common case, as a list file loads
    } else {
        spans_.insert(spans_.begin() + std::ptrdiff_t(position), span);
    }
}

void EntryStore::remove(std::size_t position) {
    spans_.erase(spans_.begin() + std::ptrdiff_t(position));
}

void EntryStore::move(std::size_t from, std::size_t to) {
    const Span span = spans_[from];
    spans_.erase(spans_.begin() + std::ptrdiff_t(from));
    spans_.insert(spans_.begin() + std::ptrdiff_t(to), span);
}

void EntryStore::clear() {
    spans_.clear();
    blocks_.clear();
    block_ = nullptr;
    blockUsed_ = kBlockSize;
}

}  // namespace platform
