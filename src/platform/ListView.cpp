/*
 * Shows a list of entries as a two-column Qt table whose texts live in an EntryStore inside the
 * model. ListView checks positions and passes changes to the model, which wraps each one in Qt's
 * begin and end calls so that the view keeps its selection and scrolling in step. Cell texts are
 * not stored: the display procedure splits an entry into columns when the view asks, and the last
 * row asked for is cached. Drags and Ctrl with an arrow both end in moveRows.
 */
#include "platform/ListView.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "TextEscapes.h"
#include "platform/EntryStore.h"

namespace platform {

namespace {

// Marks a drag as a row of such a list; dropMimeData refuses data without this type.
constexpr const char* kRowMimeType = "application/x-dorvale-list-row";

// Draws each column followed by a vertical bar, as the list's format asks.
class ColumnBarDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted first so that its background does not cover the bar. Saving and
        // restoring the painter keeps the changed pen from leaking into later cells.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

}  // namespace

// The model owns the entry texts and asks the display procedure for the
// columns of each row as the view draws it.
class ListView::Model : public QAbstractTableModel {
  public:
    explicit Model(DisplayProcedure display) : display_(std::move(display)) {}

    // ListView reads this directly, but changes must go through the model's methods: they notify
    // the view and drop the cached row.
    EntryStore store;

    int rowCount(const QModelIndex& parent) const override {
        // The table is flat, so a valid parent, which is a cell, has no rows below it.
        return parent.isValid() ? 0 : int(store.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::FontRole)) {
            return {};
        }
        const ShownText& shown = rowText(index.row(), index.column());
        // For a text that is not bold, the font role gives an empty value and the view's own font
        // applies.
        return role == Qt::DisplayRole ? QVariant(shown.text) : boldFont(shown.bold);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section > 1 ||
            (role != Qt::DisplayRole && role != Qt::FontRole)) {
            return {};
        }
        // The titles are asked for anew each time: they come from the catalog.
        std::array<std::string_view, 2> columns;
        // A null entry asks the display procedure for the column titles instead of an entry's
        // columns.
        display_(columns, nullptr);
        const ShownText shown = ShownTextOf(columns[std::size_t(section)]);
        return role == Qt::DisplayRole ? QVariant(shown.text) : boldFont(shown.bold);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) {
            // The invalid index stands for the area outside the rows and must accept drops. Rows
            // themselves leave out the drop flag, so a drop over one aims at the gap above or
            // below it.
            return Qt::ItemIsDropEnabled;
        }
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kRowMimeType)}; }

    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        if (indexes.isEmpty()) {
            return nullptr;
        }
        auto* mime = new QMimeData;
        // Both cells of the dragged row are in the list, but the row number alone is enough:
        // selection is limited to a single row.
        mime->setData(QString::fromLatin1(kRowMimeType), QByteArray::number(indexes.first().row()));
        return mime;
    }

    bool dropMimeData(const QMimeData* mime, Qt::DropAction action, int row, int,
                      const QModelIndex& parent) override {
        if (action != Qt::MoveAction || !mime->hasFormat(QString::fromLatin1(kRowMimeType))) {
            return false;
        }
        bool ok = false;
        const int from = mime->data(QString::fromLatin1(kRowMimeType)).toInt(&ok);
        // The number arrives as text, so one that does not parse or names no present row is
        // refused before the store is touched.
        if (!ok || from < 0 || from >= rowCount({})) {
            return false;
        }
        // A drop on an entry lands before it; a drop below the last row, last.
        int to = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount({}));
        // The target is a gap counted before the row is taken out, as moveRows expects. Its result
        // is not needed: a refused move leaves the list as it was.
        moveRows({}, from, 1, {}, to);
        // The move is done; telling the view so would make it remove a row.
        return false;
    }

    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override {
        // destinationChild names the gap before that row, and the row count names the gap at the
        // end. The gaps right above and right below the row would leave it in place, and
        // beginMoveRows does not allow them.
        if (count != 1 || sourceRow < 0 || sourceRow >= rowCount({}) || destinationChild < 0 ||
            destinationChild > rowCount({}) || destinationChild == sourceRow ||
            destinationChild == sourceRow + 1) {
            return false;
        }
        if (!beginMoveRows(sourceParent, sourceRow, sourceRow, destinationParent,
                           destinationChild)) {
            return false;
        }
        // Taking the row out shifts later rows up by one. From row 1 to gap 4 it ends at 3; from
        // row 3 to gap 1 it ends at 1.
        const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
        store.move(std::size_t(sourceRow), std::size_t(to));
        // The cache goes before the end call, since that call signals the view, which may ask for
        // texts at once and would get those of the old row.
        forgetRow();
        endMoveRows();
        return true;
    }

    void insertAt(std::size_t position, std::string_view text) {
        // Qt must hear of the change before the store's size differs, so begin, change, forget and
        // end keep this order. The position may equal the size, which appends.
        beginInsertRows({}, int(position), int(position));
        store.insert(position, text);
        forgetRow();
        endInsertRows();
    }

    void appendLines(EntryLines&& lines) {
        // Without lines the range below would end before it starts, which Qt does not accept.
        if (lines.size() == 0) {
            return;
        }
        // Into an empty list a reset is cheapest: no row has a state to keep.
        const bool reset = store.size() == 0;
        if (reset) {
            beginResetModel();
        } else {
            // The range includes its last row: 5 lines added to 10 entries are rows 10 to 14.
            beginInsertRows({}, int(store.size()), int(store.size() + lines.size() - 1));
        }
        store.append(std::move(lines));
        forgetRow();
        // The flag was taken before the append, because the store is no longer empty here and the
        // end call must match the begin call.
        if (reset) {
            endResetModel();
        } else {
            endInsertRows();
        }
    }

    void removeAt(std::size_t position) {
        // The position must name an existing row; ListView::remove checks that.
        beginRemoveRows({}, int(position), int(position));
        store.remove(position);
        forgetRow();
        endRemoveRows();
    }

  private:
    static QVariant boldFont(bool bold) {
        if (!bold) {
            return {};
        }
        // Only the weight is set, so family and size still come from the font of the view that
        // draws the cell.
        QFont font;
        font.setBold(true);
        return font;
    }

    // The view asks for every column and role of a row in a row; the display
    // procedure is called once per row drawn.
    const ShownText& rowText(int row, int column) const {
        // One display call fills both columns, so the other column and the font role of the same
        // row are answered from the cache. A different row replaces it, which makes a returned
        // reference good only until the next call or change.
        if (row != cachedRow_) {
            std::array<std::string_view, 2> columns;
            const std::string_view entry = store.at(std::size_t(row));
            display_(columns, &entry);
            cached_[0] = ShownTextOf(columns[0]);
            cached_[1] = ShownTextOf(columns[1]);
            cachedRow_ = row;
        }
        return cached_[std::size_t(column)];
    }
    void forgetRow() { cachedRow_ = -1; }

    DisplayProcedure display_;
    // Mutable because data() is const yet fills the cache. Row -1 matches no real row and so means
    // empty.
    mutable int cachedRow_ = -1;
    mutable std::array<ShownText, 2> cached_;
};

