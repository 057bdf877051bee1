// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListRowsView.h"

#include <QApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <climits>
#include <cstdint>

namespace platform {

namespace {

// Rows far from the viewport are placed this far off at most, so no
// coordinate overflows however long the list.
constexpr std::int64_t kFarOff = 1 << 28;

}  // namespace

// Lays out and paints a flat list of equally high rows under a title row, with a scroll bar that
// counts rows instead of pixels. firstRow(), firstTop() and rowHeight_ together fix where a row
// lies; rowTop() and rowAt() turn rows into pixels and back for painting, hit testing and
// selection. The header supplies the left edge and width of the columns. Changes of the model or
// the font lead to updateGeometries(), which sets the scroll range that the placing of rows rests
// on. Keys act on the selected entry through the model or the callbacks. The model must be set
// before applyFontMetrics() can measure anything.
ListRowsView::ListRowsView(QWidget* parent)
    : QAbstractItemView(parent), header_(new QHeaderView(Qt::Horizontal, this)) {
    header_->setObjectName(QStringLiteral("ListTitleRow"));
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    header_->setSectionsMovable(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header_, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::geometriesChanged, this, &ListRowsView::updateGeometries);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ListRowsView::setModel(QAbstractItemModel* model) {
    // Drops the connections made below for the former model; otherwise its signals would go on
    // laying out a view that no longer shows it.
    if (this->model() != nullptr) {
        disconnect(this->model(), nullptr, this, nullptr);
    }
    QAbstractItemView::setModel(model);
    // The header reads its titles and its number of columns from the same model, and painting
    // loops over the header's count.
    header_->setModel(model);
    if (model == nullptr) {
        return;
    }
    // Only the number of rows shapes the view; any change of it lays it out.
    const auto changed = [this] { rowsChanged(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    // The new model's rows were there before the connections, so no signal will report them.
    rowsChanged();
}

// Derives row height, column widths and minimum size from the fonts. The resize modes are set by
// section number, so the model must already have its two columns.
void ListRowsView::applyFontMetrics() {
    if (model() == nullptr) {
        return;
    }
    const QFontMetrics text = fontMetrics();
    // Room above and below each line, so rows never touch.
    rowHeight_ = text.height() + std::max(4, text.height() / 3);
    // The title is measured in bold because the model may ask for a bold font for it.
    QFont bold = header_->font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    const QString macTitle = model()->headerData(1, Qt::Horizontal).toString();
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) +
                        text.averageCharWidth() * 2;
    // A whole MAC address, and the column's title, always fit.
    const int macWidth = std::max(text.horizontalAdvance(QStringLiteral("00:00:00:00:00:00")),
                                  title.horizontalAdvance(macTitle)) +
                         padding + 8;
    // The first column takes whatever width the fixed second one leaves, so the two together fill
    // the view and nothing needs scrolling sideways.
    header_->setSectionResizeMode(0, QHeaderView::Stretch);
    header_->setSectionResizeMode(1, QHeaderView::Fixed);
    header_->resizeSection(1, macWidth);
    // Leaves room for three times the second column's width, and for the title row with six rows
    // below it.
    setMinimumSize(3 * macWidth + 2 * frameWidth(),
                   header_->sizeHint().height() + 6 * rowHeight_ + 2 * frameWidth());
    // A new row height changes how many whole rows fit, and with that the scroll range.
    updateGeometries();
    viewport()->update();
}

int ListRowsView::rows() const {
    // Without a model the count is 0, so callers that test for an empty list cover that case too.
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int ListRowsView::firstRow() const {
    return verticalScrollBar()->value();
}

int ListRowsView::wholeRows() const {
    // At least 1, even in a viewport lower than one row, so that paging still moves and the scroll
    // range still ends at the last row.
    return std::max(1, viewport()->height() / rowHeight_);
}

// At the end of a list longer than the view, the last row ends at the
// bottom edge and the row above the first one shows in part; elsewhere the
// first row begins at the top edge.
int ListRowsView::firstTop() const {
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() == 0 || bar->value() < bar->maximum()) {
        return 0;
    }
    // With 12 rows of 20 pixels in a viewport of 105, five rows fit and the scroll bar ends at 7.
    // Rows 7 to 11 take 100 pixels, so row 7 begins at 5 and the lower part of row 6 fills the
    // gap. In a viewport lower than one row the difference is negative and the top stays 0.
    return std::max(0, viewport()->height() - (rows() - firstRow()) * rowHeight_);
}

// Gives -1 for a point above the viewport as well as for one below the last row; callers can't
// tell the two apart from the result.
int ListRowsView::rowAt(int y) const {
    if (y < 0) {
        return -1;
    }
    const std::int64_t below = std::int64_t(y) - firstTop();
    // Division rounds toward zero, so a point 2 pixels above the first row would count as in it;
    // the gap above is less than one row high, hence exactly one step back.
    const std::int64_t steps = below >= 0 ? below / rowHeight_ : -1;
    const std::int64_t row = firstRow() + steps;
    return row >= 0 && row < rows() ? int(row) : -1;
}

int ListRowsView::rowTop(int row) const {
    // Multiplied in 64 bits: 200 million rows of 20 pixels make 4,000,000,000, more than an int
    // holds. Clamping before the conversion keeps the sign, so a far row still lies on its proper
    // side of the viewport.
    const std::int64_t top = firstTop() + (std::int64_t(row) - firstRow()) * rowHeight_;
    return int(std::clamp(top, -kFarOff, kFarOff));
}

QRect ListRowsView::rowRect(int row) const {
    return {0, rowTop(row), viewport()->width(), rowHeight_};
}

// Takes -1 for no row, so callers need not test for it.
void ListRowsView::updateRow(int row) {
    if (row >= 0) {
        viewport()->update(rowRect(row));
    }
}

QRect ListRowsView::visualRect(const QModelIndex& index) const {
    // An index of another model, under another parent or in a column the header lacks has no place
    // here and gets an empty rectangle.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() >= header_->count()) {
        return {};
    }
    return {header_->sectionViewportPosition(index.column()), rowTop(index.row()),
            header_->sectionSize(index.column()), rowHeight_};
}

void ListRowsView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model()) {
        return;
    }
    const int row = index.row();
    // Only whole rows count as shown, so an entry cut by the bottom edge is still scrolled fully
    // into view.
    const int shown = wholeRows();
    int first = firstRow();
    switch (hint) {
        case EnsureVisible:
            if (row < first) {
                first = row;
            } else if (row >= first + shown) {
                // With five whole rows and row 10 first, going to row 15 makes row 11 the first
                // and 15 the last; rows 10 to 14 would not scroll at all.
                first = row - shown + 1;
            }
            break;
        case PositionAtTop:
            first = row;
            break;
        case PositionAtBottom:
            first = row - shown + 1;
            break;
        case PositionAtCenter:
            // Row 20 with five rows shown makes row 18 the first, with two rows above the entry
            // and two below.
            first = row - shown / 2;
            break;
    }
    verticalScrollBar()->setValue(first);  // the scroll bar keeps it in range
}

