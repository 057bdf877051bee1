/*
 * Turns a list entry into the texts of the Edit window's fields. It locates the bar, then copies
 * the name and each MAC field through a bounded buffer into strings the result owns.
 */
#include "actions/EntrySplit.h"

#include <cstddef>

#include "devices/BoundedText.h"
#include "devices/TextFunctions.h"

namespace {

constexpr std::size_t kNameCapacity = 256;
constexpr std::size_t kFieldCapacity = 2;
// Character distances from the bar to each MAC field: "| 00:11:22:33:44:55".
constexpr std::size_t kFirstFieldOffset = 2;
constexpr std::size_t kFieldStride = 3;

}  // namespace

std::optional<EditFields> SplitEntryForEdit(std::string_view entry) {
    const std::ptrdiff_t bar = TextFind(entry, "|", 0);
    if (bar < 0) {
        return std::nullopt;
    }
    const auto barPosition = static_cast<std::size_t>(bar);
    EditFields fields;
    BoundedText name(kNameCapacity);
    name.copyPart(entry, 0, bar);
    fields.name = name.view();
    BoundedText field(kFieldCapacity);
    for (std::size_t i = 0; i < fields.mac.size(); ++i) {
        // In "pc| 00:11:22:33:44:55" the bar is at 2, so field 1 starts at 2 + 2 + 3 = 7 and reads
        // "11".
        field.copyPart(entry, barPosition + kFirstFieldOffset + i * kFieldStride, kFieldCapacity);
        fields.mac[i] = field.view();
    }
    return fields;
}
