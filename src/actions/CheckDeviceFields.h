// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "devices/DeviceEntry.h"
#include "ui/Objects.h"

// What was read from a device window's seven fields, and the MAC text
// built from the six parts.
struct DeviceFieldTexts {
    std::string name;
    MacParts parts;
    std::string macText;
};

DeviceFieldTexts ReadDeviceFields(const DeviceWindowObjects& dialog);

// Accepts a non-empty name with a MAC text of at least 17 characters, that
// is six parts of two characters. Otherwise every bad field is given the
// focus in turn, so that it ends in the last bad one; nothing else is shown.
bool CheckDeviceFields(const DeviceWindowObjects& dialog, const DeviceFieldTexts& texts);
