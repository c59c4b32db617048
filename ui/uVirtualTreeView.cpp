/*
 * Shows a two-level tree: the rows under the view's root index and their direct children, laid out
 * as one sequence of "flat rows" that is counted in 64 bits. FStart holds, for each top row, its
 * flat row, built as running sums over FExpanded and FChildCount; indexAtFlatRow finds a flat row
 * by binary search. The vertical scroll bar counts flat rows, not pixels, and only the rows on
 * screen (FShownRows) are measured, each with its own height from OnMeasureItem or the delegates.
 * Two lazy caches drive everything: the counts, rebuilt by EnsureCounts after model or expansion
 * changes, and the shown rows, rebuilt by EnsureRows after scrolling, resizing or data changes.
 * The horizontal QHeaderView is a child placed in the viewport's top margin.
 */
#include "ui/uVirtualTreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <algorithm>

TQXVirtualTreeView::TQXVirtualTreeView(QWidget* Parent)
    : QAbstractItemView(Parent), FHeader(new QHeaderView(Qt::Horizontal, this)),
      FIndent(style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this)) {
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    FHeader->setSectionsMovable(true);
    FHeader->setStretchLastSection(true);
    FHeader->setSectionsClickable(true);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(FHeader, &QHeaderView::sectionResized, this, [this] { ColumnsChanged(); });
    connect(FHeader, &QHeaderView::sectionMoved, this, [this] { ColumnsChanged(); });
    connect(FHeader, &QHeaderView::sectionCountChanged, this, [this] { ColumnsChanged(); });
    // Not while hidden: an owner being destroyed hides its children, and measuring rows then would
    // call into a model hook of a half-destroyed owner.
    connect(FHeader, &QHeaderView::geometriesChanged, this, [this] {
        if (isVisible()) updateGeometries();
    });
    // One scroll step is one flat row.
    verticalScrollBar()->setSingleStep(1);
}

TQXVirtualTreeView::~TQXVirtualTreeView() {
    // The header outlives this part of the object while QWidget deletes its children.
    disconnect(FHeader, nullptr, this, nullptr);
}

void TQXVirtualTreeView::setIndentation(int Value) {
    // A negative value becomes 0. The cells of column 0 begin after the indent, so the columns are
    // laid out again.
    FIndent = std::max(0, Value);
    ColumnsChanged();
}

void TQXVirtualTreeView::setAllColumnsShowFocus(bool Value) {
    FAllColumnsShowFocus = Value;
    viewport()->update();
}

void TQXVirtualTreeView::setModel(QAbstractItemModel* Model) {
    // Drops the old model's connections, so its later signals no longer invalidate this view.
    for (const QMetaObject::Connection& Connection : FModelConnections) disconnect(Connection);
    FModelConnections.clear();
    FHeader->setModel(Model); // first: the base hands its new selection model on to the header
    QAbstractItemView::setModel(Model);
    if (Model) {
        const auto Relayout = [this] { InvalidateCounts(); };
        // Insertions and removals that are about to happen come through the virtual overrides
        // below; these three connections catch the changes that have no override here.
        FModelConnections = {connect(Model, &QAbstractItemModel::rowsRemoved, this, Relayout),
                             connect(Model, &QAbstractItemModel::layoutChanged, this, Relayout),
                             connect(Model, &QAbstractItemModel::rowsMoved, this, Relayout)};
    }
    // The expansion flags go by top-row position, so a new model starts fully collapsed.
    FExpanded.clear();
    InvalidateCounts();
}

void TQXVirtualTreeView::setSelectionModel(QItemSelectionModel* SelectionModel) {
    QAbstractItemView::setSelectionModel(SelectionModel);
    FHeader->setSelectionModel(SelectionModel);
}

// --- row mapping -----------------------------------------------------------------------------

