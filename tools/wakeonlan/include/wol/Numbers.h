// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers the command takes, one checker for each kind: the options, the
// configuration files, list lines and --wait read a port, a count, a delay or
// a number of seconds through the same kind, so that its range and the words
// that state the range have one home.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wol/Config.h"
#include "wol/Wait.h"

namespace wol {

// A kind of number: whole decimal numbers from `min` to `max`, without sign,
// blanks or leading '+' ("0", "42").
struct NumberKind {
    unsigned long min;
    unsigned long max;
    std::string_view unit;       // "milliseconds", "seconds"; "" for a plain number
    std::string_view zeroMeans;  // what 0 stands for, when it stands for something
};

inline constexpr NumberKind kPortNumber{1, 65535, {}, {}};
inline constexpr NumberKind kCountNumber{1, kMaxCount, {}, {}};
inline constexpr NumberKind kDelayNumber{0, kMaxDelayMs, "milliseconds", {}};
inline constexpr NumberKind kTimeoutNumber{1, kMaxWaitTimeout, "seconds", {}};
inline constexpr NumberKind kResendNumber{0, kMaxWaitTimeout, "seconds", "never"};

// `text` as a number of `kind`; nullopt when it is not one or out of range.
std::optional<unsigned> ReadNumber(std::string_view text, const NumberKind& kind);

// A UDP or TCP port: kPortNumber.
std::optional<std::uint16_t> ReadPort(std::string_view text);

// What `kind` takes, as a message says it: "a number from 1 to 65535",
// "a number of seconds from 0 (never) to 86400"; `noun` in place of "number"
// ("a port from 1 to 65535").
std::string NumberRange(const NumberKind& kind, std::string_view noun = "number");

// The message for `text`, which is not a number of `kind`:
// "<lead> <range>, not '<text>'", as "--count needs a number from 1 to 100,
// not '0'" or "port must be a number from 1 to 65535, not 'x'".
std::string NotANumber(std::string_view lead, const NumberKind& kind, std::string_view text);

}  // namespace wol
