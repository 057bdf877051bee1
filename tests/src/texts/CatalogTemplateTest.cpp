// SPDX-License-Identifier: GPL-3.0-or-later
// The translation template, compiled as a translation into English of its own and read
// through the program's catalog loader: it holds every text the program and its toolkit layer
// show, by the same id and with the same default, ESC escapes included, and nothing else. And
// it is, byte for byte, the template that the table of texts writes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Catalog.h"
#include "texts/Texts.h"
#include "texts/TranslationTemplate.h"

namespace {

std::string CommittedTemplate() {
    std::ifstream in(DORVALE_TEMPLATE_TS, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first line where the committed template and the written one part.
std::string FirstDifference(const std::string& committed, const std::string& written) {
    std::istringstream inFile(committed);
    std::istringstream inTable(written);
    std::string fileLine;
    std::string tableLine;
    for (int line = 1;; ++line) {
        const bool inFileEnds = !std::getline(inFile, fileLine);
        const bool inTableEnds = !std::getline(inTable, tableLine);
        if (inFileEnds && inTableEnds) {
            return "They differ in their last line break.";
        }
        if (inFileEnds != inTableEnds || fileLine != tableLine) {
            return "Line " + std::to_string(line) + " of the file:\n  " +
                   (inFileEnds ? "(none)" : fileLine) + "\nthe table writes:\n  " +
                   (inTableEnds ? "(none)" : tableLine);
        }
    }
}

std::set<int> TemplateIds() {
    const std::string ts = CommittedTemplate();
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
    std::set<int> known;
    for (const TextId& text : texts::kAll) {
        EXPECT_TRUE(known.insert(text.id).second) << "dorvale-" << text.id << " twice";
        EXPECT_LT(text.id, platform::Catalog::kIdCount);
        ASSERT_NE(catalog->text(text.id), nullptr) << "dorvale-" << text.id;
        EXPECT_EQ(std::string(catalog->text(text.id)), text.defaultText) << "dorvale-" << text.id;
    }
    // The program's own 28 texts, ids 0 to 27, are all there.
    for (int id = 0; id < 28; ++id) {
        EXPECT_EQ(known.count(id), 1u) << "dorvale-" << id;
    }
    // No text in the template that nothing shows.
    EXPECT_EQ(TemplateIds(), known);
}

TEST(CatalogTemplate, IsTheTemplateTheTableOfTextsWrites) {
    const std::string committed = CommittedTemplate();
    ASSERT_FALSE(committed.empty()) << DORVALE_TEMPLATE_TS;
    const std::string written = texts::TranslationTemplate();
    EXPECT_TRUE(committed == written)
        << "catalogs/dorvale.ts is not the template the table of texts "
           "(src/texts/include/texts/TextTable.inc) writes. "
        << FirstDifference(committed, written)
        << "\nWrite it anew with: cmake --build build --target catalog_template";
}

}  // namespace