// The table view with the keys of a list: Home and End go to the first and
// last entry, the first arrow or page key of an unselected list selects an
// end of it, Return acts on the selected entry and Delete removes it, and
// Ctrl with an arrow moves the selected entry one place. Its row height and
// column widths follow its font.
class ListView::View : public QTableView {
  public:
    std::function<void()> activate;  // Return or Enter on the selected entry
    std::function<void()> remove;    // Delete on the selected entry

    // Works out row height, column widths and minimum size from the current font. The model must
    // be set first, since the title that has to fit is read from it.
    void applyFontMetrics() {
        const QFontMetrics text = fontMetrics();
        // Room above and below each line, so rows never touch.
        const int rowHeight = text.height() + std::max(4, text.height() / 3);
        // With a font height of 15 the row is 15 + 5 = 20 pixels; with 9 the least addition
        // applies and it is 9 + 4 = 13.
        verticalHeader()->setDefaultSectionSize(rowHeight);
        // The title is measured in bold, the wider case, so that it fits whether or not it is
        // shown bold.
        QFont bold = horizontalHeader()->font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        const QString macTitle = model()->headerData(1, Qt::Horizontal).toString();
        const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) +
                            text.averageCharWidth() * 2;
        // A whole MAC address, and the column's title, always fit.
        const int macWidth = std::max(text.horizontalAdvance(QStringLiteral("00:00:00:00:00:00")),
                                      title.horizontalAdvance(macTitle)) +
                             padding + 8;
        horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        horizontalHeader()->resizeSection(1, macWidth);
        // At least three times the second column's width, which leaves the first about twice as
        // much, and the height of the header and six rows. The frame is counted on both sides.
        setMinimumSize(3 * macWidth + 2 * frameWidth(),
                       horizontalHeader()->sizeHint().height() + 6 * rowHeight + 2 * frameWidth());
    }

  protected:
    void changeEvent(QEvent* event) override {
        QTableView::changeEvent(event);
        // A new font or style changes the measurements, so they are taken again after the base
        // class has handled the event.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            applyFontMetrics();
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int rows = model()->rowCount();
        const bool selected = selectionModel()->hasSelection();
        // Qt flags keys of the number pad with a modifier of their own. Without removing it, Enter
        // and the arrows there would not match the tests below.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        const int key = event->key();
        // The event is accepted even if nothing is selected or the entry is already at an end, so
        // the table's own handling of Ctrl with an arrow never runs.
        if (modifiers == Qt::ControlModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (selected) {
                moveSelected(key == Qt::Key_Up ? -1 : 1);
            }
            event->accept();
            return;
        }
        if (modifiers == Qt::NoModifier) {
            switch (key) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    // Accepted with or without a selection: an ignored Return would travel on to
                    // the parent widget and could trigger something else there.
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
                    // Only an unselected list is handled here. With a selection the key goes on to
                    // the base class, which asks moveCursor for the target.
                    if (!selected && rows > 0) {
                        selectRow(0);
                        event->accept();
                        return;
                    }
                    break;
                case Qt::Key_Up:
                case Qt::Key_PageUp:
                case Qt::Key_End:
                    if (!selected && rows > 0) {
                        selectRow(rows - 1);
                        event->accept();
                        return;
                    }
                    break;
                default:
                    break;
            }
        }
        QTableView::keyPressEvent(event);
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const int rows = model()->rowCount();
        // The table's own Home and End move within a row, to its first or last column; here they
        // change the row. An empty list is left to the base class.
        if (rows > 0 && (action == MoveHome || action == MoveEnd)) {
            return model()->index(action == MoveHome ? 0 : rows - 1, 0);
        }
        return QTableView::moveCursor(action, modifiers);
    }

  private:
    void selectRow(int row) {
        const QModelIndex index = model()->index(row, 0);
        // The current index moves along with the selection, so the next arrow key starts from this
        // row.
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }

    // The same move as a drag of the entry to the place above or below it.
    void moveSelected(int step) {
        // The caller has checked that a row is selected; without one this would give row -1.
        const int from = selectionModel()->selectedRows().value(0).row();
        const int to = from + step;
        if (to < 0 || to >= model()->rowCount()) {
            return;
        }
        // moveRows wants a gap, not a final row. Row 2 going down has target 3 and gap 4, as gap 3
        // is where it already is; going up, target and gap are both 1.
        model()->moveRows({}, from, 1, {}, step < 0 ? to : to + 1);
        selectRow(to);
    }
};

