// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/ProgramName.h"

// A text the user reads: its catalog id and its built-in English default. Each is defined
// once, in the table of texts (texts/TextTable.inc), so that every place that shows it passes
// the same default; platform::CatText looks it up in the user's catalog.
struct TextId {
    int id;
    const char* defaultText;
};

namespace texts {

// The ids a catalog is read for: dorvale-0 to dorvale-199.
inline constexpr int kIdCount = 200;

// Every text by name: texts::kWakeUp, texts::kCannotOpen, ...
#define DORVALE_TEXT(name, id, text, note) inline constexpr TextId name{id, text};
#include "texts/TextTable.inc"
#undef DORVALE_TEXT

// Every text, in the order of their ids.
inline constexpr TextId kAll[] = {
#define DORVALE_TEXT(name, id, text, note) name,
#include "texts/TextTable.inc"
#undef DORVALE_TEXT
};

// Each id once, each in a catalog's range: the table lists them rising.
constexpr bool IdsRiseWithinTheCatalog() {
    int last = -1;
    for (const TextId& text : kAll) {
        if (text.id <= last || text.id >= kIdCount) {
            return false;
        }
        last = text.id;
    }
    return true;
}
static_assert(IdsRiseWithinTheCatalog(),
              "the table of texts must list its ids rising, each below kIdCount");

}  // namespace texts
