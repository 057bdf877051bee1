// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Trace.h"
#include "texts/Texts.h"

namespace platform {

// A message catalog: the texts of one language by id. Opened once, it keeps
// every text it holds until it is closed, so the texts it hands out stay
// valid for as long as it is open.
class Catalog {
  public:
    // The ids a catalog is read for: dorvale-0 to dorvale-199, as the table of
    // texts (texts/TextTable.inc) allocates them.
    static constexpr int kIdCount = texts::kIdCount;

    // Looks for `catalogs/<language>/<name>` in the program folder, for each of
    // the user's preferred languages in turn; a regional language ("de-AT",
    // "de_DE.UTF-8") that has no catalog of its own finds its base
    // language's ("de"). The built-in language stops the search. Null when no
    // catalog is to be used or none can be read.
    static std::unique_ptr<Catalog> Open(const std::filesystem::path& programDir,
                                         const std::string& name,
                                         const std::string& builtInLanguage,
                                         const std::vector<std::string>& preferredLanguages,
                                         Trace trace);
    ~Catalog();

    // The catalog's text for an id, or null when it has none.
    const char* text(int id) const;
    // The language folder the catalog came from: "de", "pt_BR".
    const std::string& language() const { return language_; }
    // A file of the catalog's language beside it, such as the translated help file:
    // `catalogs/<language>/<name>`, else that of its base language ("de" for
    // "de_AT"); null when neither folder holds one.
    std::optional<std::filesystem::path> translatedFile(const std::string& name) const;

  private:
    Catalog(std::filesystem::path catalogsDir, std::string language, Trace trace);

    std::filesystem::path catalogsDir_;
    std::string language_;
    std::array<std::optional<std::string>, kIdCount> texts_;
    Trace trace_;
};

// The catalog's text for the text's id, or its built-in default when the
// catalog is null or lacks the id: the one lookup of a text, for every layer.
// Read-only, valid until the catalog is closed; looked up anew on every call.
const char* CatText(const Catalog* catalog, TextId text);

// The variables of the environment that choose the language of messages; empty: not set.
struct LanguageEnvironment {
    std::string language = {};    // LANGUAGE: languages separated by ":", the most preferred first
    std::string lcAll = {};       // LC_ALL
    std::string lcMessages = {};  // LC_MESSAGES
    std::string lang = {};        // LANG
};

// The user's preferred languages, most preferred first, by gettext's rules: the locale of
// messages is the first of LC_ALL, LC_MESSAGES and LANG that is set; in the C or POSIX locale
// (also when none is set) there are none, so the texts are the built-in ones; otherwise
// LANGUAGE, when set, lists them, and else the locale names the one.
std::vector<std::string> PreferredLanguages(const LanguageEnvironment& environment);

// The user's preferred languages from this process's environment.
std::vector<std::string> SystemLanguages();

}  // namespace platform
