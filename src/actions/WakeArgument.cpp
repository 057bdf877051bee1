/*
 * Cuts the wake command's argument out of a list entry, or reports that nothing should run.
 */
#include "actions/WakeArgument.h"

#include <cstddef>

#include "devices/BoundedText.h"
#include "devices/TextFunctions.h"

namespace {

constexpr std::size_t kCopyCapacity = 256;
constexpr std::size_t kArgumentLength = 246;
constexpr std::size_t kMacOffset = 2;  // past the bar and the blank after it

}  // namespace

std::optional<std::string> WakeArgumentFor(std::string_view entry) {
    const std::ptrdiff_t bar = TextFind(entry, "|", 0);
    if (bar < 0) {
        return std::nullopt;
    }
    BoundedText mac(kCopyCapacity);
    mac.copyPart(entry, static_cast<std::size_t>(bar) + kMacOffset);
    mac.truncate(kArgumentLength);
    // The test looks at the text as it will be returned; an empty text passes it and comes back as
    // an empty string, not nullopt.
    if (mac.view().starts_with('-')) {
        return std::nullopt;
    }
    return std::string(mac.view());
}