void TQXVirtualTreeView::InvalidateCounts() {
    // The mapping is rebuilt on first use; scroll ranges follow once per event-loop pass, so a
    // model that adds rows one at a time does not measure a screen of rows for each.
    FCountsValid = false;
    InvalidateRows();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TQXVirtualTreeView::InvalidateRows() { FRowsValid = false; }

void TQXVirtualTreeView::EnsureCounts() const {
    if (!FCountsValid) RecomputeStarts();
}

// Example: three top rows with 2, 0 and 4 children, rows 0 and 2 expanded, give FStart = {0, 3, 4,
// 9} and visibleRowCount 9. resize keeps the flags of existing rows and adds new rows collapsed.
// The method is const and writes only the cached members.
void TQXVirtualTreeView::RecomputeStarts() const {
    const QAbstractItemModel* M = model();
    const int Count = M ? M->rowCount(rootIndex()) : 0;
    FExpanded.resize(size_t(Count), 0);
    FChildCount.assign(size_t(Count), 0);
    FStart.assign(size_t(Count) + 1, 0);
    for (int i = 0; i < Count; ++i) {
        FChildCount[size_t(i)] = M->rowCount(M->index(i, 0, rootIndex()));
        FStart[size_t(i) + 1] = FStart[size_t(i)] + 1 + (FExpanded[size_t(i)] ? FChildCount[size_t(i)] : 0);
    }
    FCountsValid = true;
}

int64_t TQXVirtualTreeView::visibleRowCount() const {
    EnsureCounts();
    return FStart.back();
}

int64_t TQXVirtualTreeView::flatRow(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.model() != model()) return -1;
    EnsureCounts();
    const QModelIndex Parent = Index.parent();
    // A top row beyond the cached count gives -1.
    if (Parent == rootIndex()) return Index.row() < int(FExpanded.size()) ? FStart[size_t(Index.row())] : -1;
    // Grandchildren and deeper rows are never shown.
    if (Parent.parent() != rootIndex()) return -1;
    const size_t Top = size_t(Parent.row());
    if (Top >= FExpanded.size() || !FExpanded[Top]) return -1;
    // With the example above, child 1 of top row 2 is at 4 + 1 + 1 = 6.
    return FStart[Top] + 1 + Index.row();
}

// upper_bound minus one finds the top row whose range holds Flat. Example: for Flat 6 with FStart
// = {0, 3, 4, 9} it finds the 4 of top row 2, so Child = 6 - 4 - 1 = 1. For Flat 4, Child is -1,
// which means the top row itself. A child is taken under column 0 of its parent.
QModelIndex TQXVirtualTreeView::indexAtFlatRow(int64_t Flat, int Column) const {
    EnsureCounts();
    if (Flat < 0 || Flat >= FStart.back()) return {};
    const auto It = std::upper_bound(FStart.begin(), FStart.end(), Flat) - 1;
    const int Top = int(It - FStart.begin());
    const int64_t Child = Flat - *It - 1;
    const QModelIndex TopIndex = model()->index(Top, Column, rootIndex());
    if (Child < 0) return TopIndex;
    return model()->index(int(Child), Column, model()->index(Top, 0, rootIndex()));
}

// The scroll bar value counts rows, so it is the first shown flat row.
int64_t TQXVirtualTreeView::firstShownRow() const { return verticalScrollBar()->value(); }

bool TQXVirtualTreeView::isExpanded(const QModelIndex& Index) const {
    // Only top rows can be expanded.
    if (!Index.isValid() || Index.parent() != rootIndex()) return false;
    EnsureCounts();
    return size_t(Index.row()) < FExpanded.size() && FExpanded[size_t(Index.row())];
}

void TQXVirtualTreeView::setExpanded(const QModelIndex& Index, bool Expanded) {
    if (!Index.isValid() || Index.model() != model() || Index.parent() != rootIndex()) return;
    EnsureCounts();
    const size_t Row = size_t(Index.row());
    // An unchanged state emits no signal and causes no relayout.
    if (Row >= FExpanded.size() || bool(FExpanded[Row]) == Expanded) return;
    FExpanded[Row] = Expanded;
    InvalidateCounts();
    if (Expanded) emit expanded(Index); else emit collapsed(Index);
}

void TQXVirtualTreeView::expand(const QModelIndex& Index) { setExpanded(Index, true); }
void TQXVirtualTreeView::collapse(const QModelIndex& Index) { setExpanded(Index, false); }

// Sets every flag at once and emits no expanded signals, unlike setExpanded.
void TQXVirtualTreeView::expandAll() {
    EnsureCounts();
    std::fill(FExpanded.begin(), FExpanded.end(), 1);
    InvalidateCounts();
}

void TQXVirtualTreeView::collapseAll() {
    EnsureCounts();
    std::fill(FExpanded.begin(), FExpanded.end(), 0);
    InvalidateCounts();
}

QModelIndex TQXVirtualTreeView::indexBelow(const QModelIndex& Index) const {
    const int64_t Flat = flatRow(Index);
    // Crosses from a parent into its children and back. Past the last row indexAtFlatRow returns
    // an invalid index.
    return Flat < 0 ? QModelIndex() : indexAtFlatRow(Flat + 1, Index.column());
}

QModelIndex TQXVirtualTreeView::indexAbove(const QModelIndex& Index) const {
    const int64_t Flat = flatRow(Index);
    return Flat < 0 ? QModelIndex() : indexAtFlatRow(Flat - 1, Index.column());
}

bool TQXVirtualTreeView::isIndexHidden(const QModelIndex& Index) const {
    // Hidden means the column is hidden, or the row has no place in the flat order (under a
    // collapsed parent, or too deep).
    return FHeader->isSectionHidden(Index.column()) || flatRow(Index) < 0;
}

// --- model changes ---------------------------------------------------------------------------

