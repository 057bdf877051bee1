// SPDX-License-Identifier: GPL-3.0-or-later
#include "UniqueName.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace {

constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kLength = 8;

}  // namespace

std::string RandomNamePart() {
    std::array<std::uint8_t, kLength> bytes{};
    std::size_t got = 0;
    // getrandom can be interrupted or give fewer bytes than asked, so the loop goes on after those
    // it has.
    while (got < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // No random source at all: the clock still differs from one try to the next, and
            // every try is exclusive anyway.
            const auto ticks = static_cast<std::uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            // Bytes already drawn stay; byte i takes the clock's bits from 8 * i up, so byte 0
            // would get the lowest eight.
            for (std::size_t i = got; i < bytes.size(); ++i) {
                bytes[i] = static_cast<std::uint8_t>(ticks >> (8 * (i % 8)));
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    std::string part;
    for (const std::uint8_t byte : bytes) {
        // The remainder keeps the index within the 62 characters: byte 64 gives index 2, a 'c'.
        part += kAlphabet[byte % kAlphabet.size()];
    }
    return part;
}

// TemporaryOwner recognises leftovers by this, so changing the length or alphabet can make it pass
// over files named before.
bool LooksLikeRandomNamePart(std::string_view part) {
    return part.size() == kLength && part.find_first_not_of(kAlphabet) == std::string_view::npos;
}
