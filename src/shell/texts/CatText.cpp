// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/texts/CatText.h"

#include "platform/Catalog.h"

// Passes its arguments unchanged to platform::GetCatalogStr, which does the lookup.
const char* CatText(const platform::Catalog* catalog, int id, const char* defaultText) {
    return platform::GetCatalogStr(catalog, id, defaultText);
}
