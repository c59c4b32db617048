#pragma once
// A tree view whose focus moves only to the cells its frame allows, opened for editing from the
// keyboard (F2, Enter) and whose context menu also opens from the keyboard on the current row.
#include <QTreeView>
#include <functional>

class TQXCellTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TQXCellTreeView(QWidget* Parent = nullptr);

    // Whether a cell may take the focus; unset: every cell may.
    std::function<bool(const QModelIndex& Index)> OnFocusChanging;

    bool CanFocus(const QModelIndex& Index) const;
    using QTreeView::edit;
    // Stores and closes the open editor of the current cell, if any.
    void EndEditing();
    // The point in the viewport where a menu opened from the keyboard appears.
    QPoint CurrentMenuPoint() const;
    // True while the view handles a mouse click, so an editor can tell a click from a key.
    bool MouseEditing() const { return FMouseEditing; }

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    // Rows with grid lines between the cells.
    void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;

private:
    // The first cell of Row that may take the focus, trying Column first.
    QModelIndex FocusableCell(const QModelIndex& Row, int Column) const;

    bool FMouseEditing = false;
    bool FMenuPress = false;        // a press of another button than the left one
    bool FReverting = false;        // the focus goes back from a cell it may not take
    bool FClickEditPending = false; // a click on the focused cell opens its editor after a delay
};