QModelIndex ListRowsView::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    // The header gives -1 where no section lies, so a point beside the columns finds no entry
    // either.
    const int column = header_->logicalIndexAt(point.x());
    if (row < 0 || column < 0) {
        return {};
    }
    return model()->index(row, column, rootIndex());
}

// The rules of Qt's own keyboard search: letters that follow each other
// within the keyboard input interval make one text; a new text starts after
// the current entry, and so does a text of one letter typed again and again,
// which steps through the entries that begin with it; the search goes round
// from the bottom to the top. Only the names are compared.
void ListRowsView::keyboardSearch(const QString& search) {
    if (!findName) {
        QAbstractItemView::keyboardSearch(search);
        return;
    }
    const int count = rows();
    if (count == 0) {
        return;
    }
    const QModelIndex current = currentIndex();
    int start = current.isValid() ? current.row() : 0;
    bool skipRow = false;
    // The timer is not valid until the first key starts it, so that key begins a new text whatever
    // the interval.
    const bool timed = typedTime_.isValid();
    const qint64 elapsed = timed ? typedTime_.restart() : 0;
    if (!timed) {
        typedTime_.start();
    }
    if (search.isEmpty() || !timed || elapsed > QApplication::keyboardInputInterval()) {
        typed_ = search;
        // Without a current entry nothing is skipped, and row 0 itself can be found.
        skipRow = current.isValid();
    } else {
        // A longer text is searched from the current entry itself: if "s" led to row 7 and "a"
        // follows in time, row 7 is still a match when its name begins with "sa".
        typed_ += search;
    }
    if (typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size()) {
        skipRow = true;
    }
    if (skipRow) {
        start = start < count - 1 ? start + 1 : 0;
    }
    const int found = findName(typed_, start);
    if (found >= 0) {
        setCurrentIndex(
            model()->index(found, current.isValid() ? current.column() : 0, rootIndex()));
    }
}

