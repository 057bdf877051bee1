// SPDX-License-Identifier: GPL-3.0-or-later
// What a control shows of a text whose "&" marks its key: the marks go, "&&" is one "&".
#pragma once

#include <QString>

inline QString WithoutKeyMarks(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}
