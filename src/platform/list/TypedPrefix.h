// SPDX-License-Identifier: GPL-3.0-or-later
// What the user typed to find an entry of a list by its name, ready to be compared with entry
// texts as fast as a list of a million entries asks.
#pragma once

#include <QString>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // False when the entry is certainly not shown beginning with the typed text. Most entries of
    // a long list begin alike: the typed characters that are plain ASCII are compared eight
    // bytes at once, as long as the entry's bytes are plain ASCII too.
    bool mayBegin(std::string_view entry) const {
        std::size_t from = 0;
        if (std::endian::native == std::endian::little && wordBytes_ > 0 &&
            entry.size() >= sizeof word_) {
            std::uint64_t bytes = 0;
            std::memcpy(&bytes, entry.data(), sizeof bytes);  // the first byte lowest
            const std::uint64_t escapes = bytes ^ (kEveryByte * kEscape);
            // The bytes outside ASCII and the escapes (a few above an escape, too).
            const std::uint64_t special = (bytes | ((escapes - kEveryByte) & ~escapes)) & kHighBits;
            if ((special & compared_) == 0) {
                if (((bytes | caseBits_) ^ word_) & compared_) {
                    return false;
                }
                if (wordBytes_ == folded_.size()) {
                    return true;
                }
                from = wordBytes_;
            }
        }
        return mayBeginFrom(entry, from);
    }

  private:
    static constexpr std::uint64_t kEveryByte = 0x0101010101010101;
    static constexpr std::uint64_t kHighBits = 0x8080808080808080;
    static constexpr unsigned char kEscape = 0x1B;

    // The comparison from the typed character `from` and the entry's byte `from` on: all before
    // are plain ASCII and equal.
    bool mayBeginFrom(std::string_view entry, std::size_t from) const;

    std::vector<char32_t> folded_;
    std::array<bool, 256> firstBytes_{};
    // The first typed characters, as far as they are plain ASCII (eight at most), as bytes of
    // one word: each letter in small case, with the bit that makes a capital small in `caseBits_`.
    std::size_t wordBytes_ = 0;
    std::uint64_t word_ = 0;
    std::uint64_t caseBits_ = 0;
    std::uint64_t compared_ = 0;  // the bytes of the word that hold typed characters
};

}  // namespace platform
