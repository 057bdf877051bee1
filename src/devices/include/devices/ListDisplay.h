// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "devices/BoundedText.h"

namespace platform {
class Catalog;
}

inline constexpr std::size_t kDisplayBufferCapacity = 256;

// The buffer rows are split in: one for the whole program, made once, so that splitting a row
// allocates nothing.
class DisplayBuffer : public BoundedText {
  public:
    DisplayBuffer() : BoundedText(kDisplayBufferCapacity) {}
};

// The list's display procedure: the two column texts of an entry, or of the
// title row when there is no entry. The title texts are the catalog's own,
// looked up on every call; an entry is split in the one display buffer.
// Returns 1, as the list expects of it.
long ListDisplay(const platform::Catalog* catalog, DisplayBuffer& displayBuffer,
                 std::array<std::string_view, 2>& columns, const std::string_view* entry);
