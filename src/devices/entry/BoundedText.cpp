// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/BoundedText.h"

#include <algorithm>
#include <cstring>

#include "utf8/Utf8.h"

BoundedText::BoundedText(std::size_t capacity)
    : capacity_(capacity), bytes_(new char[capacity * 4 + 1]) {
    bytes_[0] = '\0';
}

void BoundedText::finish(std::size_t written) {
    // Counting over the bytes actually stored (rather than per piece) keeps the length right when
    // pieces put together form a character. Within maxBytes() the first `capacity_` characters
    // are always complete, since none is longer than four bytes.
    const Utf8Prefix kept = Utf8PrefixOf({bytes_.get(), written}, capacity_);
    size_ = kept.bytes;
    length_ = kept.characters;
    bytes_[size_] = '\0';
}

void BoundedText::copy(std::string_view source, std::ptrdiff_t length) {
    copyPart(source, 0, length);
}

void BoundedText::copyPart(std::string_view source, std::size_t start, std::ptrdiff_t length) {
    const Utf8Prefix skipped = Utf8PrefixOf(source, start);
    if (skipped.characters < start || skipped.bytes == source.size()) {
        finish(0);
        return;
    }
    std::string_view part = source.substr(skipped.bytes);
    if (length >= 0) {
        // More than the capacity is never kept, so never counted further.
        const std::size_t wanted = std::min(static_cast<std::size_t>(length), capacity_);
        part = part.substr(0, Utf8PrefixOf(part, wanted).bytes);
    }
    const std::size_t count = std::min(part.size(), maxBytes());
    // memmove: the source may be this buffer's own text.
    std::memmove(bytes_.get(), part.data(), count);
    finish(count);
}

void BoundedText::formatArguments(std::string_view pattern,
                                  std::span<const std::string_view> arguments) {
    std::size_t written = 0;
    std::size_t nextArgument = 0;
    const auto append = [&](std::string_view piece) {
        const std::size_t count = std::min(piece.size(), maxBytes() - written);
        std::memcpy(bytes_.get() + written, piece.data(), count);
        written += count;
    };
    std::size_t i = 0;
    while (i < pattern.size() && written < maxBytes()) {
        const std::size_t percent = pattern.find('%', i);
        append(pattern.substr(i, percent - i));
        if (percent == std::string_view::npos) {
            break;
        }
        const char directive = percent + 1 < pattern.size() ? pattern[percent + 1] : '\0';
        if (directive == 's') {
            if (nextArgument < arguments.size()) {
                append(arguments[nextArgument++]);
            }
            i = percent + 2;
        } else if (directive == '%') {
            append("%");
            i = percent + 2;
        } else {
            append("%");
            i = percent + 1;
        }
    }
    finish(written);
}

void BoundedText::truncate(std::size_t position) {
    if (position < length_) {
        finish(Utf8PrefixOf(view(), position).bytes);
    }
}