// Finds the entry a cursor key leads to, without selecting it; the base view does that with the
// index returned.
QModelIndex ListRowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        // With no current entry to start from, End leads to the last row and the other keys to the
        // first.
        return model()->index(action == MoveEnd ? count - 1 : 0, 0, rootIndex());
    }
    const int page = wholeRows();
    int row = current.row();
    switch (action) {
        case MoveUp:
        case MovePrevious:
            row -= 1;
            break;
        case MoveDown:
        case MoveNext:
            row += 1;
            break;
        case MovePageUp:
            row -= page;
            break;
        case MovePageDown:
            row += page;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = count - 1;
            break;
        // The whole row is one entry, so sideways keys stay on it.
        case MoveLeft:
        case MoveRight:
            break;
    }
    // Keys stop at the ends instead of going round: a page of five up from row 3 gives -2, which
    // becomes row 0.
    return model()->index(std::clamp(row, 0, count - 1), current.column(), rootIndex());
}

int ListRowsView::horizontalOffset() const {
    return 0;  // the columns always fit the width
}

int ListRowsView::verticalOffset() const {
    // The pixels of content above the viewport's top edge. In the case of 12 rows of 20 pixels in
    // 105, scrolled to the end, this is 7 * 20 - 5 = 135, the same as 240 - 105.
    const std::int64_t offset = std::int64_t(firstRow()) * rowHeight_ - firstTop();
    return int(std::min<std::int64_t>(offset, INT_MAX));
}

bool ListRowsView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void ListRowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect area = rect.normalized();
    const int top = rowAt(area.top());
    const int bottom = rowAt(area.bottom());
    // A rectangle whose top or bottom edge lies off the rows leaves the selection as it was.
    if (selectionModel() == nullptr || top < 0 || bottom < 0) {
        return;
    }
    // The range runs from the first column to the last whatever the rectangle's width, so rows are
    // selected whole.
    const QItemSelection rowsSelected(model()->index(top, 0, rootIndex()),
                                      model()->index(bottom, header_->count() - 1, rootIndex()));
    selectionModel()->select(rowsSelected, command);
}

QRegion ListRowsView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    // The rows cut by the top or the bottom edge, too.
    const int first = firstRow() - (firstTop() > 0 ? 1 : 0);
    const int last = firstRow() + wholeRows();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) {
            continue;
        }
        // Ranges are cut to the rows in sight, so selecting a very long list still gives a small
        // region and the height below cannot overflow.
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom) {
            continue;
        }
        const int left = header_->sectionViewportPosition(range.left());
        const int right =
            header_->sectionViewportPosition(range.right()) + header_->sectionSize(range.right());
        region += QRect(left, rowTop(top), right - left, (bottom - top + 1) * rowHeight_);
    }
    return region;
}

