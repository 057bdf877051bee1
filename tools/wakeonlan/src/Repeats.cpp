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

constexpr std::uint64_t kReported = std::uint64_t{1} << 63;

}  // namespace

std::vector<mac::MacAddress> RemoveRepeats(std::vector<mac::MacAddress>& macs) {
    std::vector<mac::MacAddress> repeated;
    if (macs.size() < 2) {
        return repeated;
    }
    // Open addressing, at most two thirds full.
    const std::size_t size = std::bit_ceil(macs.size() + macs.size() / 2);
    std::vector<std::uint64_t> slots(size, 0);
    const std::size_t mask = size - 1;
    const int shift = 64 - std::countr_zero(size);  // the top bits of the product pick the slot
    std::size_t kept = 0;
    for (std::size_t i = 0; i < macs.size(); ++i) {
        const std::uint64_t key = KeyOf(macs[i]);
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift);
        while (slots[at] != 0 && (slots[at] & ~kReported) != key) {
            at = (at + 1) & mask;
        }
        if (slots[at] == 0) {
            slots[at] = key;
            macs[kept++] = macs[i];
            continue;
        }
        if ((slots[at] & kReported) == 0) {
            slots[at] |= kReported;
            repeated.push_back(macs[i]);
        }
    }
    macs.resize(kept);
    return repeated;
}

}  // namespace wol
