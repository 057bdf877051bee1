// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Lines.h"

#include <cstring>

namespace wol {
namespace {

// Cuts text that arrives in pieces into numbered lines, with a limit on how much of one line is
// held in memory. A line that lies whole in one piece is returned as a view of it, and one that
// spans pieces is gathered in partial_ first. next() is called until it gives nothing for the
// current piece, and finish() once after the last piece. A returned text may point into partial_,
// which the following call clears, so it must be used before then.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string LineProblem(Line::Kind kind) {
    switch (kind) {
        case Line::Kind::Text:
            break;
        case Line::Kind::TooLong:
            return "line too long (more than " + std::to_string(kMaxLineBytes) + " bytes)";
        case Line::Kind::RunOn:
            return "line too long (no line feed in " + std::to_string(kMaxRunOnBytes >> 20) +
                   " MiB: the rest is not read)";
    }
    return std::string();
}

Line LineSplitter::emit(Line::Kind kind, std::string_view text) {
    ++number_;
    const std::size_t bytes = kind == Line::Kind::Text ? text.size() : skipped_;
    if (number_ == 1 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return Line{kind, text, number_, bytes};
}

std::optional<Line> LineSplitter::next() {
    if (clearPartial_) {
        partial_.clear();
        clearPartial_ = false;
    }
    while (!stopped_ && !piece_.empty()) {
        const auto* lineFeed =
            static_cast<const char*>(std::memchr(piece_.data(), '\n', piece_.size()));
        const std::size_t length = lineFeed != nullptr
                                       ? static_cast<std::size_t>(lineFeed - piece_.data())
                                       : piece_.size();
        const std::string_view chunk = piece_.substr(0, length);
        piece_.remove_prefix(lineFeed != nullptr ? length + 1 : length);
        if (skipping_) {
            // From here on the line is only counted, not stored; its line feed is not part of the
            // count.
            skipped_ += length;
        } else if (partial_.size() + length > kMaxLineBytes) {
            skipping_ = true;
            skipped_ = partial_.size() + length;
            partial_.clear();
            partial_.shrink_to_fit();
        } else if (lineFeed == nullptr || !partial_.empty()) {
            partial_.append(chunk);
        }
        // Once this is reached stopped_ stays set, so next() and finish() give nothing more.
        if (skipping_ && skipped_ > kMaxRunOnBytes) {
            stopped_ = true;
            return emit(Line::Kind::RunOn, {});
        }
        if (lineFeed == nullptr) {
            return std::nullopt;
        }
        if (skipping_) {
            skipping_ = false;
            // emit() reads skipped_ for the byte count, so the reset has to come after it.
            const Line line = emit(Line::Kind::TooLong, {});
            skipped_ = 0;
            return line;
        }
        if (!partial_.empty()) {
            clearPartial_ = true;
            return emit(Line::Kind::Text, partial_);
        }
        return emit(Line::Kind::Text, chunk);
    }
    return std::nullopt;
}

std::optional<Line> LineSplitter::finish() {
    if (clearPartial_) {
        partial_.clear();
        clearPartial_ = false;
    }
    if (stopped_) {
        return std::nullopt;
    }
    // A second call returns nothing. Text that ended with a line feed leaves nothing in partial_,
    // so no empty last line is made up.
    stopped_ = true;
    if (skipping_) {
        return emit(Line::Kind::TooLong, {});
    }
    if (!partial_.empty()) {
        clearPartial_ = true;
        return emit(Line::Kind::Text, partial_);
    }
    return std::nullopt;
}

}  // namespace wol
