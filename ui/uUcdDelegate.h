#pragma once
// Paints the character grid: each code point cell in the colour of its category, a hatched rounded
// mark on checked code points, the pending selection highlighted over them, the character in the
// grid's large character font; grid lines between all cells.
#include <QFont>
#include <QStyledItemDelegate>

#include "charset/uCharsSelection.h"

class QAbstractItemView;
class TQXUcdModel;

class TQXUcdDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Selection: the frame's pending selection, read at every paint.
    TQXUcdDelegate(const TQXUcdModel& Model, const TQXCharsSelection& Selection, QAbstractItemView* View);

    // The font of the characters (the header's font).
    void SetCharFont(const QFont& Font) { FCharFont = Font; }
    const QFont& CharFont() const { return FCharFont; }
    // Heights of block nodes and of rows of code points.
    void SetRowHeights(int BlockHeight, int CharRowHeight);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

    // A 0x00BBGGRR colour of the table; 0 (none of its own) is Fallback.
    static QColor TableColor(int32_t Color, const QColor& Fallback);

private:
    void PaintCodePoint(QPainter* Painter, const QStyleOptionViewItem& Option, UCS4Char CP) const;

    const TQXUcdModel& FModel;
    const TQXCharsSelection& FSelection;
    QAbstractItemView* FView;
    QFont FCharFont;
    int FBlockHeight = 24;
    int FCharRowHeight = 72;
};
