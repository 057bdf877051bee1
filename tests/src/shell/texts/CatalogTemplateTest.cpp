// SPDX-License-Identifier: GPL-3.0-or-later
// The translation template, compiled as a translation into English of its own and read
// through the program's catalog loader: it holds every text the program and its toolkit layer
// show, by the same id and with the same default, ESC escapes included, and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/Catalog.h"
#include "platform/LayerTexts.h"
#include "platform/TrayTexts.h"
#include "shell/texts/CatText.h"
#include "shell/texts/ListFileTexts.h"
#include "shell/texts/QuitTexts.h"
#include "shell/texts/ScreenReaderTexts.h"

namespace {

std::vector<TextId> EveryText() {
    std::vector<TextId> all(std::begin(texts::kAll), std::end(texts::kAll));
    all.insert(all.end(), std::begin(platform::layer_texts::kAll),
               std::end(platform::layer_texts::kAll));
    all.insert(all.end(), std::begin(platform::tray_texts::kAll),
               std::end(platform::tray_texts::kAll));
    all.insert(all.end(), std::begin(quit_texts::kAll), std::end(quit_texts::kAll));
    all.insert(all.end(), std::begin(list_file_texts::kAll), std::end(list_file_texts::kAll));
    all.insert(all.end(), std::begin(screen_reader_texts::kAll),
               std::end(screen_reader_texts::kAll));
    return all;
}

std::set<int> TemplateIds() {
    std::ifstream in(DORVALE_TEMPLATE_TS);
    const std::string ts(std::istreambuf_iterator<char>(in), {});
    const std::regex id("<message id=\"dorvale-([0-9]+)\">");
    std::set<int> ids;
    for (auto it = std::sregex_iterator(ts.begin(), ts.end(), id); it != std::sregex_iterator();
         ++it) {
        ids.insert(std::stoi((*it)[1]));
    }
    return ids;
}

TEST(CatalogTemplate, HoldsEveryTextWithTheProgramsDefault) {
    // The build compiled the template, unfinished texts kept, into catalogs/xx/.
    const auto catalog = platform::Catalog::Open(DORVALE_TEMPLATE_FOLDER, "dorvale.catalog",
                                                 "english", {"xx"}, nullptr);
    ASSERT_NE(catalog, nullptr);
    ASSERT_EQ(std::size(texts::kAll), std::size_t(28));
    std::set<int> known;
    for (const TextId& text : EveryText()) {
        EXPECT_TRUE(known.insert(text.id).second) << "dorvale-" << text.id << " twice";
        EXPECT_LT(text.id, platform::Catalog::kIdCount);
        ASSERT_NE(catalog->text(text.id), nullptr) << "dorvale-" << text.id;
        EXPECT_EQ(std::string(catalog->text(text.id)), text.defaultText) << "dorvale-" << text.id;
    }
    // No text in the template that nothing shows.
    EXPECT_EQ(TemplateIds(), known);
}

}  // namespace
