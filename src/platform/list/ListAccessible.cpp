// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListAccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include "ListRowsView.h"
#include "toolkit/AccessibleSelection.h"

namespace platform {

namespace {

// One row, by its number: created when a screen reader first asks for it,
// it reads whatever entry stands in its place.
class AccessibleRow : public QAccessibleInterface {
  public:
    AccessibleRow(ListRowsView* view, int row) : view_(view), row_(row) {}

    // The number is fixed when the row is made; it does not follow an entry that moves in the
    // list.
    int row() const { return row_; }
    bool isRowOf(const ListRowsView* view) const { return view_ == view; }

    // A row object can outlast its place in the list: with 5 entries the valid rows are 0 to 4, so
    // after one is removed row 4 turns invalid, and it turns valid again when the list grows back.
    // The methods that read the model check this first.
    bool isValid() const override {
        return view_ != nullptr && view_->model() != nullptr && row_ < view_->model()->rowCount();
    }
    // A row has no QObject behind it, so it is registered by hand in AccessibleList::child(), and
    // its events are sent through the view with a child number.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return view_ != nullptr ? view_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // Only the name is answered, as the texts of columns 0 and 1 joined by a comma: "Printer" and
    // "ready" are read as "Printer, ready".
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid()) {
            return {};
        }
        const QAbstractItemModel* model = view_->model();
        return model->index(row_, 0).data().toString() + QStringLiteral(", ") +
               model->index(row_, 1).data().toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QAbstractItemModel* model = view_->model();
        const QRect row = view_->visualRect(model->index(row_, 0))
                              .united(view_->visualRect(model->index(row_, 1)));
        // visualRect() counts from the viewport's corner, while a screen reader expects screen
        // coordinates.
        return {view_->viewport()->mapToGlobal(row.topLeft()), row.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            return state;
        }
        const QModelIndex index = view_->model()->index(row_, 0);
        state.selectable = true;
        state.focusable = true;
        state.selected = view_->selectionModel()->isRowSelected(row_);
        // The keyboard focus belongs to the view; the row that is current in it stands for the
        // focus.
        state.focused = view_->hasFocus() && view_->currentIndex().row() == row_;
        state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index));
        return state;
    }

  private:
    // Turns null when the view is destroyed, which isValid() and window() check.
    QPointer<ListRowsView> view_;
    int row_;
};

// The list, whose children are its rows; a screen reader selects one at a
// time, as the mouse and the keys do.
class AccessibleList : public QAccessibleWidget, public AccessibleSelection {
  public:
    explicit AccessibleList(ListRowsView* view)
        : QAccessibleWidget(view, QAccessible::List), view_(view) {}
    // The rows belong to Qt's accessibility cache and hang on no QObject, so nothing else here
    // would remove them when the list goes.
    ~AccessibleList() override {
        for (const QAccessible::Id id : std::as_const(rows_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override {
        return view_->model() != nullptr ? view_->model()->rowCount() : 0;
    }

    // The same number gives the same interface for as long as the list lives. The range is checked
    // before the lookup, so a row kept from a longer list is not handed out.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        if (const auto known = rows_.constFind(index); known != rows_.cend()) {
            return QAccessible::accessibleInterface(*known);
        }
        auto* row = new AccessibleRow(view_, index);
        rows_.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    // Gives -1 for null, for a row of another view and for a row now past the end.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const AccessibleRow*>(child);
        return row != nullptr && row->isRowOf(view_) && row->isValid() ? row->row() : -1;
    }

    // A point on any column finds the whole row; one on no entry finds nothing.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = view_->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view_->indexAt(point);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    int selectedCount() const override { return selectedRow() >= 0 ? 1 : 0; }

    QAccessibleInterface* selectedChild(int n) const override {
        return n == 0 && selectedRow() >= 0 ? child(selectedRow()) : nullptr;
    }

    bool isChildSelected(int index) const override { return index >= 0 && index == selectedRow(); }

    bool selectChild(int index) override {
        // A sleeping window takes no input, from a screen reader neither.
        if (index < 0 || index >= childCount() || !view_->isEnabled()) {
            return false;
        }
        // Moves the current index along with the selection, so that state() reports the row as
        // both selected and, when the view has the focus, focused. A view without a model has no
        // children, so the range check above has already turned it away.
        view_->selectionModel()->setCurrentIndex(
            view_->model()->index(index, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }

    bool deselectChild(int index) override {
        if (!isChildSelected(index) || !view_->isEnabled()) {
            return false;
        }
        // clear() also resets the current index, so no row counts as focused afterwards.
        view_->selectionModel()->clear();
        return true;
    }

    // One row at most is ever selected.
    bool selectAll() override { return false; }

    // Succeeds even when nothing was selected, unlike deselectChild().
    bool clearSelection() override {
        if (!view_->isEnabled()) {
            return false;
        }
        view_->selectionModel()->clear();
        return true;
    }

    // Tells of the rows from `first` to the end, but only those already asked for. With rows 1, 3
    // and 7 known, `first` 2 and 6 entries, only row 3 is told: 1 lies before the change and 7 no
    // longer exists.
    void tellRenamed(int first) {
        const int count = childCount();
        for (auto known = rows_.cbegin(); known != rows_.cend(); ++known) {
            if (known.key() >= first && known.key() < count) {
                QAccessibleEvent event(view_, QAccessible::NameChanged);
                event.setChild(known.key());
                QAccessible::updateAccessibility(&event);
            }
        }
    }

  private:
    // The one source of the selection for the methods above; -1 when there is no selection model
    // or no selected row.
    int selectedRow() const {
        const QModelIndexList rows = view_->selectionModel() != nullptr
                                         ? view_->selectionModel()->selectedRows()
                                         : QModelIndexList();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    ListRowsView* view_;
    // The rows a screen reader has asked for, by number.
    mutable QHash<int, QAccessible::Id> rows_;
};

}  // namespace

void TellRowsRenamed(QAbstractItemView* view, int first) {
    // The query may create the list's interface on the spot; it then knows no rows and tells
    // nothing. Any other kind of interface, or none, is passed over.
    if (auto* list = dynamic_cast<AccessibleList*>(QAccessible::queryAccessibleInterface(view))) {
        list->tellRenamed(first);
    }
}

// Null for every other object leaves it to Qt's other factories. Qt takes ownership of the
// interface returned.
QAccessibleInterface* ListAccessibleFactory(const QString&, QObject* object) {
    auto* view = dynamic_cast<ListRowsView*>(object);
    return view != nullptr ? new AccessibleList(view) : nullptr;
}

}  // namespace platform
