// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/ListDisplay.h"

#include "devices/DeviceEntry.h"
#include "platform/Catalog.h"
#include "texts/Texts.h"

long ListDisplay(const platform::Catalog* catalog, DisplayBuffer& displayBuffer,
                 std::array<std::string_view, 2>& columns, const std::string_view* entry) {
    // A null entry asks for the column headings, which leaves the display buffer untouched.
    if (entry == nullptr) {
        columns[0] = CatText(catalog, texts::kName);
        columns[1] = CatText(catalog, texts::kMacAddress);
        return 1;
    }
    DisplayColumns split;
    // The views put into `columns` can point into displayBuffer, so they hold only until the next
    // entry is copied there.
    DisplayEntryColumns(displayBuffer, *entry, split);
    columns[0] = split.name;
    columns[1] = split.mac;
    return 1;
}