void TQXVirtualTreeView::reset() {
    // The flags are cleared before the base reset, so every row comes back collapsed, and the view
    // returns to the top.
    FExpanded.clear();
    FCountsValid = false;
    InvalidateRows();
    QAbstractItemView::reset();
    verticalScrollBar()->setValue(0);
}

// Runs the delayed layout that InvalidateCounts scheduled; the counts are read from the model
// again before the base sets the scroll ranges.
void TQXVirtualTreeView::doItemsLayout() {
    FCountsValid = false;
    InvalidateRows();
    QAbstractItemView::doItemsLayout(); // updateGeometries: scroll ranges for the new counts
}

void TQXVirtualTreeView::dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight, const QList<int>& Roles) {
    // Texts may change heights; the shown rows are measured again on the next paint.
    InvalidateRows();
    QAbstractItemView::dataChanged(TopLeft, BottomRight, Roles);
    viewport()->update();
}

void TQXVirtualTreeView::rowsInserted(const QModelIndex& Parent, int First, int Last) {
    // New top-level rows come collapsed; the flags of the rows after them move along.
    if (Parent == rootIndex()) {
        const size_t Added = size_t(Last - First + 1);
        // Flags are inserted only when the cache plus the new rows equals the model's count;
        // otherwise all rows collapse. Example: 5 cached rows and 2 inserted at row 1 give a model
        // count of 7 and 5 + 2 = 7, so two collapsed flags go in at index 1 and the old flag of
        // row 1 moves to index 3.
        if (size_t(First) <= FExpanded.size() && FExpanded.size() + Added == size_t(model()->rowCount(rootIndex())))
            FExpanded.insert(FExpanded.begin() + First, Added, 0);
        else
            FExpanded.clear();
    }
    QAbstractItemView::rowsInserted(Parent, First, Last);
    InvalidateCounts();
}

void TQXVirtualTreeView::rowsAboutToBeRemoved(const QModelIndex& Parent, int First, int Last) {
    if (Parent == rootIndex()) {
        // Fills the cache first, so FExpanded has one flag per current row before rows are erased
        // from it.
        EnsureCounts();
        if (size_t(Last) < FExpanded.size()) FExpanded.erase(FExpanded.begin() + First, FExpanded.begin() + Last + 1);
        // The model still holds the rows: the counts are taken again once they are gone.
        FCountsValid = false;
        // Leaves an empty but consistent mapping (one start of 0, no child counts) until the next
        // EnsureCounts rebuilds it.
        FChildCount.clear();
        FStart.assign(1, 0);
    }
    QAbstractItemView::rowsAboutToBeRemoved(Parent, First, Last);
    InvalidateRows();
}

// --- geometry --------------------------------------------------------------------------------

int TQXVirtualTreeView::DefaultRowHeight() const {
    if (FDefaultHeight <= 0) {
        // Cached while positive; font, style and column changes reset it to 0. It is the larger of
        // the text height plus the focus-frame margins and the small icon size.
        FDefaultHeight = std::max(fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this),
                                  style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this));
    }
    return FDefaultHeight;
}

int TQXVirtualTreeView::RowHeight(const QModelIndex& Index) const {
    // A hook result below 1 becomes 1, so every row takes at least one pixel.
    if (OnMeasureItem) return std::max(1, OnMeasureItem(Index));
    QStyleOptionViewItem Option;
    initViewItemOption(&Option);
    int Height = 0;
    const int Columns = FHeader->count();
    // Each visible column's delegate is asked with that column's width; the tallest answer wins,
    // never below the default height.
    for (int Column = 0; Column < Columns; ++Column) {
        if (FHeader->isSectionHidden(Column)) continue;
        const QModelIndex Cell = Index.sibling(Index.row(), Column);
        if (QAbstractItemDelegate* Delegate = itemDelegateForIndex(Cell)) {
            Option.rect = QRect(0, 0, FHeader->sectionSize(Column), 0);
            Height = std::max(Height, Delegate->sizeHint(Option, Cell).height());
        }
    }
    return std::max(Height, DefaultRowHeight());
}

void TQXVirtualTreeView::EnsureRows() const {
    if (FRowsValid) return;
    FShownRows.clear();
    const int64_t Count = visibleRowCount();
    const int ViewHeight = viewport()->height();
    int Y = 0;
    // Fills the viewport from the first shown row down, so the last row may be cut off.
    // FShownRows[k].Flat is always firstShownRow() + k, which visualRect and RowTopOf rely on.
    for (int64_t Flat = firstShownRow(); Flat < Count && Y < ViewHeight; ++Flat) {
        const QModelIndex Index = indexAtFlatRow(Flat);
        const int Height = RowHeight(Index);
        FShownRows.push_back({Flat, Index, Y, Height});
        Y += Height;
    }
    FRowsValid = true;
}