void ListRowsView::updateGeometries() {
    // Changing the margins resizes the viewport, and moving the header can make it report new
    // geometry; both lead back here, and the flag ends that circle.
    if (inGeometries_) {
        return;
    }
    inGeometries_ = true;
    // The title row sits above the viewport, as wide as it.
    const int titleHeight = header_->isHidden()
                                ? 0
                                : std::clamp(header_->sizeHint().height(), header_->minimumHeight(),
                                             header_->maximumHeight());
    // The margin comes first, as the viewport's geometry read next must already leave room for the
    // titles.
    setViewportMargins(0, titleHeight, 0, 0);
    const QRect area = viewport()->geometry();
    // The header is a child of the view, not of the viewport, so it is placed in the view's
    // coordinates, inside the margin.
    header_->setGeometry(area.left(), area.top() - titleHeight, area.width(), titleHeight);
    // One step of the scroll bar is one row; its end shows the last row whole.
    const int shown = wholeRows();
    // Twelve rows with five shown give a range of 0 to 7, and at 7 the rows 7 to 11 are in view.
    // When all rows fit, the range is 0 to 0, which firstTop() takes as a list that does not
    // scroll.
    verticalScrollBar()->setRange(0, std::max(0, rows() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, 0);
    inGeometries_ = false;
    QAbstractItemView::updateGeometries();
}

void ListRowsView::scrollContentsBy(int, int dy) {
    if (dy == 0) {
        return;
    }
    // The steps are rows; a repaint of the few rows shown costs less than
    // keeping pixels that a moved hover or drop line would spoil.
    viewport()->update();
    if (viewport()->underMouse()) {
        // The rows moved under a pointer that stood still, and no hover event reports that, so the
        // entry under it is looked up again.
        setHover(indexAt(viewport()->mapFromGlobal(QCursor::pos())));
    }
}

QSize ListRowsView::viewportSizeHint() const {
    // Counted in 64 bits and capped before the conversion to int, so a very long list cannot give
    // a negative height.
    const std::int64_t height = std::int64_t(rows()) * rowHeight_;
    return {header_->length(),
            (header_->isHidden() ? 0 : header_->height()) + int(std::min(height, kFarOff))};
}

void ListRowsView::initViewItemOption(QStyleOptionViewItem* option) const {
    QAbstractItemView::initViewItemOption(option);
    // A selected row is drawn selected across its whole width.
    option->showDecorationSelected = true;
}

void ListRowsView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int count = rows();
    if (count > 0 && itemDelegate() != nullptr) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QRect area = event->rect();
        // A repaint area that begins below the last row gives -1 and so starts at row 0; the test
        // of each cell's rectangle then skips what lies outside the area.
        const int first = std::max(0, rowAt(std::max(0, area.top())));
        const int below = rowAt(area.bottom());
        // When the area reaches below the last row, rowAt() gives -1 and painting goes on to the
        // end of the list.
        const int last = below >= 0 ? below : count - 1;
        const QModelIndex current = currentIndex();
        const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
        for (int row = first; row <= last && rowTop(row) <= area.bottom(); ++row) {
            for (int column = 0; column < header_->count(); ++column) {
                const QModelIndex index = model()->index(row, column, rootIndex());
                // Each cell starts from a fresh copy, so being selected, hovered or focused does
                // not carry over to the next cell.
                QStyleOptionViewItem cell = option;
                cell.rect = visualRect(index);
                if (!cell.rect.intersects(area)) {
                    continue;
                }
                if (selectionModel()->isSelected(index)) {
                    cell.state |= QStyle::State_Selected;
                }
                if (index == hover_) {
                    cell.state |= QStyle::State_MouseOver;
                }
                // In a disabled view the cells keep the disabled look they start with; only in an
                // enabled one does each entry's own flag decide.
                if (option.state & QStyle::State_Enabled) {
                    const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
                    if (!enabled) {
                        cell.state &= ~QStyle::State_Enabled;
                    }
                    cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal
                                                              : QPalette::Disabled);
                }
                if (focus && index == current) {
                    cell.state |= QStyle::State_HasFocus;
                }
                // The background panel comes first, as the delegate paints the cell over it.
                style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
                itemDelegateForIndex(index)->paint(&painter, cell, index);
            }
        }
    }
    // Painted last, so no row covers the line.
    paintDropLine(painter);
}

bool ListRowsView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            // Hover positions are relative to the viewport, as indexAt() expects.
            setHover(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
            break;
        case QEvent::HoverLeave:
            setHover({});
            break;
        default:
            break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void ListRowsView::setHover(const QModelIndex& index) {
    if (index == hover_) {
        return;
    }
    // Both rows are repainted, the one the pointer left to lose its highlight and the one it
    // entered to gain it.
    updateRow(hover_.isValid() ? hover_.row() : -1);
    updateRow(index.isValid() ? index.row() : -1);
    hover_ = index;
}

void ListRowsView::changeEvent(QEvent* event) {
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Row height and column widths come from the font and the style, so either change makes
        // the old measures wrong.
        applyFontMetrics();
    }
}

void ListRowsView::rowsChanged() {
    updateGeometries();
    viewport()->update();
}

