#pragma once

#include <cstddef>
#include <string_view>

#include "devices/BoundedText.h"

// The two columns a device entry ("name| mac") is shown in. Both views point into the display
// buffer (or at a static text) and are followed by a zero byte; they stay valid until the buffer
// is written again.
struct DisplayColumns {
    std::string_view name;
    std::string_view mac;
};

inline constexpr std::size_t kDisplayBufferCapacity = 256;

// The buffer rows are drawn through: one for the whole program, made once, so that drawing a row
// never allocates.
class DisplayBuffer : public BoundedText {
  public:
    DisplayBuffer() : BoundedText(kDisplayBufferCapacity) {}
};

// Splits `entry` at its first "| " into the name and MAC columns, working on a copy of the entry
// in `displayBuffer` (cut to the buffer's capacity). Without a separator in the copy the name
// column shows the whole copy and the MAC column a single blank.
void DisplayEntryColumns(BoundedText& displayBuffer, std::string_view entry,
                         DisplayColumns& columns);