QRect TQXVirtualTreeView::CellRect(const TShownRow& Row, int Column) const {
    int X = FHeader->sectionViewportPosition(Column);
    int Width = FHeader->sectionSize(Column);
    if (Column == 0) { // the branch area and the indent of child rows lie left of column 0's cell
        // One FIndent for the branch plus one per level Depth counts.
        const int Indent = FIndent * (Depth(Row.Index) + 1);
        X += Indent;
        Width -= Indent;
    }
    return {X, Row.Top, std::max(0, Width), Row.Height};
}

QRect TQXVirtualTreeView::BranchRect(const TShownRow& Row) const {
    const int X = FHeader->sectionViewportPosition(0);
    // The branch area is never wider than column 0.
    const int Width = std::min(FHeader->sectionSize(0), FIndent * (Depth(Row.Index) + 1));
    return {X, Row.Top, Width, Row.Height};
}

const TQXVirtualTreeView::TShownRow* TQXVirtualTreeView::ShownRowAtY(int Y) const {
    EnsureRows();
    for (const TShownRow& Row : FShownRows)
        if (Y >= Row.Top && Y < Row.Top + Row.Height) return &Row;
    return nullptr;
}

int64_t TQXVirtualTreeView::FlatRowAtY(int Y) const {
    EnsureRows();
    // Above the shown rows, the estimate uses the default height. Example: with height h, Y = -1
    // gives the first row minus 1 and Y = -h - 1 gives the first row minus 2. The result may fall
    // outside the row range.
    if (Y < 0 || FShownRows.empty()) return firstShownRow() + (Y < 0 ? (Y + 1) / DefaultRowHeight() - 1 : 0);
    if (const TShownRow* Row = ShownRowAtY(Y)) return Row->Flat;
    const TShownRow& Last = FShownRows.back();
    // Below the last shown row the estimate also uses the default height. Example: the last row
    // ends at 300 and h = 20, so Y = 345 gives Last.Flat + 1 + 2.
    return Last.Flat + 1 + (Y - Last.Top - Last.Height) / DefaultRowHeight();
}

int TQXVirtualTreeView::RowTopOf(int64_t Flat) const {
    EnsureRows();
    const int64_t First = firstShownRow();
    // Off-screen rows get tops estimated with the default height and capped at half the int range,
    // so adding a row height cannot overflow. Example: first row 100, Flat 98, h = 20 gives -40.
    if (Flat < First) return int(std::max<int64_t>(INT_MIN / 2, (Flat - First) * DefaultRowHeight()));
    if (!FShownRows.empty() && Flat <= FShownRows.back().Flat) return FShownRows[size_t(Flat - First)].Top;
    const int Bottom = FShownRows.empty() ? 0 : FShownRows.back().Top + FShownRows.back().Height;
    const int64_t After = FShownRows.empty() ? Flat - First : Flat - FShownRows.back().Flat - 1;
    return int(std::min<int64_t>(INT_MAX / 2, Bottom + After * DefaultRowHeight()));
}

QRect TQXVirtualTreeView::visualRect(const QModelIndex& Index) const {
    const int64_t Flat = flatRow(Index);
    if (Flat < 0 || FHeader->isSectionHidden(Index.column())) return {};
    EnsureRows();
    const int64_t First = firstShownRow();
    if (Flat >= First && !FShownRows.empty() && Flat <= FShownRows.back().Flat)
        return CellRect(FShownRows[size_t(Flat - First)], Index.column());
    // Off screen: placed as if the rows between had the default height, never measured.
    const TShownRow Row{Flat, Index.sibling(Index.row(), 0), RowTopOf(Flat), DefaultRowHeight()};
    return CellRect(Row, Index.column());
}

QModelIndex TQXVirtualTreeView::indexAt(const QPoint& Point) const {
    const TShownRow* Row = ShownRowAtY(Point.y());
    if (!Row) return {};
    // logicalIndexAt takes viewport x, so the horizontal offset and moved columns are already
    // allowed for.
    const int Column = FHeader->logicalIndexAt(Point.x());
    if (Column < 0) return {};
    return Row->Index.sibling(Row->Index.row(), Column);
}

int TQXVirtualTreeView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TQXVirtualTreeView::verticalOffset() const {
    // An estimate in pixels (rows times the default height), capped like the row tops.
    return int(std::min<int64_t>(INT_MAX / 2, firstShownRow() * DefaultRowHeight()));
}

// Walks upward from Flat, adding heights, and returns the highest row that still lets Flat end
// inside Height; the result is at least Flat itself, however tall it is. Example: rows of 20,
// Height 50, Flat 10: rows 10 and 9 use 40, row 8 would reach 60, so it returns 9.
int64_t TQXVirtualTreeView::TopForBottom(int64_t Flat, int Height) const {
    int Used = 0;
    int64_t Top = Flat;
    for (int64_t Row = Flat; Row >= 0; --Row) {
        Used += RowHeight(indexAtFlatRow(Row));
        if (Used > Height && Row != Flat) break;
        Top = Row;
    }
    return Top;
}

