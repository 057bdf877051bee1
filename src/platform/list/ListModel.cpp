// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListModel.h"

#include <QFont>
#include <QMimeData>
#include <algorithm>

#include "TypedPrefix.h"

namespace platform {

namespace {

constexpr const char* kRowMimeType = "application/x-dorvale-list-row";

QVariant BoldFont(bool bold) {
    if (!bold) {
        return {};
    }
    QFont font;
    font.setBold(true);
    return font;
}

}  // namespace

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(store.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::FontRole)) {
        return {};
    }
    const ShownText& shown = rowText(index.row(), index.column());
    return role == Qt::DisplayRole ? QVariant(shown.text) : BoldFont(shown.bold);
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section > 1 ||
        (role != Qt::DisplayRole && role != Qt::FontRole)) {
        return {};
    }
    // The titles are asked for anew each time: they come from the catalog.
    std::array<std::string_view, 2> columns;
    display_(columns, nullptr);
    const ShownText shown = ShownTextOf(columns[std::size_t(section)]);
    return role == Qt::DisplayRole ? QVariant(shown.text) : BoldFont(shown.bold);
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ListModel::mimeTypes() const {
    return {QString::fromLatin1(kRowMimeType)};
}

QMimeData* ListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) {
        return nullptr;
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kRowMimeType), QByteArray::number(indexes.first().row()));
    return mime;
}

bool ListModel::dropMimeData(const QMimeData* mime, Qt::DropAction action, int row, int,
                             const QModelIndex& parent) {
    if (action != Qt::MoveAction || !mime->hasFormat(QString::fromLatin1(kRowMimeType))) {
        return false;
    }
    bool ok = false;
    const int from = mime->data(QString::fromLatin1(kRowMimeType)).toInt(&ok);
    if (!ok || from < 0 || from >= rowCount()) {
        return false;
    }
    // A drop on an entry lands before it; a drop below the last row, last.
    const int to = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
    moveRows({}, from, 1, {}, to);
    // The move is done; telling the view so would make it remove a row.
    return false;
}

bool ListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                         const QModelIndex& destinationParent, int destinationChild) {
    if (count != 1 || sourceRow < 0 || sourceRow >= rowCount() || destinationChild < 0 ||
        destinationChild > rowCount() || destinationChild == sourceRow ||
        destinationChild == sourceRow + 1) {
        return false;
    }
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow, destinationParent, destinationChild)) {
        return false;
    }
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    store.move(std::size_t(sourceRow), std::size_t(to));
    ++changes_;
    forgetRow();
    endMoveRows();
    return true;
}

void ListModel::insertAt(std::size_t position, std::string_view text) {
    beginInsertRows({}, int(position), int(position));
    store.insert(position, text);
    ++changes_;
    forgetRow();
    endInsertRows();
}

void ListModel::appendLines(EntryLines&& lines) {
    if (lines.size() == 0) {
        return;
    }
    // Into an empty list a reset is cheapest: no row has a state to keep.
    const bool reset = store.size() == 0;
    if (reset) {
        beginResetModel();
    } else {
        beginInsertRows({}, int(store.size()), int(store.size() + lines.size() - 1));
    }
    store.append(std::move(lines));
    ++changes_;
    forgetRow();
    if (reset) {
        endResetModel();
    } else {
        endInsertRows();
    }
}

void ListModel::removeAt(std::size_t position) {
    beginRemoveRows({}, int(position), int(position));
    store.remove(position);
    ++changes_;
    forgetRow();
    endRemoveRows();
}

// The stored texts are searched, not the rows' shown texts: a million rows
// would each be shown once for a letter that begins no name. Only an entry
// whose bytes may begin as typed is shown and compared.
int ListModel::findName(const QString& typed, int from) const {
    const std::size_t count = store.size();
    if (count == 0) {
        return -1;
    }
    const std::size_t start = std::min(std::size_t(std::max(from, 0)), count);
    const TypedPrefix prefix(typed);
    const auto begins = [this, &prefix, &typed](std::string_view entry) {
        return prefix.mayBegin(entry) &&
               shownColumns(entry)[0].text.startsWith(typed, Qt::CaseInsensitive);
    };
    std::size_t found = store.find(start, count, prefix.firstBytes(), begins);
    if (found == count) {
        found = store.find(0, start, prefix.firstBytes(), begins);
        if (found == start) {
            return -1;
        }
    }
    return int(found);
}

// The view asks for every column and role of a row in a row; the display
// procedure is called once per row drawn.
const ShownText& ListModel::rowText(int row, int column) const {
    if (row != cachedRow_) {
        cached_ = shownColumns(store.at(std::size_t(row)));
        cachedRow_ = row;
    }
    return cached_[std::size_t(column)];
}

std::array<ShownText, 2> ListModel::shownColumns(std::string_view entry) const {
    std::array<std::string_view, 2> columns;
    display_(columns, &entry);
    return {ShownTextOf(columns[0]), ShownTextOf(columns[1])};
}

}  // namespace platform
