/*
 * Paints the cells of the character grid and sizes its rows. Each code-point cell is filled with
 * its table colour, then given the checked mark, then the translucent pending selection, then the
 * character, so each later layer sits on top. Tree cells use the default painting. Every cell
 * draws its right and bottom edges, and together these form the grid.
 */
#include "ui/uUcdDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <cmath>

#include "ui/uUcdModel.h"

TQXUcdDelegate::TQXUcdDelegate(const TQXUcdModel& Model, const TQXCharsSelection& Selection, QAbstractItemView* View)
    : QStyledItemDelegate(View), FModel(Model), FSelection(Selection), FView(View), FCharFont(View->font()) {}

void TQXUcdDelegate::SetRowHeights(int BlockHeight, int CharRowHeight) {
    FBlockHeight = BlockHeight;
    FCharRowHeight = CharRowHeight;
}

QColor TQXUcdDelegate::TableColor(int32_t Color, const QColor& Fallback) {
    if (Color == 0) return Fallback;
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QSize TQXUcdDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    // Block nodes and code-point rows each take one fixed height; the width follows the view.
    return QSize(Option.rect.width(), FModel.IsBlock(Index) ? FBlockHeight : FCharRowHeight);
}

void TQXUcdDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QStyleOptionViewItem Plain(Option);
    // Selection and focus rectangle are not shown; the pending selection is painted instead.
    Plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // Character columns past a block's last code point have no code point, so they get only the
    // grid lines.
    if (const std::optional<UCS4Char> CP = FModel.CodePoint(Index)) PaintCodePoint(Painter, Plain, *CP);
    else if (Index.column() == TQXUcdModel::ColTree) QStyledItemDelegate::paint(Painter, Plain, Index);

    Painter->save();
    Painter->setPen(Option.palette.color(QPalette::Mid));
    const QRect& R = Option.rect;
    // Only the right and bottom edges are drawn, so each line between two neighbouring cells is
    // drawn once.
    Painter->drawLine(R.topRight(), R.bottomRight());
    Painter->drawLine(R.bottomLeft(), R.bottomRight());
    Painter->restore();
}

void TQXUcdDelegate::PaintCodePoint(QPainter* Painter, const QStyleOptionViewItem& Option, UCS4Char CP) const {
    const TQXCharList& Chars = FModel.Chars();
    const QRect& Cell = Option.rect;
    Painter->save();
    Painter->fillRect(Cell, TableColor(Chars.GetColor(CP), Option.palette.color(QPalette::Base)));
    if (Chars.GetChecked(CP)) {
        // The mark sits 5% inside the cell on each side: a 72×40 cell gives Dx 4 and Dy 2.
        const int Dx = int(std::lround(Cell.width() * 0.05)), Dy = int(std::lround(Cell.height() * 0.05));
        const QRect Mark = Cell.adjusted(Dx, Dy, -Dx, -Dy);
        const QColor Color = FView->palette().color(QPalette::Active, QPalette::Highlight);
        Painter->setRenderHint(QPainter::Antialiasing);
        Painter->setPen(Color);
        Painter->setBrush(QBrush(Color, Qt::DiagCrossPattern));
        // The corner ellipse is half the mark's width and height.
        Painter->drawRoundedRect(QRectF(Mark), Mark.width() / 4.0, Mark.height() / 4.0);
        Painter->setBrush(Qt::NoBrush);
    }
    if (FSelection.Allowed && CharRangesContain(FSelection.Range, CP)) {
        // Translucent, so that the colour and the mark stay visible under the selection.
        QColor Highlight = FView->palette().color(FView->hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        Highlight.setAlpha(FView->hasFocus() ? 120 : 70);
        Painter->fillRect(Cell, Highlight);
    }
    Painter->setFont(FCharFont);
    Painter->setPen(Option.palette.color(QPalette::Text));
    Painter->drawText(Cell, Qt::AlignCenter, TQXUcdModel::CharText(CP));
    Painter->restore();
}
