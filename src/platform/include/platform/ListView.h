// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Object.h"

class EntryLines;

namespace platform {

class ListModel;

// Fills the texts of one row's columns: an entry's, or the title row's when
// the entry is null. The texts must stay valid until the next call. An
// entry's first column, its name, is the entry's text or a leading part of
// it: typing in the list finds names by the stored texts on that ground.
using DisplayProcedure =
    std::function<void(std::array<std::string_view, 2>& columns, const std::string_view* entry)>;

struct ListViewAttributes {
    std::string objectName;
    DisplayProcedure display;
    bool dragSortable = true;
    bool showDropMarks = true;
};

// A scrolling two-column list of texts with a title row, single selection and
// re-ordering by dragging. The list keeps its own copy of every entry.
class ListView : public Object {
  public:
    static constexpr long kInsertTop = 0;
    static constexpr long kInsertBottom = -3;
    static constexpr long kRemoveActive = -1;
    static constexpr long kActiveOff = -1;

    static ListView* Create(const ListViewAttributes& attributes);

    // A copy of `text` becomes the entry at `position` (or the last one).
    void insert(std::string_view text, long position);
    void remove(long position);
    // The list's own text of an entry; empty for a position outside the list.
    std::string_view entry(long position) const;
    long entries() const;
    // Every entry of `lines` becomes an entry at the bottom, in their order;
    // into an empty list without copying any text.
    void append(EntryLines&& lines);
    // The bytes of whole lines (each entry followed by a line feed) from the
    // entry at `first` on, as far as the list holds them in one piece;
    // `count` receives how many entries they hold. For writing the list out.
    std::string_view lines(long first, std::size_t& count) const;
    // How many times entries were inserted, removed, moved or appended since the list was
    // made: while it stays the same, the list is as it was.
    std::uint64_t changes() const;

    long active() const;
    void setActive(long position);

    // A double-click on an entry, or Return on the selected one; the entry
    // is selected by then.
    void onDoubleClick(std::function<void()> notify);
    // Delete pressed on the selected entry.
    void onDeleteKey(std::function<void()> notify);

  private:
    ListView(QObject* view, ListModel* model);
    ListModel* model_;
};

}  // namespace platform
