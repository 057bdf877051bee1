// The translation template, compiled as a translation into English of its own and read
// through the program's catalog loader: it holds every text the program shows, by the same
// id and with the same default, ESC escapes included.
#include <gtest/gtest.h>

#include <string>

#include "platform/Catalog.h"
#include "shell/texts/CatText.h"

namespace {

TEST(CatalogTemplate, HoldsEveryTextWithTheProgramsDefault) {
    // The build compiled the template, unfinished texts kept, into catalogs/xx/.
    const auto catalog = platform::Catalog::Open(DORVALE_TEMPLATE_FOLDER, "dorvale.catalog",
                                                 "english", {"xx"}, nullptr);
    ASSERT_NE(catalog, nullptr);
    ASSERT_EQ(std::size(texts::kAll), std::size_t(platform::Catalog::kTextCount));
    for (const TextId& text : texts::kAll) {
        ASSERT_NE(catalog->text(text.id), nullptr) << "dorvale-" << text.id;
        EXPECT_EQ(std::string(catalog->text(text.id)), text.defaultText) << "dorvale-" << text.id;
    }
}

}  // namespace
