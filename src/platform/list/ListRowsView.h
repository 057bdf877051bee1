// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QString>
#include <functional>

class QHeaderView;

namespace platform {

// A view of a list model's rows under a title row. Every row has the same
// height, so a row's place follows from its number and the first row shown:
// the view keeps nothing per row, and a list of a million entries costs it
// no more than a list of ten. It has the keys of a list: Home and End go to
// the first and last entry, the first arrow or page key of an unselected
// list selects an end of it, Return acts on the selected entry and Delete
// removes it, and Ctrl with an arrow moves the selected entry one place.
// Typing selects the next entry whose name begins with the letters typed in
// quick succession, as in any Qt view. Its row height and column widths
// follow its font.
class ListRowsView : public QAbstractItemView {
  public:
    explicit ListRowsView(QWidget* parent = nullptr);

    std::function<void()> activate;  // Return or Enter on the selected entry
    std::function<void()> remove;    // Delete on the selected entry
    // The first row from `from` on, then from the top, whose name is shown
    // beginning with `typed` in any case; -1 for none. Without it, the search
    // asks the model for every row's text.
    std::function<int(const QString& typed, int from)> findName;

    // Sets the row height, the MAC column's width and the least size from
    // the font.
    void applyFontMetrics();

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    int rows() const;
    // The number of the row at the top of the viewport.
    int firstRow() const;
    // How many rows the viewport shows whole; at least one.
    int wholeRows() const;
    // Where the first row shown begins in the viewport.
    int firstTop() const;
    // The row at viewport height `y`, or -1 where there is none.
    int rowAt(int y) const;
    // Where row `row` begins in the viewport; far-off rows stay far off.
    int rowTop(int row) const;
    QRect rowRect(int row) const;
    void updateRow(int row);
    void rowsChanged();
    void setHover(const QModelIndex& index);
    void setDropLine(int boundary);
    void paintDropLine(QPainter& painter) const;
    void selectRow(int row);
    void moveSelected(int step);

    QHeaderView* header_;
    int rowHeight_ = 1;
    bool inGeometries_ = false;
    QPersistentModelIndex hover_;
    // The drop goes in before this row (the row count: after the last);
    // -1 while nothing would be dropped.
    int dropLine_ = -1;
    // The letters typed so far, and when the last came.
    QString typed_;
    QElapsedTimer typedTime_;
};

}  // namespace platform
