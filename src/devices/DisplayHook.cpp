#include "devices/DisplayHook.h"

#include "devices/TextFunctions.h"

namespace {

constexpr std::string_view kSeparator = "| ";
constexpr std::string_view kBlankColumn = " ";

}  // namespace

void DisplayEntryColumns(BoundedText& displayBuffer, std::string_view entry,
                         DisplayColumns& columns) {
    displayBuffer.copy(entry);
    const std::string_view copied = displayBuffer.view();
    const std::ptrdiff_t separator = TextFind(copied, kSeparator, 0);
    if (separator < 0) {
        columns.name = copied;
        columns.mac = kBlankColumn;
        return;
    }
    displayBuffer.truncate(static_cast<std::size_t>(separator));
    // Truncating overwrote only the bar with the zero byte; what followed the separator is still
    // in the buffer, up to the copy's own terminating zero.
    const std::size_t macStart = displayBuffer.size() + kSeparator.size();
    columns.name = displayBuffer.view();
    columns.mac = copied.substr(macStart);
}
