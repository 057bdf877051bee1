// SPDX-License-Identifier: GPL-3.0-or-later
// What a user does with the program's widgets, and what the tests read back
// from them, shared by the GUI tests.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "platform/ListView.h"

// Readable failures for the byte texts the tests compare.
namespace QTest {
template <>
inline char* toString(const std::string& text) {
    return toString(QByteArray::fromStdString(text));
}
template <>
inline char* toString(const std::vector<std::string>& texts) {
    QByteArrayList quoted;
    for (const std::string& text : texts) {
        quoted << QByteArray(std::unique_ptr<char[]>(toString(text)).get());
    }
    return qstrdup("{" + quoted.join(", ") + "}");
}
}  // namespace QTest

namespace steps {

inline QAbstractItemView* List() {
    return RunningProgram::find<QAbstractItemView>("DeviceListView");
}

inline QLineEdit* Field(const QString& name) {
    return RunningProgram::find<QLineEdit>(name.toLatin1().constData());
}

inline QAction* MenuAction(const char* name) {
    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    return bar != nullptr ? bar->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

inline void Click(const char* button) {
    QTest::mouseClick(RunningProgram::find<QPushButton>(button), Qt::LeftButton);
}

// Clicks an entry of the list as the user does, on the viewport.
inline void ClickEntry(int row) {
    QAbstractItemView* list = List();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Offscreen, a double-click only counts after a click on the same spot.
inline void DoubleClickEntry(int row) {
    QAbstractItemView* list = List();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Types a text key by key. QTest::keyClicks knows only ASCII keys; other
// characters come as an unnamed key with its text, as an input method sends.
inline void Type(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const QString character = text.mid(i, pair ? 2 : 1);
        if (pair) {
            ++i;
        }
        if (character[0].unicode() < 0x80) {
            QTest::keyClick(widget, character[0].toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
        }
    }
}

// The entries as the list keeps them, byte for byte.
inline std::vector<std::string> Entries(RunningProgram& running) {
    const platform::ListView& list = *running.program().objects.DeviceListView;
    std::vector<std::string> entries;
    for (long i = 0; i < list.entries(); ++i) {
        entries.emplace_back(list.entry(i));
    }
    return entries;
}

inline long Selected(RunningProgram& running) {
    return running.program().objects.DeviceListView->active();
}

// The list file for these entries: each followed by a line feed.
inline std::string Lines(const std::vector<std::string>& entries) {
    std::string bytes;
    for (const std::string& entry : entries) {
        bytes += entry + '\n';
    }
    return bytes;
}

inline std::vector<std::string> Strings(const QByteArrayList& list) {
    std::vector<std::string> strings;
    for (const QByteArray& bytes : list) {
        strings.push_back(bytes.toStdString());
    }
    return strings;
}

// The top-level windows on the screen, by object name.
inline QStringList VisibleWindows() {
    QStringList names;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible()) {
            names << top->objectName();
        }
    }
    names.sort();
    return names;
}

}  // namespace steps
