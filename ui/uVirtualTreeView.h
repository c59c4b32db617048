#pragma once
// A tree view for models two levels deep (top-level rows with child rows, e.g. files and their
// strings) that lays out and measures only the rows it shows. QTreeView keeps an entry per
// expanded row and asks the model about each; over millions of strings that alone takes seconds.
// Here a flat row number maps to (top row, child) through prefix sums over the top-level rows, the
// vertical scroll bar counts rows, and heights are measured for the rows painted or passed over.
#include <QAbstractItemView>
#include <QHeaderView>
#include <cstdint>
#include <functional>
#include <vector>

class TQXVirtualTreeView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit TQXVirtualTreeView(QWidget* Parent = nullptr);
    ~TQXVirtualTreeView() override;

    // The height of a row (given by its column-0 index); unset: the tallest delegate size hint of
    // the row's visible cells. Called only for rows that are painted or scrolled past.
    std::function<int(const QModelIndex&)> OnMeasureItem;

    QHeaderView* header() const { return FHeader; }
    // The width of one level of indent, as in QTreeView.
    int indentation() const { return FIndent; }
    void setIndentation(int Value);

    // As in QTreeView: the focus rect spans the whole row instead of the current cell.
    bool allColumnsShowFocus() const { return FAllColumnsShowFocus; }
    void setAllColumnsShowFocus(bool Value);

    bool isExpanded(const QModelIndex& Index) const;
    void expand(const QModelIndex& Index);
    void collapse(const QModelIndex& Index);
    void setExpanded(const QModelIndex& Index, bool Expanded);
    // Both are O(top-level rows); neither emits expanded/collapsed per row.
    void expandAll();
    void collapseAll();
    // The next/previous visible row (same column); invalid past the ends.
    QModelIndex indexBelow(const QModelIndex& Index) const;
    QModelIndex indexAbove(const QModelIndex& Index) const;

    // Rows shown when everything above is scrolled away: visible top-level rows plus the children
    // of the expanded ones.
    int64_t visibleRowCount() const;
    // The flat row of a visible index (-1 for hidden or invalid), and back.
    int64_t flatRow(const QModelIndex& Index) const;
    QModelIndex indexAtFlatRow(int64_t Flat, int Column = 0) const;
    // The first flat row shown at the top of the viewport.
    int64_t firstShownRow() const;

    void setModel(QAbstractItemModel* Model) override;
    void setSelectionModel(QItemSelectionModel* SelectionModel) override;
    QRect visualRect(const QModelIndex& Index) const override;
    void scrollTo(const QModelIndex& Index, ScrollHint Hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& Point) const override;
    int sizeHintForColumn(int Column) const override;
    void reset() override;
    void doItemsLayout() override;

signals:
    void expanded(const QModelIndex& Index);
    void collapsed(const QModelIndex& Index);

protected slots:
    void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight, const QList<int>& Roles = {}) override;
    void rowsInserted(const QModelIndex& Parent, int First, int Last) override;
    void rowsAboutToBeRemoved(const QModelIndex& Parent, int First, int Last) override;
    void updateGeometries() override;

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& Index) const override;
    void setSelection(const QRect& Rect, QItemSelectionModel::SelectionFlags Flags) override;
    QRegion visualRegionForSelection(const QItemSelection& Selection) const override;
    void scrollContentsBy(int Dx, int Dy) override;
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // A row laid out in the viewport.
    struct TShownRow {
        int64_t Flat;
        QModelIndex Index; // column 0
        int Top, Height;
    };

    void InvalidateRows();
    void InvalidateCounts();
    void EnsureCounts() const;
    void EnsureRows() const;
    void RecomputeStarts() const;
    int RowHeight(const QModelIndex& Index) const;
    int DefaultRowHeight() const;
    int Depth(const QModelIndex& Index) const { return Index.parent().isValid() ? 1 : 0; }
    QRect CellRect(const TShownRow& Row, int Column) const;
    QRect BranchRect(const TShownRow& Row) const;
    const TShownRow* ShownRowAtY(int Y) const;
    // The flat row at Y, extrapolated with the default height outside the shown rows.
    int64_t FlatRowAtY(int Y) const;
    int RowTopOf(int64_t Flat) const;
    // The first row of a viewport whose bottom row is Flat.
    int64_t TopForBottom(int64_t Flat, int Height) const;
    // The row a page key moves to from Flat (Direction -1: up, +1: down).
    int64_t PageFrom(int64_t Flat, int Direction) const;
    void ScrollToFlat(int64_t First);
    void SelectFlatRange(int64_t From, int64_t To, QItemSelectionModel::SelectionFlags Flags);
    void PaintRow(QPainter& Painter, const TShownRow& Row, const QStyleOptionViewItem& Base);
    bool ToggleAt(const QPoint& Point, bool DecorationOnly);
    void ColumnsChanged();

    QHeaderView* FHeader;
    std::vector<QMetaObject::Connection> FModelConnections;
    int FIndent;
    bool FAllColumnsShowFocus = false;
    // Per top-level row: expanded flag, child count; FStart[i] = flat row of top row i.
    mutable std::vector<char> FExpanded;
    mutable std::vector<int> FChildCount;
    mutable std::vector<int64_t> FStart;
    mutable bool FCountsValid = false;
    mutable std::vector<TShownRow> FShownRows;
    mutable bool FRowsValid = false;
    mutable int FDefaultHeight = 0;
};