void TQXVirtualTreeView::updateGeometries() {
    const QSize Hint = FHeader->isHidden() ? QSize(0, 0) : FHeader->sizeHint();
    // The header sits in the top margin, outside the viewport.
    setViewportMargins(0, Hint.height(), 0, 0);
    const QRect View = viewport()->geometry();
    FHeader->setGeometry(View.left(), View.top() - Hint.height(), View.width(), Hint.height());
    // Reaches the header's protected updateGeometries slot through the meta-object system.
    QMetaObject::invokeMethod(FHeader, "updateGeometries");

    const int64_t Count = visibleRowCount();
    // The largest scroll value is the top row that puts the last row at the bottom of the
    // viewport.
    const int64_t Max = Count > 0 ? TopForBottom(Count - 1, viewport()->height()) : 0;
    QScrollBar* Vertical = verticalScrollBar();
    Vertical->setRange(0, int(std::min<int64_t>(Max, INT_MAX)));
    Vertical->setSingleStep(1);
    InvalidateRows();
    EnsureRows();
    // A page is the number of rows that fit wholly at the current position, at least one.
    int Full = 0;
    for (const TShownRow& Row : FShownRows)
        if (Row.Top + Row.Height <= viewport()->height()) ++Full;
    Vertical->setPageStep(std::max(1, Full));

    QScrollBar* Horizontal = horizontalScrollBar();
    Horizontal->setRange(0, std::max(0, FHeader->length() - viewport()->width()));
    Horizontal->setPageStep(viewport()->width());
    // Horizontal scrolling is in pixels, with one step per indent.
    Horizontal->setSingleStep(std::max(1, FIndent));
    QAbstractItemView::updateGeometries();
}

void TQXVirtualTreeView::ColumnsChanged() {
    // Row heights come from delegates measured at the column widths, so a width change may change
    // heights.
    FDefaultHeight = 0;
    InvalidateRows();
    updateGeometries();
    viewport()->update();
}

void TQXVirtualTreeView::scrollContentsBy(int Dx, int Dy) {
    if (Dx) FHeader->setOffset(horizontalScrollBar()->value());
    // Dy counts rows; nothing is blitted, and the shown rows are rebuilt and repainted.
    if (Dy) InvalidateRows();
    viewport()->update();
    updateEditorGeometries();
}

void TQXVirtualTreeView::ScrollToFlat(int64_t First) {
    executeDelayedItemsLayout(); // the range must know rows expanded a moment ago
    QScrollBar* Vertical = verticalScrollBar();
    // Clamps to the range that the layout just ran has set.
    Vertical->setValue(int(std::clamp<int64_t>(First, 0, Vertical->maximum())));
}

void TQXVirtualTreeView::scrollTo(const QModelIndex& Index, ScrollHint Hint) {
    const int64_t Flat = flatRow(Index);
    if (Flat < 0) return;
    const int Height = viewport()->height();
    const int64_t First = firstShownRow();
    switch (Hint) {
    case PositionAtTop: ScrollToFlat(Flat); break;
    case PositionAtBottom: ScrollToFlat(TopForBottom(Flat, Height)); break;
    // The row's bottom is placed at half of (viewport + row height), which centres it. Example:
    // viewport 300, row 20: the bottom sits at 160 and the row's middle at 150.
    case PositionAtCenter: ScrollToFlat(TopForBottom(Flat, (Height + RowHeight(indexAtFlatRow(Flat))) / 2)); break;
    case EnsureVisible:
        // A row above the view goes to the top. A row that is fully shown, or that starts at 0
        // while taller than the view, causes no scroll. Anything else is aligned to the bottom.
        if (Flat < First) {
            ScrollToFlat(Flat);
        } else {
            EnsureRows();
            bool Shown = false;
            for (const TShownRow& Row : FShownRows)
                if (Row.Flat == Flat) Shown = Row.Top + Row.Height <= Height || Row.Top == 0;
            if (!Shown) ScrollToFlat(TopForBottom(Flat, Height));
        }
        break;
    }
    // Horizontally: bring the cell's column into view unless whole rows are selected.
    if (Index.column() > 0 && selectionBehavior() != SelectRows) {
        const int Left = FHeader->sectionPosition(Index.column());
        const int Right = Left + FHeader->sectionSize(Index.column());
        QScrollBar* Horizontal = horizontalScrollBar();
        if (Left < Horizontal->value()) Horizontal->setValue(Left);
        else if (Right > Horizontal->value() + viewport()->width())
            Horizontal->setValue(std::min(Left, Right - viewport()->width()));
    }
}

