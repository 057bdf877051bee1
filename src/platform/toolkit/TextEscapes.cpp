// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextEscapes.h"

#include <QTextDocument>

namespace platform {

namespace {
constexpr char kEscape = '\033';
}

ShownText ShownTextOf(std::string_view bytes) {
    // Without an ESC, no second copy of the bytes is built before the conversion.
    if (bytes.find(kEscape) == std::string_view::npos) {
        return {QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), false};
    }
    std::string plain;
    plain.reserve(bytes.size());
    bool bold = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != kEscape) {
            plain.push_back(bytes[i]);
            continue;
        }
        if (i + 1 < bytes.size()) {
            // The flag is for the whole text: one ESC b anywhere makes all of it bold, and no
            // later escape turns it off. "a", ESC, "b", "c" gives "ac" in bold. An ESC as the last
            // byte has no partner and is dropped alone.
            bold = bold || bytes[i + 1] == 'b';
            ++i;
        }
    }
    return {QString::fromStdString(plain), bold};
}

QString ButtonLabel(std::string_view bytes) {
    const QString shown = ShownTextOf(bytes).text;
    QString label;
    label.reserve(shown.size() + 1);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (c == u'&') {
            label += u"&&";
        } else if (c == u'_' && i + 1 < shown.size()) {
            label += u'&';
        } else {
            label += c;
        }
    }
    return label;
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

QString PlainTitle(QString title) {
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

}  // namespace platform
