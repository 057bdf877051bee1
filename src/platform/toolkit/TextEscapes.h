// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string_view>

namespace platform {

// A text as the toolkit shows it: escape sequences (ESC and one character)
// are taken out, and ESC b turns the text bold.
struct ShownText {
    QString text;
    bool bold = false;
};

// Converts a byte text to what a widget shows: UTF-8, with any byte that is
// not valid UTF-8 shown as U+FFFD.
ShownText ShownTextOf(std::string_view bytes);

// A button label: "_" before a letter marks its key (Qt's "&"), and a
// literal "&" is doubled so that it is shown as it is.
QString ButtonLabel(std::string_view bytes);

// A tooltip that shows `text` as the characters it is: Qt reads a tooltip
// that looks like HTML as rich text, so such a one is put into HTML that
// shows it unchanged, on lines as it breaks them.
QString PlainToolTip(const QString& text);

// A window title that shows `title` as the characters it is: Qt takes "[*]"
// in a title for the mark of an unsaved change, and shows a doubled one as
// one.
QString PlainTitle(QString title);

}  // namespace platform