// The drop line follows where the base view would drop: above or below the
// entry under the pointer, or after the last entry below it; none over the
// dragged entry itself.
void ListRowsView::dragMoveEvent(QDragMoveEvent* event) {
    // The base view goes first: it accepts or refuses the move and works out the indicator
    // position that is read below.
    QAbstractItemView::dragMoveEvent(event);
    int boundary = -1;
    if (event->isAccepted() && showDropIndicator()) {
        const QModelIndex index = indexAt(event->position().toPoint());
        switch (dropIndicatorPosition()) {
            case AboveItem:
                // A boundary is the number of the row the line lies before: above row 3 gives 3,
                // below it gives 4, and after the last entry it is the row count.
                boundary = index.row();
                break;
            case BelowItem:
                boundary = index.row() + 1;
                break;
            case OnViewport:
                boundary = rows();
                break;
            case OnItem:
                break;
        }
    }
    setDropLine(boundary);
}

void ListRowsView::dragLeaveEvent(QDragLeaveEvent* event) {
    QAbstractItemView::dragLeaveEvent(event);
    setDropLine(-1);
}

void ListRowsView::dropEvent(QDropEvent* event) {
    QAbstractItemView::dropEvent(event);
    // A drop is not followed by a leave event, so the line is taken away here as well.
    setDropLine(-1);
}

void ListRowsView::setDropLine(int boundary) {
    // Move events come for small steps of the pointer, and most leave the boundary alone; only a
    // change is worth a repaint, which clears the old line and draws the new one.
    if (boundary != dropLine_) {
        dropLine_ = boundary;
        viewport()->update();
    }
}

void ListRowsView::paintDropLine(QPainter& painter) const {
    if (dropLine_ < 0 || state() != DraggingState) {
        return;
    }
    // On the last pixel row of the entry above the place, or the first of
    // the first entry.
    const int y = std::max(0, rowTop(dropLine_) - 1);
    QStyleOption option;
    option.initFrom(this);
    // A height of zero makes the style draw a line; a taller rectangle would get a frame.
    option.rect = QRect(0, y, viewport()->width(), 0);
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}

void ListRowsView::keyPressEvent(QKeyEvent* event) {
    const int count = rows();
    const bool selected = selectionModel()->hasSelection();
    // Keys on the number pad carry an extra modifier; without it they act like their twins on the
    // main keyboard.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (selected) {
            moveSelected(key == Qt::Key_Up ? -1 : 1);
        }
        // Accepted even with nothing selected, so the base view never sees these keys and doesn't
        // move the current entry with them.
        event->accept();
        return;
    }
    if (modifiers == Qt::NoModifier) {
        switch (key) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (selected && activate) {
                    activate();
                }
                event->accept();
                return;
            case Qt::Key_Delete:
                if (selected && remove) {
                    remove();
                }
                event->accept();
                return;
            case Qt::Key_Down:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
                // With no selection the first key picks an end of the list, the top for Down and
                // the bottom for Up, rather than stepping from a current entry that isn't shown as
                // selected. Otherwise the base view moves on by way of moveCursor().
                if (!selected && count > 0) {
                    selectRow(0);
                    event->accept();
                    return;
                }
                break;
            case Qt::Key_Up:
            case Qt::Key_PageUp:
            case Qt::Key_End:
                if (!selected && count > 0) {
                    selectRow(count - 1);
                    event->accept();
                    return;
                }
                break;
            default:
                break;
        }
    }
    QAbstractItemView::keyPressEvent(event);
}

void ListRowsView::selectRow(int row) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    // Clears the former selection and selects all columns of the row, so exactly one entry is
    // selected afterwards.
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

// The same move as a drag of the entry to the place above or below it.
void ListRowsView::moveSelected(int step) {
    const int from = selectionModel()->selectedRows().value(0).row();
    const int to = from + step;
    // The first entry can't go up nor the last one down; the selection stays as it is.
    if (to < 0 || to >= rows()) {
        return;
    }
    // The target is the row to insert before, counted while the entry is still in its old place.
    // Moving row 3 down to 4 therefore passes 5, since 4 would mean its present place and be
    // refused; moving it up to 2 passes 2.
    model()->moveRows(rootIndex(), from, 1, rootIndex(), step < 0 ? to : to + 1);
    selectRow(to);
}

}  // namespace platform
