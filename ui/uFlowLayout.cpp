/*
 * Keeps its own list of layout items and places them left to right in rows through DoLayout.
 * setGeometry calls DoLayout to place the items, and heightForWidth calls it only to measure, so
 * the height reported for a width is the height a placement at that width produces. The layout
 * owns the items added to it, and the destructor deletes every item still held.
 */
#include "ui/uFlowLayout.h"

#include <QWidget>
#include <algorithm>

TQXFlowLayout::TQXFlowLayout(QWidget* Parent, int Spacing) : QLayout(Parent) {
    setSpacing(Spacing);
    setContentsMargins(0, 0, 0, 0);
}

TQXFlowLayout::~TQXFlowLayout() {
    while (QLayoutItem* Item = takeAt(0)) delete Item;
}

void TQXFlowLayout::addItem(QLayoutItem* Item) { FItems.append(Item); }

QLayoutItem* TQXFlowLayout::takeAt(int Index) {
    if (Index < 0 || Index >= FItems.size()) return nullptr;
    return FItems.takeAt(Index);
}

QSize TQXFlowLayout::minimumSize() const {
    QSize Size;
    // Any item may end up alone in a row, so the minimum is the largest single item's minimum
    // rather than a sum.
    for (const QLayoutItem* Item : FItems) Size = Size.expandedTo(Item->minimumSize());
    const QMargins Margins = contentsMargins();
    return Size + QSize(Margins.left() + Margins.right(), Margins.top() + Margins.bottom());
}

void TQXFlowLayout::setGeometry(const QRect& Rect) {
    QLayout::setGeometry(Rect);
    DoLayout(Rect, true);
}

int TQXFlowLayout::DoLayout(const QRect& Rect, bool Apply) const {
    const QRect Area = Rect.marginsRemoved(contentsMargins());
    int X = Area.x(), Y = Area.y(), RowHeight = 0;
    for (QLayoutItem* Item : FItems) {
        if (Item->isEmpty()) continue; // a hidden widget takes no place
        const QSize Size = Item->sizeHint();
        // A row always takes its first item, however narrow the area.
        if (X > Area.x() && X + Size.width() > Area.right() + 1) {
            // Example: the area starts at x 0 and is 100 wide (right 99), with spacing 2 and items
            // 60 wide. The first item goes at X 0, and X becomes 62. For the second item 62 + 60 =
            // 122 > 100, so it wraps to X 0 and Y grows by the row's height plus 2.
            X = Area.x();
            Y += RowHeight + spacing();
            RowHeight = 0;
        }
        if (Apply) Item->setGeometry(QRect(QPoint(X, Y), Size));
        X += Size.width() + spacing();
        RowHeight = std::max(RowHeight, Size.height());
    }
    const QMargins Margins = contentsMargins();
    // The height counts from Rect's top, so the top margin is already in Y and only the bottom
    // margin is added here; with no visible item the result is just the two margins.
    return Y + RowHeight - Rect.y() + Margins.bottom();
}
