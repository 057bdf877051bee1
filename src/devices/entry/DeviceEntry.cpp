// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/DeviceEntry.h"

#include "devices/BoundedText.h"
#include "devices/TextFunctions.h"

namespace {

// Every text built from a device window's fields.
constexpr std::size_t kBuiltCapacity = 256;
constexpr std::size_t kMacTextLength = 17;

constexpr std::string_view kDisplaySeparator = "| ";
constexpr std::string_view kBlankColumn = " ";

// What the Edit window takes from an entry, counted from its first bar: "| 00:11:22:33:44:55".
constexpr std::size_t kNameCapacity = 256;
constexpr std::size_t kFirstPartOffset = 2;
constexpr std::size_t kPartStride = 3;

// What the wake command is given.
constexpr std::size_t kWakeCopyCapacity = 256;
constexpr std::size_t kWakeArgumentLength = 246;
constexpr std::size_t kWakeOffset = 2;  // past the bar and the blank after it
constexpr std::string_view kWakeBlanks = " \t";

// The first "|" of an entry, the one every reader but the display splits at.
std::optional<std::size_t> FirstBar(std::string_view entry) {
    const std::ptrdiff_t bar = TextFind(entry, "|", 0);
    if (bar < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(bar);
}

}  // namespace

std::string JoinMacParts(const MacParts& p) {
    BoundedText mac(kBuiltCapacity);
    mac.format("%s:%s:%s:%s:%s:%s", p[0], p[1], p[2], p[3], p[4], p[5]);
    return std::string(mac.view());
}

std::string BuildDeviceEntry(std::string_view name, const MacParts& p) {
    BoundedText entry(kBuiltCapacity);
    entry.format("%s| %s:%s:%s:%s:%s:%s", name, p[0], p[1], p[2], p[3], p[4], p[5]);
    return std::string(entry.view());
}

bool DeviceTextsAccepted(std::string_view name, std::string_view macText) {
    return TextLength(name) >= 1 && TextLength(macText) >= kMacTextLength;
}

bool MacPartComplete(std::string_view part) {
    return TextLength(part) == kMacPartLength;
}

void DisplayEntryColumns(BoundedText& displayBuffer, std::string_view entry,
                         DisplayColumns& columns) {
    displayBuffer.copy(entry);
    const std::string_view copied = displayBuffer.view();
    const std::ptrdiff_t separator = TextFind(copied, kDisplaySeparator, 0);
    if (separator < 0) {
        columns.name = copied;
        columns.mac = kBlankColumn;
        return;
    }
    displayBuffer.truncate(static_cast<std::size_t>(separator));
    // Truncating overwrote only the bar with the zero byte; what followed the separator is still
    // in the buffer, up to the copy's own terminating zero.
    const std::size_t macStart = displayBuffer.size() + kDisplaySeparator.size();
    columns.name = displayBuffer.view();
    columns.mac = copied.substr(macStart);
}

std::optional<EditFields> SplitEntryForEdit(std::string_view entry) {
    const std::optional<std::size_t> bar = FirstBar(entry);
    if (!bar) {
        return std::nullopt;
    }
    EditFields fields;
    BoundedText name(kNameCapacity);
    name.copyPart(entry, 0, static_cast<std::ptrdiff_t>(*bar));
    fields.name = name.view();
    BoundedText part(kMacPartLength);
    for (std::size_t i = 0; i < fields.mac.size(); ++i) {
        part.copyPart(entry, *bar + kFirstPartOffset + i * kPartStride, kMacPartLength);
        fields.mac[i] = part.view();
    }
    return fields;
}

std::optional<std::string> WakeArgumentFor(std::string_view entry) {
    const std::optional<std::size_t> bar = FirstBar(entry);
    if (!bar) {
        return std::nullopt;
    }
    BoundedText mac(kWakeCopyCapacity);
    // The bar is one byte, and no byte of another character is a bar, so its byte position
    // tells what follows it.
    const std::size_t barByte = entry.find('|');
    if (barByte + 1 >= entry.size() || entry[barByte + 1] == ' ') {
        mac.copyPart(entry, *bar + kWakeOffset);
    } else {
        // A line typed without the blank: the MAC text starts right after the bar, so that
        // its first character is not lost.
        std::string_view rest = entry.substr(barByte + 1);
        const std::size_t first = rest.find_first_not_of(kWakeBlanks);
        rest = first == std::string_view::npos ? std::string_view() : rest.substr(first);
        rest = rest.substr(0, rest.find_last_not_of(kWakeBlanks) + 1);
        mac.copy(rest);
    }
    mac.truncate(kWakeArgumentLength);
    if (mac.view().starts_with('-')) {
        return std::nullopt;
    }
    return std::string(mac.view());
}
