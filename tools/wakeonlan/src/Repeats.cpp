// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Repeats.h"

#include <bit>
#include <cstdint>

namespace wol {
namespace {

// A MAC as a number of 48 bits, plus one so that 0 marks an empty slot.
std::uint64_t KeyOf(const mac::MacAddress& mac) {
    std::uint64_t key = 0;
    for (const std::uint8_t byte : mac.bytes) {
        key = key << 8 | byte;
    }
    return key + 1;
}

// The top bits of a multiplicative hash: `bits` bits of it.
std::size_t Hash(std::uint64_t key, int bits) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

// One bit per hash value: a set bit says "perhaps seen", a clear one "surely not".
class BitFilter {
  public:
    explicit BitFilter(std::size_t atLeast)
        : bits_(std::countr_zero(std::bit_ceil(std::max<std::size_t>(atLeast, 64)))),
          words_(std::size_t{1} << (bits_ - 6), 0) {}
    bool test(std::uint64_t key) const {
        const std::size_t at = Hash(key, bits_);
        return (words_[at >> 6] >> (at & 63) & 1) != 0;
    }
    // Sets the key's bit; true when it was set already.
    bool set(std::uint64_t key) {
        const std::size_t at = Hash(key, bits_);
        std::uint64_t& word = words_[at >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (at & 63);
        const bool was = (word & bit) != 0;
        word |= bit;
        return was;
    }

  private:
    int bits_;
    std::vector<std::uint64_t> words_;
};

constexpr std::uint64_t kKept = std::uint64_t{1} << 62;      // its first one is kept
constexpr std::uint64_t kReported = std::uint64_t{1} << 63;  // and it is told as repeated
constexpr std::uint64_t kFlags = kKept | kReported;

// The keys that may be repeated, each with its flags, by open addressing.
class KeyTable {
  public:
    explicit KeyTable(std::size_t keys)
        : bits_(std::countr_zero(std::bit_ceil(keys * 2 + 2))),
          slots_(std::size_t{1} << bits_, 0) {}
    std::uint64_t& slot(std::uint64_t key) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = Hash(key, bits_);
        while (slots_[at] != 0 && (slots_[at] & ~kFlags) != key) {
            at = (at + 1) & mask;
        }
        return slots_[at];
    }

  private:
    int bits_;
    std::vector<std::uint64_t> slots_;
};

}  // namespace

std::vector<mac::MacAddress> RemoveRepeats(std::vector<mac::MacAddress>& macs) {
    std::vector<mac::MacAddress> repeated;
    macs.resize(RemoveRepeats(std::span(macs), repeated));
    return repeated;
}

std::size_t RemoveRepeats(std::span<mac::MacAddress> macs, std::vector<mac::MacAddress>& repeated) {
    if (macs.size() < 2) {
        return macs.size();
    }
    // First pass: a filter of eight bits a device finds every MAC whose bit
    // was set before, every repeat among them, in one byte a device.
    std::vector<std::uint64_t> candidates;
    {
        BitFilter seen(macs.size() * 8);
        for (const mac::MacAddress& mac : macs) {
            const std::uint64_t key = KeyOf(mac);
            if (seen.set(key)) {
                candidates.push_back(key);
            }
        }
    }
    if (candidates.empty()) {
        return macs.size();  // no MAC was given twice
    }
    // Second pass: only the candidates are looked at exactly.
    BitFilter maybe(candidates.size() * 8);
    KeyTable table(candidates.size());
    for (const std::uint64_t key : candidates) {
        maybe.set(key);
        table.slot(key) |= key;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < macs.size(); ++i) {
        const std::uint64_t key = KeyOf(macs[i]);
        if (maybe.test(key)) {
            std::uint64_t& slot = table.slot(key);
            if ((slot & kKept) != 0) {
                if ((slot & kReported) == 0) {
                    slot |= kReported;
                    repeated.push_back(macs[i]);
                }
                continue;
            }
            if (slot != 0) {
                slot |= kKept;  // a candidate's first one; an empty slot: no candidate at all
            }
        }
        macs[kept++] = macs[i];
    }
    return kept;
}

}  // namespace wol
