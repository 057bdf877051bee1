// What the user typed to find an entry of a list by its name, ready to be compared with entry
// texts as fast as a list of a million entries asks.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The typed text, every character case-folded as Qt's case-insensitive comparison folds it. It
// rules out, from its bytes alone, every entry that cannot be shown beginning with the typed
// text, where the name shown is the whole entry or a leading part of it, with the escapes taken
// out and any byte outside UTF-8 shown as U+FFFD. An entry it cannot rule out this way (one
// that begins as typed, or has an escape, a byte outside UTF-8 or a byte order mark
// before it differs) is left to a comparison of its shown name.
class TypedPrefix {
  public:
    explicit TypedPrefix(const QString& typed);

    // The first bytes of the entries that may begin as typed (a line feed for an empty entry).
    const std::array<bool, 256>& firstBytes() const { return firstBytes_; }
    // False when the entry is certainly not shown beginning with the typed text.
    bool mayBegin(std::string_view entry) const;

  private:
    std::vector<char32_t> folded_;
    std::array<bool, 256> firstBytes_{};
    // The first typed characters, as far as they are plain ASCII (eight at most), as bytes of
    // one word: each letter in small case, with the bit that makes a capital small in `caseBits_`.
    std::size_t wordBytes_ = 0;
    std::uint64_t word_ = 0;
    std::uint64_t caseBits_ = 0;
};

}  // namespace platform
