// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ListView.h"

#include <QAccessible>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ListAccessible.h"
#include "ListAnnouncer.h"
#include "ListModel.h"
#include "ListRowsView.h"

namespace platform {

namespace {

// Draws each column followed by a vertical bar, as the list's format asks.
class ColumnBarDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

}  // namespace

ListView::ListView(QObject* view, ListModel* model) : Object(view), model_(model) {}

ListView* ListView::Create(const ListViewAttributes& attributes) {
    // Screen readers read the rows of every list view as list items. The
    // toolkit forgets its factories when an application ends, and takes the
    // same one only once.
    QAccessible::installFactory(&ListAccessibleFactory);
    // A view that lays out no row: all rows are of one height, so a list of
    // a million entries costs nothing beyond the entries themselves.
    auto* view = new ListRowsView;
    view->setObjectName(QString::fromStdString(attributes.objectName));
    auto* model = new ListModel(attributes.display);
    model->setParent(view);
    view->setModel(model);
    view->findName = [model](const QString& typed, int from) {
        return model->findName(typed, from);
    };
    view->setItemDelegate(new ColumnBarDelegate(view));
    // The name takes what the whole MAC address leaves.
    view->applyFontMetrics();
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AnnounceListChanges(view);
    view->setTabKeyNavigation(false);  // Tab moves on to the buttons
    if (attributes.dragSortable) {
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDragDropMode(QAbstractItemView::InternalMove);
        view->setDefaultDropAction(Qt::MoveAction);
        view->setDragDropOverwriteMode(false);
        view->setDropIndicatorShown(attributes.showDropMarks);
    }
    return new ListView(view, model);
}

void ListView::insert(std::string_view text, long position) {
    const long count = entries();
    const long at =
        (position == kInsertBottom || position > count || position < 0) ? count : position;
    model_->insertAt(std::size_t(at), text);
    // The keyboard's place is the new entry, selected or not: a screen reader names it when
    // the list has the focus.
    auto* view = static_cast<QAbstractItemView*>(widget());
    if (!view->selectionModel()->hasSelection()) {
        view->selectionModel()->setCurrentIndex(model_->index(int(at), 0),
                                                QItemSelectionModel::NoUpdate);
    }
}

void ListView::remove(long position) {
    const long at = position == kRemoveActive ? active() : position;
    if (at >= 0 && at < entries()) {
        model_->removeAt(std::size_t(at));
    }
}

std::string_view ListView::entry(long position) const {
    if (position < 0 || position >= entries()) {
        return {};
    }
    return model_->store.at(std::size_t(position));
}

void ListView::append(EntryLines&& lines) {
    model_->appendLines(std::move(lines));
}

std::string_view ListView::lines(long first, std::size_t& count) const {
    if (first < 0 || first >= entries()) {
        count = 0;
        return {};
    }
    return model_->store.lines(std::size_t(first), count);
}

long ListView::entries() const {
    return long(model_->store.size());
}

std::uint64_t ListView::changes() const {
    return model_->changes();
}

long ListView::active() const {
    auto* view = static_cast<QAbstractItemView*>(widget());
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? kActiveOff : rows.first().row();
}

void ListView::setActive(long position) {
    auto* view = static_cast<QAbstractItemView*>(widget());
    if (position < 0 || position >= entries()) {
        // The keyboard's place stays where it is.
        view->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(int(position), 0);
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::onDoubleClick(std::function<void()> notify) {
    auto* view = static_cast<ListRowsView*>(widget());
    view->activate = notify;
    QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                     [notify = std::move(notify)](const QModelIndex& index) {
                         if (index.isValid()) {
                             notify();
                         }
                     });
}

void ListView::onDeleteKey(std::function<void()> notify) {
    static_cast<ListRowsView*>(widget())->remove = std::move(notify);
}

}  // namespace platform
