// SPDX-License-Identifier: GPL-3.0-or-later
// Devices may use the texts, the store and its own headers.
#include "devices/EntryStore.h"
#include "devices/ListFile.h"
#include "texts/Texts.h"
