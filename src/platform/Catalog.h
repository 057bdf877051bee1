#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Trace.h"

namespace platform {

// A message catalog: the texts of one language by id. Opened once, it keeps
// every text it holds until it is closed, so the texts it hands out stay
// valid for as long as it is open.
class Catalog {
  public:
    static constexpr int kTextCount = 28;

    // Looks for `catalogs/<language>/<name>` in the program folder, for each of
    // the user's preferred languages in turn. The built-in language stops the
    // search. Null when no catalog is to be used or none can be read.
    static std::unique_ptr<Catalog> Open(const std::filesystem::path& programDir,
                                         const std::string& name,
                                         const std::string& builtInLanguage,
                                         const std::vector<std::string>& preferredLanguages,
                                         Trace trace);
    ~Catalog();

    // The catalog's text for an id, or null when it has none.
    const char* text(int id) const;
    const std::string& language() const { return language_; }

  private:
    Catalog(std::string language, Trace trace);

    std::string language_;
    std::array<std::optional<std::string>, kTextCount> texts_;
    Trace trace_;
};

// The catalog's text for `id`, or `defaultText` itself when the catalog is
// null or lacks the id.
const char* GetCatalogStr(const Catalog* catalog, int id, const char* defaultText);

// The user's preferred languages, most preferred first.
std::vector<std::string> SystemLanguages();

}  // namespace platform
