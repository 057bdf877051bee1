/*
 * Keeps entry texts end to end in one growing buffer, each followed by a newline, and their order
 * in a separate array of packed words. Inserting, removing and moving an entry shift only those
 * words. Removed texts count as garbage until compactIfWasteful rewrites the buffer without them.
 * Both insert and compaction can move the bytes, so a view from at or lines must not be kept
 * across a change.
 */
#include "platform/EntryStore.h"

#include <cstring>
#include <functional>
#include <utility>

namespace platform {

namespace {

// A span is packed into one word: the low 40 bits hold the offset and the high 24 the length.
// Length 5 at offset 10 becomes (5 << 40) | 10.
constexpr unsigned kOffsetBits = 40;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
// A length field of all ones marks a wide span: its offset field is then an
// index into the side table.
constexpr std::uint64_t kWide = (std::uint64_t{1} << (64 - kOffsetBits)) - 1;

}  // namespace

SpanArray::SpanArray(SpanArray&& other) noexcept
    : words_(std::move(other.words_)),
      count_(std::exchange(other.count_, 0)),
      wide_(std::move(other.wide_)) {}

SpanArray& SpanArray::operator=(SpanArray&& other) noexcept {
    words_ = std::move(other.words_);
    count_ = std::exchange(other.count_, 0);
    wide_ = std::move(other.wide_);
    other.wide_.clear();
    return *this;
}

SpanArray::Span SpanArray::at(std::size_t position) const {
    const std::uint64_t word = words()[position];
    const std::uint64_t length = word >> kOffsetBits;
    if (length == kWide) {
        return wide_[word & kOffsetMask];
    }
    return {word & kOffsetMask, length};
}

void SpanArray::insert(std::size_t position, Span span) {
    std::uint64_t word;
    // The length must stay below kWide, 16777215, because that value is the mark itself.
    if (span.length < kWide && span.offset <= kOffsetMask) {
        word = (span.length << kOffsetBits) | span.offset;
    } else {
        word = (kWide << kOffsetBits) | wide_.size();
        wide_.push_back(span);
    }
    // Room comes before the pointer is taken, since growing may move the words.
    words_.room(sizeof word);
    std::uint64_t* all = words();
    std::memmove(all + position + 1, all + position, (count_ - position) * sizeof word);
    all[position] = word;
    words_.added(sizeof word);
    ++count_;
}

void SpanArray::erase(std::size_t position) {
    // A wide span's entry in the side table stays until the array is
    // cleared: such texts are rare.
    std::uint64_t* all = words();
    std::memmove(all + position, all + position + 1,
                 (count_ - position - 1) * sizeof(std::uint64_t));
    --count_;
    words_.truncate(count_ * sizeof(std::uint64_t));
}

void SpanArray::move(std::size_t from, std::size_t to) {
    std::uint64_t* all = words();
    const std::uint64_t word = all[from];
    // From 1 to 3, words 2 and 3 slide down to 1 and 2; from 3 to 1, words 1 and 2 slide up to 2
    // and 3.
    if (from < to) {
        std::memmove(all + from, all + from + 1, (to - from) * sizeof word);
    } else {
        std::memmove(all + to + 1, all + to, (from - to) * sizeof word);
    }
    all[to] = word;
}

void SpanArray::clear() {
    words_.clear();
    count_ = 0;
    wide_.clear();
}

std::string_view EntryLines::at(std::size_t position) const {
    const SpanArray::Span span = spans_.at(position);
    return {text.data() + span.offset, span.length};
}

std::string_view EntryStore::at(std::size_t position) const {
    const SpanArray::Span span = spans_.at(position);
    return {text_.data() + span.offset, span.length};
}

void EntryStore::insert(std::size_t position, std::string_view text) {
    // The text may be one of this store's own, which growing may move.
    const std::less<const char*> before;
    const bool own = text_.data() != nullptr && !before(text.data(), text_.data()) &&
                     before(text.data(), text_.data() + text_.size());
    const std::size_t ownOffset = own ? std::size_t(text.data() - text_.data()) : 0;
    char* place = text_.room(text.size() + 1);
    // An empty view may have a null pointer, which memcpy must not get even for zero bytes.
    if (!text.empty()) {
        std::memcpy(place, own ? text_.data() + ownOffset : text.data(), text.size());
    }
    place[text.size()] = '\n';
    spans_.insert(position, {text_.size(), text.size()});
    text_.added(text.size() + 1);
}

void EntryStore::remove(std::size_t position) {
    garbage_ += spans_.at(position).length + 1;
    spans_.erase(position);
    compactIfWasteful();
}

void EntryStore::move(std::size_t from, std::size_t to) {
    spans_.move(from, to);
}

void EntryStore::clear() {
    text_.clear();
    spans_.clear();
    garbage_ = 0;
}

void EntryStore::append(EntryLines&& lines) {
    // A store without entries may still hold garbage bytes, so it is cleared and then takes over
    // the buffers whole. Otherwise each line is copied.
    if (size() == 0) {
        clear();
        text_ = std::move(lines.text);
        spans_ = std::move(lines.spans_);
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        insert(size(), lines.at(i));
    }
}

std::string_view EntryStore::lines(std::size_t first, std::size_t& count) const {
    const SpanArray::Span start = spans_.at(first);
    std::uint64_t end = start.offset + start.length + 1;
    std::size_t next = first + 1;
    // Extends the run while the next text begins right after the last one's newline. Spans {0,3},
    // {4,2}, {9,1} give count 2 and 7 bytes: end goes from 4 to 7, and offset 9 breaks the run.
    for (; next < spans_.size(); ++next) {
        const SpanArray::Span span = spans_.at(next);
        if (span.offset != end) {
            break;
        }
        end += span.length + 1;
    }
    count = next - first;
    return {text_.data() + start.offset, std::size_t(end - start.offset)};
}

void EntryStore::compactIfWasteful() {
    // Waiting until about half of the buffer is garbage keeps the copying in proportion to what
    // was removed.
    if (garbage_ < kLeastGarbage || garbage_ < text_.size() / 2) {
        return;
    }
    GrowingBuffer text;
    char* out = text.room(text_.size() - garbage_);
    SpanArray spans;
    std::size_t used = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const SpanArray::Span span = spans_.at(i);
        // Texts are copied in list order, so afterwards one call to lines can cover the whole
        // list.
        std::memcpy(out + used, text_.data() + span.offset, span.length + 1);
        spans.push({used, span.length});
        used += span.length + 1;
    }
    text.added(used);
    text_ = std::move(text);
    spans_ = std::move(spans);
    garbage_ = 0;
}

}  // namespace platform
