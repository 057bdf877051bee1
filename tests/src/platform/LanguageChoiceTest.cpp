// SPDX-License-Identifier: GPL-3.0-or-later
// Which catalog the environment chooses, by gettext's rules: LC_ALL, LC_MESSAGES and LANG, the
// first one set, name the locale; in the C locale the texts are the built-in ones; otherwise
// LANGUAGE, when set, is the list of languages tried in turn, and the locale is not tried after
// it. Against a program folder with the shipped German catalog and a test catalog "xx".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "TemporaryFolder.h"
#include "platform/Catalog.h"

namespace {

namespace fs = std::filesystem;

struct Choice {
    const char* label;
    platform::LanguageEnvironment environment;
    const char* catalog;  // the language folder of the catalog chosen; "": the built-in texts
};

void PrintTo(const Choice& choice, std::ostream* out) {
    *out << choice.label;
}

class LanguageChoice : public ::testing::TestWithParam<Choice> {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder;
        for (const auto& [language, file] :
             {std::pair{"de", GERMAN_CATALOG}, std::pair{"xx", TEST_CATALOG}}) {
            fs::create_directories(folder_->path() / "catalogs" / language);
            fs::copy_file(file, folder_->path() / "catalogs" / language / "dorvale.catalog");
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::string Chosen(const std::vector<std::string>& languages) {
        const auto catalog = platform::Catalog::Open(folder_->path(), "dorvale.catalog", "english",
                                                     languages, nullptr);
        if (catalog == nullptr) {
            return {};
        }
        EXPECT_NE(catalog->text(3), nullptr);  // "Wake up", translated
        return catalog->language();
    }

    static TemporaryFolder* folder_;
};

TemporaryFolder* LanguageChoice::folder_ = nullptr;

TEST_P(LanguageChoice, FollowsGettextsRules) {
    EXPECT_EQ(Chosen(platform::PreferredLanguages(GetParam().environment)), GetParam().catalog);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageChoice,
    ::testing::Values(
        Choice{"Lang", {.lang = "de_DE.UTF-8"}, "de"},
        Choice{"LangOfARegion", {.lang = "de_AT.UTF-8"}, "de"},
        Choice{"LcMessagesOverLang", {.lcMessages = "de_CH.UTF-8", .lang = "en_GB.UTF-8"}, "de"},
        Choice{"LcAllOverTheRest",
               {.lcAll = "fr_FR.UTF-8", .lcMessages = "de_DE.UTF-8", .lang = "de_DE.UTF-8"},
               ""},
        Choice{"EmptyLcAllIsUnset", {.lcMessages = "de_DE.UTF-8"}, "de"},
        Choice{"LanguageOverTheLocale", {.language = "xx", .lcAll = "de_DE.UTF-8"}, "xx"},
        // The locale is not tried after LANGUAGE: gettext shows the built-in texts here too.
        Choice{"LanguageWithoutACatalog", {.language = "fr", .lcAll = "de_DE.UTF-8"}, ""},
        Choice{"LanguageFallsThrough", {.language = "fr:de_CH:xx", .lang = "en_US.UTF-8"}, "de"},
        Choice{"LanguageEmptyEntries", {.language = "::xx:", .lang = "en_US.UTF-8"}, "xx"},
        Choice{"LanguageWithModifiers", {.language = "xx_YY.UTF-8@euro", .lang = "de_DE"}, "xx"},
        Choice{"EnglishEndsTheList", {.language = "en_GB:de", .lang = "de_DE.UTF-8"}, ""},
        Choice{"CInTheListEndsIt", {.language = "C:de", .lang = "de_DE.UTF-8"}, ""},
        Choice{"CLocaleIgnoresLanguage", {.language = "de", .lcAll = "C"}, ""},
        Choice{"PosixLocaleIgnoresLanguage", {.language = "de", .lcAll = "POSIX"}, ""},
        Choice{"CMessagesIgnoreLanguage",
               {.language = "de", .lcMessages = "C", .lang = "de_DE.UTF-8"},
               ""},
        Choice{"NoLocaleIsTheCLocale", {.language = "de"}, ""},
        Choice{"CUtf8HonoursLanguage", {.language = "de", .lcAll = "C.UTF-8"}, "de"},
        Choice{"CUtf8Alone", {.lang = "C.UTF-8"}, ""}, Choice{"Nothing", {}, ""}),
    [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.label); });

// The process's own environment is read the same way.
TEST(SystemLanguages, ReadsTheProcessEnvironment) {
    ::setenv("LANGUAGE", "fr:xx", 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::setenv("LC_MESSAGES", "C", 1);
    ::unsetenv("LANG");
    EXPECT_EQ(platform::SystemLanguages(), (std::vector<std::string>{"fr", "xx"}));
    ::setenv("LC_ALL", "", 1);
    EXPECT_EQ(platform::SystemLanguages(), std::vector<std::string>{});
}

}  // namespace
