// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of every text the command reads (list files, standard input,
// configuration and password files), with the same limits for all: a line
// holds at most kMaxLineBytes, so no input can make a line grow without
// bound, and a UTF-8 byte order mark at the start of a text is not part of
// its first line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wol {

inline constexpr std::size_t kMaxLineBytes = 4096;
// A line that runs on this far without a line feed is not text: the rest of
// the input is not read (reading /dev/zero would otherwise never end).
inline constexpr std::size_t kMaxRunOnBytes = std::size_t{1} << 20;

struct Line {
    enum class Kind {
        Text,     // `text` is the line, without its line feed
        TooLong,  // longer than kMaxLineBytes; skipped up to its line feed
        RunOn,    // too long and without a line feed for kMaxRunOnBytes: input ends here
    };
    Kind kind = Kind::Text;
    std::string_view text;  // Kind::Text only; valid until the next call
    std::uint32_t number = 0;
    std::size_t bytes = 0;  // what the line took of the input, without its line feed
};

// "too long" message tail for a line of that kind, or "" for Kind::Text.
std::string LineProblem(Line::Kind kind);

// Cuts text that may arrive in pieces of any size into lines. Feed a piece,
// take its lines with Next() until it returns nullopt, feed the next piece;
// at the end, Finish() gives the last line if the text did not end with a
// line feed. Whatever the pieces, the lines are the same.
class LineSplitter {
  public:
    void feed(std::string_view piece) { piece_ = piece; }
    std::optional<Line> next();
    std::optional<Line> finish();
    // For a text fed whole: the next line, the last one included.
    std::optional<Line> NextOrFinish() {
        std::optional<Line> line = next();
        return line ? line : finish();
    }
    // After a RunOn line: nothing more is taken, so the reader can stop.
    bool stopped() const { return stopped_; }

  private:
    Line emit(Line::Kind kind, std::string_view text);

    std::string_view piece_;
    std::string partial_;  // the start of a line that runs on into the next piece
    bool clearPartial_ = false;
    bool skipping_ = false;  // inside a line that is too long
    std::size_t skipped_ = 0;
    bool stopped_ = false;
    std::uint32_t number_ = 0;
};

}  // namespace wol
