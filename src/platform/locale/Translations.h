// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QTranslator;

namespace platform {

class Catalog;

// Qt's own texts (message box buttons, the font and style dialogs, key
// names) in the language of the program's catalog, from Qt's translations;
// the Ctrl key's name in the menu shortcuts from the catalog itself where it
// has it. Installed while it lives; nothing without a catalog.
class ToolkitTranslations {
  public:
    explicit ToolkitTranslations(const Catalog* catalog);
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

  private:
    std::unique_ptr<QTranslator> qt_;
    std::unique_ptr<QTranslator> keyNames_;
};

}  // namespace platform