int TQXVirtualTreeView::sizeHintForColumn(int Column) const {
    // Measures only the rows on screen, so the result depends on the scroll position; column 0
    // adds the row's indent.
    EnsureRows();
    QStyleOptionViewItem Option;
    initViewItemOption(&Option);
    int Width = 0;
    for (const TShownRow& Row : FShownRows) {
        const QModelIndex Cell = Row.Index.sibling(Row.Index.row(), Column);
        int Hint = itemDelegateForIndex(Cell)->sizeHint(Option, Cell).width();
        if (Column == 0) Hint += FIndent * (Depth(Row.Index) + 1);
        Width = std::max(Width, Hint);
    }
    return Width;
}

// --- selection -------------------------------------------------------------------------------

void TQXVirtualTreeView::SelectFlatRange(int64_t From, int64_t To, QItemSelectionModel::SelectionFlags Flags) {
    const int64_t Count = visibleRowCount();
    From = std::clamp<int64_t>(From, 0, Count - 1);
    To = std::clamp<int64_t>(To, 0, Count - 1);
    if (Count == 0) return;
    if (From > To) std::swap(From, To);
    // The root's column count serves child rows as well.
    const int LastColumn = std::max(0, model()->columnCount(rootIndex()) - 1);
    QItemSelection Selection;
    // One range per run of rows under one parent: O(top-level rows in the range).
    for (int64_t Flat = From; Flat <= To;) {
        const QModelIndex First = indexAtFlatRow(Flat);
        const QModelIndex Parent = First.parent();
        // A top row is a run of one row. A child run ends at its parent's last child, flat FStart
        // + child count, or at To. Example: a parent at flat 4 with 4 children, From 6 and To 20
        // put flat 6 to 8 (children 1 to 3) in one range.
        int64_t RunEnd = Flat;
        if (Parent.isValid()) {
            RunEnd = std::min<int64_t>(To, FStart[size_t(Parent.row())] + FChildCount[size_t(Parent.row())]);
        }
        const int LastRow = First.row() + int(RunEnd - Flat);
        Selection.select(model()->index(First.row(), 0, Parent), model()->index(LastRow, LastColumn, Parent));
        Flat = RunEnd + 1;
    }
    selectionModel()->select(Selection, Flags);
}

void TQXVirtualTreeView::setSelection(const QRect& Rect, QItemSelectionModel::SelectionFlags Flags) {
    if (!selectionModel() || !model()) return;
    const QRect R = Rect.normalized();
    // FlatRowAtY may return rows out of range; SelectFlatRange clamps them. Rows makes the
    // selection cover whole rows.
    SelectFlatRange(FlatRowAtY(R.top()), FlatRowAtY(R.bottom()), Flags | QItemSelectionModel::Rows);
}

QRegion TQXVirtualTreeView::visualRegionForSelection(const QItemSelection& Selection) const {
    EnsureRows();
    QRegion Region;
    const int Width = std::max(viewport()->width(), FHeader->length());
    for (const TShownRow& Row : FShownRows) {
        for (const QItemSelectionRange& Range : Selection) {
            // Marks a full-width strip for each shown row that falls inside a range with the same
            // parent; rows off screen add nothing.
            if (Range.parent() == Row.Index.parent() && Row.Index.row() >= Range.top() && Row.Index.row() <= Range.bottom()) {
                Region += QRect(0, Row.Top, Width, Row.Height);
                break;
            }
        }
    }
    return Region;
}

// --- navigation ------------------------------------------------------------------------------

int64_t TQXVirtualTreeView::PageFrom(int64_t Flat, int Direction) const {
    // As many rows as fit in the viewport after (or before) Flat, at least one.
    const int64_t Count = visibleRowCount();
    const int Page = viewport()->height();
    int Used = 0;
    int64_t Row = Flat;
    // Stops at either end of the rows, so the result stays within [0, Count).
    while (Row + Direction >= 0 && Row + Direction < Count) {
        Used += RowHeight(indexAtFlatRow(Row + Direction));
        if (Used > Page && Row != Flat) break;
        Row += Direction;
    }
    return Row;
}