ListView::ListView(QObject* view, Model* model) : Object(view), model_(model) {}

ListView* ListView::Create(const ListViewAttributes& attributes) {
    // A table view rather than a tree: it lays out no row up front, so a
    // list of a million entries costs nothing beyond the entries themselves.
    auto* view = new View;
    view->setObjectName(QString::fromStdString(attributes.objectName));
    auto* model = new Model(attributes.display);
    // setModel does not take ownership. With the view as parent the model is deleted along with
    // it, so model_ must not be used after the view is gone.
    model->setParent(view);
    view->setModel(model);
    view->setItemDelegate(new ColumnBarDelegate(view));
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->hide();
    // Fixed rows all take the default height that applyFontMetrics sets, so no row has to be
    // measured by its content.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsMovable(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The name takes what the whole MAC address leaves.
    view->applyFontMetrics();
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);  // Tab moves on to the buttons
    if (attributes.dragSortable) {
        // Internal moves keep the drag within this view, and with overwriting off a drop goes
        // between rows instead of replacing one.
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
    // With 3 entries, positions 0 to 3 are used as given, while 7 or a negative one becomes 3, the
    // end.
    model_->insertAt(std::size_t(at), text);
}

void ListView::remove(long position) {
    const long at = position == kRemoveActive ? active() : position;
    // A position outside the list is ignored.
    if (at >= 0 && at < entries()) {
        model_->removeAt(std::size_t(at));
    }
}

std::string_view ListView::entry(long position) const {
    // An empty view also stands for an entry with no text, so callers that must tell them apart
    // check the position. The view points into the store and lasts only until the entries next
    // change.
    if (position < 0 || position >= entries()) {
        return {};
    }
    return model_->store.at(std::size_t(position));
}

void ListView::append(EntryLines&& lines) {
    model_->appendLines(std::move(lines));
}

std::string_view ListView::lines(long first, std::size_t& count) const {
    // A count of 0 marks the end for a caller that walks the list by adding each count to first.
    if (first < 0 || first >= entries()) {
        count = 0;
        return {};
    }
    return model_->store.lines(std::size_t(first), count);
}

long ListView::entries() const {
    return long(model_->store.size());
}

long ListView::active() const {
    auto* view = static_cast<QTableView*>(widget());
    // The selection decides, not the current index, which can remain on a row that is no longer
    // selected.
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? kActiveOff : rows.first().row();
}

void ListView::setActive(long position) {
    auto* view = static_cast<QTableView*>(widget());
    if (position < 0 || position >= entries()) {
        // A position outside the list clears both selection and current index, after which an
        // arrow key starts from an end of the list again.
        view->selectionModel()->clear();
        return;
    }
    const QModelIndex index = model_->index(int(position), 0);
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::onDoubleClick(std::function<void()> notify) {
    auto* view = static_cast<View*>(widget());
    // Return does the same as a double click. This copy must be made before notify is moved into
    // the connection below.
    view->activate = notify;
    QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                     [notify = std::move(notify)](const QModelIndex& index) {
                         if (index.isValid()) {
                             notify();
                         }
                     });
}

void ListView::onDeleteKey(std::function<void()> notify) {
    // The key only calls notify and removes nothing by itself, so the callback has to call remove.
    static_cast<View*>(widget())->remove = std::move(notify);
}

}  // namespace platform
