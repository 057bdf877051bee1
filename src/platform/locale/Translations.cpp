// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

#include "platform/Catalog.h"

namespace platform {

namespace {

// Answers Qt's request for the name of the Ctrl key, which it shows with
// every menu shortcut ("Ctrl+Q"), from the program's catalog.
class KeyNameTranslator : public QTranslator {
  public:
    explicit KeyNameTranslator(const Catalog* catalog) : catalog_(catalog) {}

    QString translate(const char* context, const char* source, const char*, int) const override {
        if (context == nullptr || source == nullptr || std::strcmp(context, "QShortcut") != 0) {
            return {};
        }
        const TextId& ctrl = texts::kKeyCtrl;
        if (std::strcmp(source, ctrl.defaultText) == 0) {
            if (const char* text = catalog_->text(ctrl.id)) {
                return QString::fromUtf8(text);
            }
        }
        return {};
    }
    bool isEmpty() const override { return false; }

  private:
    const Catalog* catalog_;
};

}  // namespace

ToolkitTranslations::ToolkitTranslations(const Catalog* catalog) {
    if (catalog == nullptr) {
        return;
    }
    auto qt = std::make_unique<QTranslator>();
    // "pt_BR" finds qtbase_pt_BR, "de" qtbase_de; a language Qt lacks, none.
    if (qt->load(QLocale(QString::fromStdString(catalog->language())), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        qt_ = std::move(qt);
    }
    // Installed last, asked first.
    keyNames_ = std::make_unique<KeyNameTranslator>(catalog);
    QCoreApplication::installTranslator(keyNames_.get());
}

ToolkitTranslations::~ToolkitTranslations() {
    if (keyNames_) {
        QCoreApplication::removeTranslator(keyNames_.get());
    }
    if (qt_) {
        QCoreApplication::removeTranslator(qt_.get());
    }
}

}  // namespace platform
