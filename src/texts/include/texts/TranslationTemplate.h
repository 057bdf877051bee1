// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace texts {

// The translation template, catalogs/dorvale.ts, as written from the table of texts: every
// text by its id "dorvale-<id>", with its note for translators, untranslated, in Qt
// Linguist's format.
std::string TranslationTemplate();

}  // namespace texts
