// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Catalog.h"

#include <QString>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// Finds the first preferred language that is built in or has a message file, and answers text
// lookups from that file. PreferredLanguages turns the locale variables into an ordered list,
// which Catalog::Open walks, trying the folders CandidateFolders derives from each entry. Open
// copies the texts into the catalog once, so lookups need no translator afterwards. A null catalog
// stands for the built-in texts, and CatText falls back to them for a single missing text too.
bool IsBuiltIn(const std::string& language, const std::string& builtInLanguage) {
    // "english" is the built-in language; the user's list names it "en", "en-GB", ...
    const std::string code = builtInLanguage == "english" ? "en" : builtInLanguage;
    // The separator is part of the comparison, so "en-GB" and "en_GB" match "en" while "enm" does
    // not.
    return language == code || language.rfind(code + "-", 0) == 0 ||
           language.rfind(code + "_", 0) == 0;
}

// The folders to try for one preferred language, most particular first:
// "pt-BR" tries "pt-BR", "pt_BR", then "pt"; "de_DE.UTF-8" tries "de_DE",
// then "de".
std::vector<std::string> CandidateFolders(const std::string& language) {
    std::string name = language.substr(0, language.find_first_of(".@"));
    std::vector<std::string> names;
    const auto add = [&names](const std::string& folder) {
        // Skips repeats, so "de" is tried once although it is added three times, and an empty
        // name, which would stand for the catalogs folder itself.
        if (!folder.empty() && std::find(names.begin(), names.end(), folder) == names.end()) {
            names.push_back(folder);
        }
    };
    add(name);
    std::replace(name.begin(), name.end(), '-', '_');
    add(name);
    add(name.substr(0, name.find('_')));
    return names;
}

}  // namespace

Catalog::Catalog(std::filesystem::path catalogsDir, std::string language, Trace trace)
    : catalogsDir_(std::move(catalogsDir)),
      language_(std::move(language)),
      trace_(std::move(trace)) {}

Catalog::~Catalog() {
    Record(trace_, "close catalog");
}

std::unique_ptr<Catalog> Catalog::Open(const std::filesystem::path& programDir,
                                       const std::string& name, const std::string& builtInLanguage,
                                       const std::vector<std::string>& preferredLanguages,
                                       Trace trace) {
    for (const std::string& language : preferredLanguages) {
        // Checked at the language's own turn: with "de" before "en", a German catalog still wins,
        // and without one the search ends here.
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
            // The folder that matched becomes the catalog's language: when "pt-BR" is served from
            // "pt", translatedFile looks in "pt" only.
            std::unique_ptr<Catalog> catalog(new Catalog(programDir / "catalogs", folder, trace));
            for (int id = 0; id < kIdCount; ++id) {
                const std::string key = "dorvale-" + std::to_string(id);
                const QString text = translator.translate(nullptr, key.c_str());
                // A text left unset here makes text() return null, which CatText turns into the
                // default.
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

// The pointer refers to storage in the catalog and must not be used after the catalog is gone.
const char* Catalog::text(int id) const {
    if (id < 0 || id >= kIdCount || !texts_[std::size_t(id)]) {
        return nullptr;
    }
    return texts_[std::size_t(id)]->c_str();
}

std::optional<std::filesystem::path> Catalog::translatedFile(const std::string& name) const {
    for (const std::string& folder : CandidateFolders(language_)) {
        std::error_code error;
        std::filesystem::path file = catalogsDir_ / folder / name;
        // With the error code, a path that cannot be examined counts as no file instead of
        // throwing.
        if (std::filesystem::is_regular_file(file, error)) {
            return file;
        }
    }
    return std::nullopt;
}

const char* CatText(const Catalog* catalog, TextId text) {
    if (catalog != nullptr) {
        if (const char* translated = catalog->text(text.id)) {
            return translated;
        }
    }
    return text.defaultText;
}

std::vector<std::string> PreferredLanguages(const LanguageEnvironment& environment) {
    std::string locale = environment.lcAll;
    if (locale.empty()) {
        locale = environment.lcMessages;
    }
    if (locale.empty()) {
        locale = environment.lang;
    }
    // The C locale keeps the program's own texts, whatever LANGUAGE says: gettext's rule, so
    // that LC_ALL=C gives every program's messages untranslated. C.UTF-8 is not that locale.
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        // An empty list makes Open return null.
        return {};
    }
    if (environment.language.empty()) {
        return {locale};
    }
    std::vector<std::string> languages;
    std::size_t from = 0;
    // The bound is inclusive so that the loop ends just past the last piece: "de:fr" has size 5,
    // gives "de" from 0 and "fr" from 3, then stops at 6.
    while (from <= environment.language.size()) {
        std::size_t to = environment.language.find(':', from);
        if (to == std::string::npos) {
            to = environment.language.size();
        }
        const std::string language = environment.language.substr(from, to - from);
        // As in gettext, the C locale in the list ends it: the built-in texts.
        if (language == "C" || language == "POSIX") {
            // Languages before it are kept: "de:C:fr" gives only "de".
            break;
        }
        if (!language.empty()) {
            languages.push_back(language);
        }
        from = to + 1;
    }
    return languages;
}

std::vector<std::string> SystemLanguages() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        // A std::string must not be built from null, so an unset variable becomes an empty one.
        return value != nullptr ? std::string(value) : std::string();
    };
    return PreferredLanguages({.language = variable("LANGUAGE"),
                               .lcAll = variable("LC_ALL"),
                               .lcMessages = variable("LC_MESSAGES"),
                               .lang = variable("LANG")});
}

}  // namespace platform
