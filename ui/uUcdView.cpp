/*
 * A tree view that hands the mouse to the frame: presses, moves and releases go to the OnMouse
 * handlers instead of QTreeView's own handling. The one exception is a press left of a top-level
 * node's content, which still reaches QTreeView so its expand button works. Typing builds a search
 * text that a QBasicTimer clears after SearchTimeoutMs without a key. Each key restarts that
 * timer, and OnSearchText reports the text.
 */
#include "ui/uUcdView.h"

#include <QMouseEvent>
#include <QTimerEvent>
#include <algorithm>

TQXUcdView::TQXUcdView(QWidget* Parent) : QTreeView(Parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformRowHeights(false);
    setMouseTracking(false);
    // A single click on a block toggles it already; the second click of a double click does not.
    setExpandsOnDoubleClick(false);
}

// Rebuilds the style option of the column-0 cell with a check indicator and its display text, then
// asks the style where it would draw the indicator, so the hit test follows the current style;
// Index's own column is ignored.
bool TQXUcdView::OnCheckBox(const QModelIndex& Index, const QPoint& Pos) const {
    if (!Index.isValid()) return false;
    QStyleOptionViewItem Option;
    initViewItemOption(&Option);
    Option.rect = visualRect(Index.siblingAtColumn(0));
    Option.index = Index.siblingAtColumn(0);
    Option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    Option.text = Option.index.data().toString();
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, this).contains(Pos);
}

bool TQXUcdView::OnExpandButton(const QModelIndex& Index, const QPoint& Pos) const {
    // Everything left of the column-0 cell's rectangle is indentation and branch area.
    return Index.isValid() && Pos.x() < visualRect(Index.siblingAtColumn(0)).left();
}

void TQXUcdView::mousePressEvent(QMouseEvent* Event) {
    const QModelIndex Index = indexAt(Event->position().toPoint());
    // Only a top-level node's branch area reaches QTreeView's press handling; every other press
    // bypasses it.
    if (Index.isValid() && !Index.parent().isValid() && OnExpandButton(Index, Event->position().toPoint())) {
        QTreeView::mousePressEvent(Event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // NoUpdate moves the current index to column 0 without touching the selection, so a keyboard
    // search starts from the pressed node's block.
    if (Index.isValid()) selectionModel()->setCurrentIndex(Index.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
    if (OnMouseDown) OnMouseDown(Event);
}

void TQXUcdView::mouseMoveEvent(QMouseEvent* Event) {
    if (OnMouseMove) OnMouseMove(Event);
}

void TQXUcdView::mouseReleaseEvent(QMouseEvent* Event) {
    if (OnMouseUp) OnMouseUp(Event);
}

void TQXUcdView::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QModelIndex Index = indexAt(Event->position().toPoint());
    // On a row the second click is a click of its own; a block was toggled by the first press.
    if (Index.isValid() && Index.parent().isValid()) mousePressEvent(Event);
}

void TQXUcdView::keyboardSearch(const QString& Search) {
    if (Search.isEmpty()) return;
    // A key after the timer has run out starts a new text; one within it appends: "la" and then
    // "t" gives "lat".
    if (!FSearchTimer.isActive()) FSearch.clear();
    FSearch += Search;
    FSearchTimer.start(SearchTimeoutMs, this);
    if (QAbstractItemModel* Model = model()) {
        const int Count = Model->rowCount();
        QModelIndex Current = currentIndex();
        while (Current.parent().isValid()) Current = Current.parent();
        const int Start = Current.isValid() ? Current.row() : 0;
        for (int i = 0; i < Count; ++i) {
            // The search wraps: with 10 blocks and Start 8 it tries rows 8, 9, 0, ..., 7.
            const int Row = (Start + i) % Count;
            if (isRowHidden(Row, {})) continue;
            const QModelIndex Block = Model->index(Row, 0);
            const QString Text = Block.data().toString();
            // Only the shorter length is compared, so a block named "Lat" also matches the search
            // "latin".
            const qsizetype Length = std::min(Text.size(), FSearch.size());
            if (Text.left(Length).compare(FSearch.left(Length), Qt::CaseInsensitive) != 0) continue;
            setCurrentIndex(Block);
            scrollTo(Block);
            break;
        }
    }
    // Reported even when no block matched.
    if (OnSearchText) OnSearchText(FSearch);
}

void TQXUcdView::EndSearch() {
    FSearchTimer.stop();
    FSearch.clear();
    if (OnSearchText) OnSearchText(FSearch);
}

void TQXUcdView::timerEvent(QTimerEvent* Event) {
    // Only the search timer ends the search; other timers belong to QTreeView.
    if (Event->timerId() == FSearchTimer.timerId()) EndSearch();
    else QTreeView::timerEvent(Event);
}

void TQXUcdView::dataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&) { viewport()->update(); }
