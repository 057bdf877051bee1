// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a list view: the entries in their store, each shown as two
// columns through the list's display procedure.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devices/EntryStore.h"
#include "platform/ListView.h"
#include "toolkit/TextEscapes.h"

namespace platform {

// The model owns the entry texts and asks the display procedure for the
// columns of each row as the view draws it.
class ListModel : public QAbstractTableModel {
  public:
    explicit ListModel(DisplayProcedure display) : display_(std::move(display)) {}

    EntryStore store;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* mime, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    // The first row from `from` on, then from the top, whose name is shown beginning with
    // `typed` in any case, as Qt's keyboard search compares; -1 when there is none.
    int findName(const QString& typed, int from) const;

    void insertAt(std::size_t position, std::string_view text);
    void appendLines(EntryLines&& lines);
    void removeAt(std::size_t position);
    // How many times rows were inserted, removed or moved since the model was made.
    std::uint64_t changes() const { return changes_; }

  private:
    const ShownText& rowText(int row, int column) const;
    std::array<ShownText, 2> shownColumns(std::string_view entry) const;
    void forgetRow() { cachedRow_ = -1; }

    DisplayProcedure display_;
    std::uint64_t changes_ = 0;
    mutable int cachedRow_ = -1;
    mutable std::array<ShownText, 2> cached_;
};

}  // namespace platform
