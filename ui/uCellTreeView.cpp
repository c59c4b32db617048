#include "ui/uCellTreeView.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "ui/uVirtualTreeEditor.h"

TQXCellTreeView::TQXCellTreeView(QWidget* Parent) : QTreeView(Parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(false);
    setTabKeyNavigation(false);
}

bool TQXCellTreeView::CanFocus(const QModelIndex& Index) const {
    return Index.isValid() && (!OnFocusChanging || OnFocusChanging(Index));
}

void TQXCellTreeView::EndEditing() {
    if (state() == EditingState) EndCellEditing(*this);
}

QPoint TQXCellTreeView::CurrentMenuPoint() const {
    QRect Rect = visualRect(currentIndex());
    return Rect.isValid() ? Rect.center() : QPoint(0, 0);
}

QModelIndex TQXCellTreeView::FocusableCell(const QModelIndex& Row, int Column) const {
    QModelIndex Cell = Row.siblingAtColumn(Column);
    if (CanFocus(Cell)) return Cell;
    for (int c = 0; c < model()->columnCount(Row.parent()); ++c) {
        Cell = Row.siblingAtColumn(c);
        if (CanFocus(Cell)) return Cell;
    }
    return {};
}

QModelIndex TQXCellTreeView::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
    QModelIndex Target = QTreeView::moveCursor(Action, Modifiers);
    if (!Target.isValid() || CanFocus(Target)) return Target;
    // Rows that refuse the focus are stepped over in the direction of the move, keeping the column.
    bool Down = Action == MoveDown || Action == MovePageDown || Action == MoveHome || Action == MoveNext;
    bool Up = Action == MoveUp || Action == MovePageUp || Action == MoveEnd || Action == MovePrevious;
    if (!Down && !Up) {
        // Left/Right into a refused column: stay on the row, in a cell it allows.
        QModelIndex Cell = FocusableCell(Target, currentIndex().column());
        return Cell.isValid() && Cell.row() == currentIndex().row() && Cell.parent() == currentIndex().parent()
                   ? Cell : currentIndex();
    }
    int Column = currentIndex().isValid() ? currentIndex().column() : Target.column();
    for (QModelIndex Row = Target; Row.isValid(); Row = Down ? indexBelow(Row) : indexAbove(Row)) {
        QModelIndex Cell = FocusableCell(Row, Column);
        if (Cell.isValid()) return Cell;
    }
    // Nothing further that way: Home/End turn round, the others stay.
    if (Action == MoveHome || Action == MoveEnd)
        for (QModelIndex Row = Target; Row.isValid(); Row = Down ? indexAbove(Row) : indexBelow(Row)) {
            QModelIndex Cell = FocusableCell(Row, Column);
            if (Cell.isValid()) return Cell;
        }
    return currentIndex();
}

void TQXCellTreeView::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    // A click on a refused cell leaves the focus where it was.
    // Going back opens no editor there: the click has closed (and stored) the one it had, and a
    // second opening would apply the click to it once more.
    if (Current.isValid() && !CanFocus(Current) && Previous != Current) {
        bool Was = std::exchange(FReverting, true);
        selectionModel()->setCurrentIndex(CanFocus(Previous) ? Previous : QModelIndex(),
                                          QItemSelectionModel::ClearAndSelect);
        FReverting = Was;
        return;
    }
    QTreeView::currentChanged(Current, Previous);
}

void TQXCellTreeView::keyPressEvent(QKeyEvent* Event) {
    FClickEditPending = false;
    bool MenuKey = Event->key() == Qt::Key_Menu ||
                   (Event->key() == Qt::Key_F10 && Event->modifiers() == Qt::ShiftModifier);
    if (MenuKey) {
        if (!currentIndex().isValid()) {
            QModelIndex First = moveCursor(MoveHome, Qt::NoModifier);
            if (First.isValid()) setCurrentIndex(First);
        }
        scrollTo(currentIndex());
        emit customContextMenuRequested(CurrentMenuPoint());
        Event->accept();
        return;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && state() != EditingState &&
        currentIndex().isValid()) {
        QTreeView::edit(currentIndex());
        Event->accept();
        return;
    }
    QTreeView::keyPressEvent(Event);
}

bool TQXCellTreeView::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
    if ((FReverting && Trigger == CurrentChanged) || FMenuPress) return false;
    if (Trigger == SelectedClicked) {
        bool Result = QTreeView::edit(Index, Trigger, Event);
        FClickEditPending = Result;
        return Result;
    }
    // The delayed edit of a click (it comes from the view's timer, without an event) counts as a click.
    bool Delayed = Trigger == AllEditTriggers && !Event && std::exchange(FClickEditPending, false);
    bool Was = std::exchange(FMouseEditing, FMouseEditing || Delayed);
    bool Result = QTreeView::edit(Index, Trigger, Event);
    FMouseEditing = Was;
    return Result;
}

void TQXCellTreeView::mousePressEvent(QMouseEvent* Event) {
    FClickEditPending = false;
    // Another button focuses the cell for the menu that follows, without editing it.
    bool Left = Event->button() == Qt::LeftButton;
    bool WasMenu = std::exchange(FMenuPress, !Left);
    bool Was = std::exchange(FMouseEditing, Left);
    QTreeView::mousePressEvent(Event);
    FMouseEditing = Was;
    FMenuPress = WasMenu;
}

void TQXCellTreeView::mouseReleaseEvent(QMouseEvent* Event) {
    bool Was = std::exchange(FMouseEditing, true);
    QTreeView::mouseReleaseEvent(Event);
    FMouseEditing = Was;
}

void TQXCellTreeView::drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QTreeView::drawRow(Painter, Option, Index);
    Painter->save();
    Painter->setPen(palette().color(QPalette::Midlight));
    const QRect& Row = Option.rect;
    Painter->drawLine(Row.left(), Row.bottom(), Row.right(), Row.bottom());
    for (int c = 0; c + 1 < header()->count(); ++c) {
        int X = header()->sectionViewportPosition(header()->logicalIndex(c)) + header()->sectionSize(header()->logicalIndex(c)) - 1;
        Painter->drawLine(X, Row.top(), X, Row.bottom());
    }
    Painter->restore();
}