QModelIndex TQXVirtualTreeView::moveCursor(CursorAction Action, Qt::KeyboardModifiers) {
    const int64_t Count = visibleRowCount();
    if (Count == 0) return {};
    QModelIndex Current = currentIndex();
    const int Column = Current.isValid() ? Current.column() : 0;
    const int64_t Flat = flatRow(Current);
    // With no current row, or one that is not shown, any move goes to the first row.
    if (Flat < 0) return indexAtFlatRow(0, Column);
    switch (Action) {
    case MoveUp: return Flat > 0 ? indexAtFlatRow(Flat - 1, Column) : Current;
    case MoveDown: return Flat + 1 < Count ? indexAtFlatRow(Flat + 1, Column) : Current;
    case MoveHome: return indexAtFlatRow(0, Column);
    case MoveEnd: return indexAtFlatRow(Count - 1, Column);
    case MovePageUp: return indexAtFlatRow(PageFrom(Flat, -1), Column);
    case MovePageDown: return indexAtFlatRow(PageFrom(Flat, +1), Column);
    case MoveLeft:
        // Left collapses an expanded top row; on a child it moves to the parent in the same
        // column.
        if (isExpanded(Current.sibling(Current.row(), 0)) && Current.parent() == rootIndex()) {
            collapse(Current.sibling(Current.row(), 0));
            return Current;
        }
        if (Current.parent() != rootIndex()) return Current.parent().sibling(Current.parent().row(), Column);
        return Current;
    case MoveRight:
        // Right expands a closed top row that has children; on an open one it moves to the first
        // child. Child rows stay put.
        if (Current.parent() == rootIndex()) {
            const QModelIndex Top = Current.sibling(Current.row(), 0);
            if (!model()->hasChildren(Top)) return Current;
            if (!isExpanded(Top)) {
                expand(Top);
                return Current;
            }
            return model()->index(0, Column, Top);
        }
        return Current;
    default: return Current;
    }
}

void TQXVirtualTreeView::keyPressEvent(QKeyEvent* Event) {
    const QModelIndex Current = currentIndex();
    // While an editor is open, every key goes to the base class.
    if (Current.isValid() && state() != EditingState) {
        // On a child row Top is invalid, but +, - and * are still consumed.
        const QModelIndex Top = Current.parent() == rootIndex() ? Current.sibling(Current.row(), 0) : QModelIndex();
        switch (Event->key()) {
        case Qt::Key_Plus:
            if (Top.isValid()) expand(Top);
            return;
        case Qt::Key_Minus:
            if (Top.isValid()) collapse(Top);
            return;
        case Qt::Key_Asterisk: // two levels: expanding the row expands everything under it
            if (Top.isValid()) expand(Top);
            return;
        default: break;
        }
    }
    QAbstractItemView::keyPressEvent(Event);
}

// --- mouse -----------------------------------------------------------------------------------

bool TQXVirtualTreeView::ToggleAt(const QPoint& Point, bool DecorationOnly) {
    const TShownRow* Row = ShownRowAtY(Point.y());
    // Only top rows with children can toggle.
    if (!Row || Row->Index.parent() != rootIndex() || FChildCount[size_t(Row->Index.row())] == 0) return false;
    if (DecorationOnly && !BranchRect(*Row).contains(Point)) return false;
    const QModelIndex Index = Row->Index;
    setExpanded(Index, !isExpanded(Index));
    return true;
}

void TQXVirtualTreeView::mousePressEvent(QMouseEvent* Event) {
    // A press on the branch area toggles the row and skips the base handling, so the selection
    // does not change.
    if (Event->button() == Qt::LeftButton && ToggleAt(Event->position().toPoint(), true)) return;
    QAbstractItemView::mousePressEvent(Event);
}

void TQXVirtualTreeView::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QPoint Point = Event->position().toPoint();
    // Persistent, so the index stays valid or turns invalid if a doubleClicked handler changes the
    // model; that is checked again below.
    const QPersistentModelIndex Index = indexAt(Point);
    if (Event->button() != Qt::LeftButton || !Index.isValid()) {
        QAbstractItemView::mouseDoubleClickEvent(Event);
        return;
    }
    emit doubleClicked(Index);
    // A double click that starts an editor does not also toggle the row.
    if (!Index.isValid() || edit(Index, DoubleClicked, Event) || state() != NoState) return;
    ToggleAt(Point, false);
}

bool TQXVirtualTreeView::viewportEvent(QEvent* Event) {
    // A new height needs a new set of shown rows.
    if (Event->type() == QEvent::Resize) InvalidateRows();
    return QAbstractItemView::viewportEvent(Event);
}

void TQXVirtualTreeView::changeEvent(QEvent* Event) {
    // Font and style decide the default row height.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
        FDefaultHeight = 0;
        InvalidateRows();
    }
    QAbstractItemView::changeEvent(Event);
}

// --- painting --------------------------------------------------------------------------------

