/*
 * Finds the first usable translation file for the user's languages and copies its texts into a
 * fixed table indexed by id. Open walks the languages in order, and null from it means that the
 * caller's default texts are used. GetCatalogStr does that fallback for each id, so an absent or
 * partly filled catalog needs no special handling.
 */
#include "platform/Catalog.h"

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <utility>

namespace platform {

namespace {

bool IsBuiltIn(const std::string& language, const std::string& builtInLanguage) {
    // "english" is the built-in language; the user's list names it "en", "en-GB", ...
    const std::string code = builtInLanguage == "english" ? "en" : builtInLanguage;
    // rfind with start 0 is a prefix test. With "english" the code is "en", so "en", "en-GB" and
    // "en_US" match, while "eng" does not.
    return language == code || language.rfind(code + "-", 0) == 0 ||
           language.rfind(code + "_", 0) == 0;
}

std::vector<std::string> CandidateFolders(const std::string& language) {
    std::vector<std::string> names{language};
    std::string underscored = language;
    for (char& c : underscored) {
        if (c == '-') {
            c = '_';
        }
    }
    // "pt-BR" gives "pt-BR" and then "pt_BR"; "de" gives one name, so its folder is not tried
    // twice.
    if (underscored != language) {
        names.push_back(underscored);
    }
    return names;
}

}  // namespace

Catalog::Catalog(std::string language, Trace trace)
    : language_(std::move(language)), trace_(std::move(trace)) {}

Catalog::~Catalog() {
    Record(trace_, "close catalog");
}

std::unique_ptr<Catalog> Catalog::Open(const std::filesystem::path& programDir,
                                       const std::string& name, const std::string& builtInLanguage,
                                       const std::vector<std::string>& preferredLanguages,
                                       Trace trace) {
    for (const std::string& language : preferredLanguages) {
        // This comes before the folders are tried: with "fr", "en", "de" and no catalog for "fr",
        // the search ends at "en" and never reaches "de".
        if (IsBuiltIn(language, builtInLanguage)) {
            return nullptr;
        }
        for (const std::string& folder : CandidateFolders(language)) {
            const std::filesystem::path dir = programDir / "catalogs" / folder;
            QTranslator translator;
            // No suffix, prefix or language variants: exactly this one file.
            if (!translator.load(QString::fromStdString(name), QString::fromStdString(dir.string()),
                                 QString(), QString())) {
                continue;
            }
            std::unique_ptr<Catalog> catalog(new Catalog(folder, trace));
            for (int id = 0; id < kTextCount; ++id) {
                const std::string key = "dorvale-" + std::to_string(id);
                const QString text = translator.translate(nullptr, key.c_str());
                // An id without a text stays unset, which text() reports as null. The stored
                // strings are copies, since the translator goes away with this loop pass.
                if (!text.isNull() && !text.isEmpty()) {
                    catalog->texts_[std::size_t(id)] = text.toStdString();
                }
            }
            Record(trace, "open catalog");
            return catalog;
        }
    }
    return nullptr;
}

const char* Catalog::text(int id) const {
    // The range test must come first, as it guards the array index.
    if (id < 0 || id >= kTextCount || !texts_[std::size_t(id)]) {
        return nullptr;
    }
    return texts_[std::size_t(id)]->c_str();
}

const char* GetCatalogStr(const Catalog* catalog, int id, const char* defaultText) {
    if (catalog != nullptr) {
        if (const char* text = catalog->text(id)) {
            return text;
        }
    }
    return defaultText;
}

std::vector<std::string> SystemLanguages() {
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) {
        languages.push_back(language.toStdString());
    }
    return languages;
}

}  // namespace platform
