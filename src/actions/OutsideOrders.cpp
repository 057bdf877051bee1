// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/OutsideOrders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceEntry.h"
#include "devices/ListDisplay.h"
#include "platform/ListView.h"
#include "platform/StringField.h"
#include "ui/MacPaste.h"

namespace {

// The name and MAC columns of an entry as the list shows them.
platform::ShownDevice Shown(DisplayBuffer& buffer, std::string_view entry) {
    DisplayColumns columns;
    DisplayEntryColumns(buffer, entry, columns);
    return {std::string(columns.name), std::string(columns.mac)};
}

// An order for the entry at `position`: the wake runs later, on a copy of the entry, so that
// it wakes the device that was found whatever happens to the list meanwhile.
platform::WakeOrder WakeOrderFor(const Objects& o, Waking& waking, long position) {
    if (position < 0 || position >= o.DeviceListView->entries()) {
        return {};
    }
    if (waking.busy()) {
        return {.answer = platform::WakeAnswer::Busy};
    }
    return {.answer = platform::WakeAnswer::Started,
            .run = [&waking, entry = std::string(o.DeviceListView->entry(position))] {
                waking.wake(entry);
            }};
}

// A MAC text as the Add window would spread it, its parts joined in lower case.
std::optional<std::string> FoldedMac(std::string_view text) {
    const std::optional<MacParts> parts = PastedMacParts(text);
    if (!parts) {
        return std::nullopt;
    }
    std::string joined = JoinMacParts(*parts);
    std::transform(joined.begin(), joined.end(), joined.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return joined;
}

long FindDevice(const Objects& o, const std::string& nameOrMac) {
    DisplayBuffer buffer;
    const long count = o.DeviceListView->entries();
    for (long i = 0; i < count; ++i) {
        if (Shown(buffer, o.DeviceListView->entry(i)).name == nameOrMac) {
            return i;
        }
    }
    // By MAC address: as shown, or in any form the Add window takes, in any letter case.
    const std::optional<std::string> wanted = FoldedMac(nameOrMac);
    const auto same = [&](const std::string& shown) {
        return shown == nameOrMac || (wanted && FoldedMac(shown) == wanted);
    };
    for (long i = 0; i < count; ++i) {
        if (same(Shown(buffer, o.DeviceListView->entry(i)).mac)) {
            return i;
        }
    }
    return -1;
}

// The six parts a MAC text gives the Add window: spread as a paste spreads it, else split at
// its colons, six parts as typed.
std::optional<MacParts> MacPartsOf(const std::string& mac) {
    if (std::optional<MacParts> pasted = PastedMacParts(mac)) {
        return pasted;
    }
    MacParts parts;
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t end = i + 1 < parts.size() ? mac.find(':', at) : mac.size();
        if (end == std::string::npos) {
            return std::nullopt;
        }
        parts[i] = mac.substr(at, end - at);
        at = end + 1;
    }
    return parts;
}

platform::AddAnswer AddDevice(const Objects& o, const std::string& name, const std::string& mac) {
    // The rules of the Add window's fields.
    platform::StringFieldAttributes nameField;
    nameField.maxLength = kNameFieldLength;
    nameField.reject = std::string(kEntrySeparators);
    platform::StringFieldAttributes macField = nameField;
    macField.maxLength = kMacPartLength;
    if (name.empty() || !platform::FieldHolds(nameField, name)) {
        return platform::AddAnswer::NameRefused;
    }
    const std::optional<MacParts> parts = MacPartsOf(mac);
    if (!parts || !std::all_of(parts->begin(), parts->end(), [&](const std::string& part) {
            return MacPartComplete(part) && platform::FieldHolds(macField, part);
        })) {
        return platform::AddAnswer::MacRefused;
    }
    if (!DeviceTextsAccepted(name, JoinMacParts(*parts))) {
        return platform::AddAnswer::MacRefused;
    }
    // At the bottom, as the Add window adds; the selection stays where the user left it.
    o.DeviceListView->insert(BuildDeviceEntry(name, *parts), platform::ListView::kInsertBottom);
    return platform::AddAnswer::Added;
}

}  // namespace

platform::DeviceOrders OutsideOrders(const Objects& o, Waking& waking) {
    return {.devices =
                [&o](std::size_t most) {
                    DisplayBuffer buffer;
                    std::vector<platform::ShownDevice> devices;
                    const long count = o.DeviceListView->entries();
                    for (long i = 0; i < count && devices.size() < most; ++i) {
                        devices.push_back(Shown(buffer, o.DeviceListView->entry(i)));
                    }
                    return devices;
                },
            .wakeNamed =
                [&o, &waking](const std::string& nameOrMac) {
                    return WakeOrderFor(o, waking, FindDevice(o, nameOrMac));
                },
            .wakeAt = [&o, &waking](
                          std::size_t position) { return WakeOrderFor(o, waking, long(position)); },
            .add = [&o](const std::string& name,
                        const std::string& mac) { return AddDevice(o, name, mac); },
            .busy = [&waking] { return waking.busy(); }};
}