void TQXVirtualTreeView::PaintRow(QPainter& Painter, const TShownRow& Row, const QStyleOptionViewItem& Base) {
    // Paints the row background across the whole width from the visually first column, then each
    // column that is on screen, with the branch lines in column 0, and last the row-wide focus
    // frame.
    QStyleOptionViewItem Option = Base;
    const QModelIndex Current = currentIndex();
    const bool Selected = selectionModel() && selectionModel()->isRowSelected(Row.Index.row(), Row.Index.parent());
    // Stripes go by flat-row parity, so they stay regular across parents.
    const bool Alternate = alternatingRowColors() && (Row.Flat & 1);
    const int RowWidth = std::max(viewport()->width(), FHeader->length() - horizontalOffset());
    Option.rect = QRect(FHeader->sectionViewportPosition(FHeader->logicalIndex(0)), Row.Top, RowWidth, Row.Height);
    Option.features.setFlag(QStyleOptionViewItem::Alternate, Alternate);
    Option.state.setFlag(QStyle::State_Selected, Selected);
    Option.index = Row.Index;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &Option, &Painter, this);
    const bool RowHasFocus = FAllColumnsShowFocus && hasFocus() && Current.isValid() && Current.row() == Row.Index.row() &&
                             Current.parent() == Row.Index.parent();

    const int Columns = FHeader->count();
    const int ViewWidth = viewport()->width();
    for (int Visual = 0; Visual < Columns; ++Visual) {
        const int Column = FHeader->logicalIndex(Visual);
        if (FHeader->isSectionHidden(Column)) continue;
        const int Left = FHeader->sectionViewportPosition(Column);
        // Skips columns that lie wholly left or right of the viewport.
        if (Left >= ViewWidth || Left + FHeader->sectionSize(Column) <= 0) continue;
        const QModelIndex Cell = Row.Index.sibling(Row.Index.row(), Column);
        QStyleOptionViewItem CellOption = Option;
        CellOption.rect = CellRect(Row, Column);
        CellOption.index = Cell;
        CellOption.state.setFlag(QStyle::State_HasFocus, !FAllColumnsShowFocus && Cell == Current && hasFocus());
        if (Column == 0) {
            const QRect Branch = BranchRect(Row);
            const QVariant Background = Row.Index.data(Qt::BackgroundRole);
            // The delegate paints only CellRect, which starts after the indent, so the branch area
            // gets the row's background and selection colour here.
            if (Background.canConvert<QBrush>()) Painter.fillRect(Branch, Background.value<QBrush>());
            if (Selected) Painter.fillRect(Branch, palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
            QStyleOptionViewItem BranchOption = Option;
            const bool IsTop = Row.Index.parent() == rootIndex();
            const int Top = IsTop ? Row.Index.row() : Row.Index.parent().row();
            // The last top row draws no line down to a sibling.
            const bool LastTop = Top + 1 >= int(FChildCount.size());
            // Level 0: the file's arrow, or the line down to a child row.
            BranchOption.rect = QRect(Branch.left(), Row.Top, FIndent, Row.Height);
            BranchOption.state = Option.state & ~QStyle::State_HasFocus;
            // A top row gets one indicator with its open or closed state. A child row gets its
            // parent's continuation line in the first indent, then its own connector in the
            // second, with a line down while more children follow.
            if (IsTop) {
                BranchOption.state.setFlag(QStyle::State_Item);
                BranchOption.state.setFlag(QStyle::State_Children, FChildCount[size_t(Top)] > 0);
                BranchOption.state.setFlag(QStyle::State_Open, FExpanded[size_t(Top)] != 0);
                BranchOption.state.setFlag(QStyle::State_Sibling, !LastTop);
                style()->drawPrimitive(QStyle::PE_IndicatorBranch, &BranchOption, &Painter, this);
            } else {
                BranchOption.state.setFlag(QStyle::State_Sibling, !LastTop);
                style()->drawPrimitive(QStyle::PE_IndicatorBranch, &BranchOption, &Painter, this);
                BranchOption.rect.translate(FIndent, 0);
                BranchOption.state.setFlag(QStyle::State_Sibling, Row.Index.row() + 1 < FChildCount[size_t(Top)]);
                BranchOption.state.setFlag(QStyle::State_Item);
                style()->drawPrimitive(QStyle::PE_IndicatorBranch, &BranchOption, &Painter, this);
            }
        }
        itemDelegateForIndex(Cell)->paint(&Painter, CellOption, Cell);
    }
    if (RowHasFocus) {
        QStyleOptionFocusRect Focus;
        Focus.initFrom(this);
        Focus.rect = Option.rect.adjusted(0, 0, -1, -1);
        Focus.backgroundColor = palette().color(Selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Focus, &Painter, this);
    }
}

void TQXVirtualTreeView::paintEvent(QPaintEvent* Event) {
    if (!model()) return;
    EnsureRows();
    QPainter Painter(viewport());
    QStyleOptionViewItem Base;
    initViewItemOption(&Base);
    if (!isEnabled()) Base.state &= ~QStyle::State_Enabled;
    const QRect Dirty = Event->rect();
    for (const TShownRow& Row : FShownRows) {
        // Paints only the rows that meet the dirty rectangle.
        if (Row.Top > Dirty.bottom() || Row.Top + Row.Height <= Dirty.top()) continue;
        PaintRow(Painter, Row, Base);
    }
}
