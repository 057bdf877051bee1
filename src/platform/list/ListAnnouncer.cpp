// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListAnnouncer.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QItemSelectionModel>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "ListAccessible.h"

namespace platform {

namespace {

// Gathers bursts of changes to a list's rows, selection and focus into one shot of a timer, then
// tells screen readers the outcome. Model and selection signals, and focus events caught by the
// filter, start the timer; announce() then tells the renamed rows first and the focused row after
// them. first_ carries the lowest changed row from the signals to announce(), with INT_MAX for
// none. The connections are made to the model and selection model the view has at construction, so
// both must be set by then.
class ListAnnouncer : public QObject {
  public:
    explicit ListAnnouncer(QAbstractItemView* view) : QObject(view), view_(view) {
        pending_.setSingleShot(true);
        // An interval of zero fires once control is back in the event loop, and starting a running
        // timer only restarts it, so several signals from one change give one announcement.
        pending_.setInterval(0);
        connect(&pending_, &QTimer::timeout, this, &ListAnnouncer::announce);
        // Without a screen reader there is no one to tell, and nothing told before to mend.
        const auto soon = [this] {
            if (QAccessible::isActive()) {
                pending_.start();
            }
        };
        QItemSelectionModel* selection = view->selectionModel();
        connect(selection, &QItemSelectionModel::currentChanged, this, soon);
        connect(selection, &QItemSelectionModel::selectionChanged, this, soon);
        QAbstractItemModel* model = view->model();
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int) { rowsChanged(first); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int) { rowsChanged(first); });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                    // The rows between the two places shift as well: an entry moved from row 5 to
                    // before row 2 changes rows from 2 on.
                    rowsChanged(std::min(from, to));
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { rowsChanged(0); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { rowsChanged(0); });
        view->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && QAccessible::isActive()) {
            pending_.start();
        }
        // The event is only watched; returning true would keep the view from handling its own
        // focus change.
        return false;
    }

  private:
    // Every row from `first` on may now show another entry.
    void rowsChanged(int first) {
        if (QAccessible::isActive()) {
            first_ = std::min(first_, first);
            pending_.start();
        }
    }

    void announce() {
        const int changed = first_;
        // Reset ahead of the early returns, so a row noted now is not told again by a later
        // announcement.
        first_ = INT_MAX;
        if (!QAccessible::isActive()) {
            return;
        }
        if (changed != INT_MAX) {
            TellRowsRenamed(view_, changed);
        }
        if (!view_->hasFocus()) {
            return;
        }
        const QModelIndexList selected = view_->selectionModel()->selectedRows();
        const QModelIndex row = !selected.isEmpty() ? selected.first() : view_->currentIndex();
        if (row.isValid()) {
            QAccessibleEvent event(view_, QAccessible::Focus);
            // The child number is the row number, counted from zero.
            event.setChild(row.row());
            QAccessible::updateAccessibility(&event);
        }
    }

    QAbstractItemView* view_;
    QTimer pending_;
    int first_ = INT_MAX;
};

}  // namespace

void AnnounceListChanges(QAbstractItemView* view) {
    new ListAnnouncer(view);
}

}  // namespace platform
