/*
 * Presents the character list's Unicode blocks as a tree: one top-level node per block, with rows
 * of RowSize code points beneath it. Each row has one column per code point plus a tree column
 * that carries tristate check states. Positions are computed from the block's first code point and
 * the row number, and each row's internal id records its block. Block check states are cached in
 * FBlockState and recomputed lazily; ChecksChanged clears the cached blocks a change overlaps and
 * tells views which cells to repaint, and Reload wraps wholesale changes in a reset.
 */
#include "ui/uUcdModel.h"

#include <algorithm>

namespace {
// Row nodes carry their block's index plus one; block nodes carry 0.
quintptr RowTag(int Block) { return quintptr(Block) + 1; }
} // namespace

TQXUcdModel::TQXUcdModel(TQXCharList& Chars, QObject* Parent)
    : QAbstractItemModel(Parent), FChars(Chars), FBlockState(Chars.Blocks().size(), StateUnknown) {}

int TQXUcdModel::RowCountOf(const TQXBlock& Block) const {
    // The row count rounds up. If RowSize were 16, the block U+0100..U+017F (128 code points)
    // would give 8 rows; a block whose last code point is below its first gives none.
    return Block.Last() < Block.First() ? 0 : int((Block.Last() - Block.First()) / RowSize + 1);
}

QModelIndex TQXUcdModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Row < 0 || Column < 0 || Column >= ColumnCount) return {};
    if (!Parent.isValid()) return Row < int(FChars.Blocks().size()) ? createIndex(Row, Column, quintptr(0)) : QModelIndex();
    // Only block nodes have children, so a row given as parent yields no index.
    if (!IsBlock(Parent) || Row >= RowCountOf(FChars.Blocks()[Parent.row()])) return {};
    return createIndex(Row, Column, RowTag(Parent.row()));
}

QModelIndex TQXUcdModel::parent(const QModelIndex& Child) const {
    if (!IsRow(Child)) return {};
    return createIndex(int(Child.internalId() - 1), 0, quintptr(0));
}

int TQXUcdModel::rowCount(const QModelIndex& Parent) const {
    if (!Parent.isValid()) return int(FChars.Blocks().size());
    if (IsBlock(Parent) && Parent.column() == 0) return RowCountOf(FChars.Blocks()[Parent.row()]);
    return 0;
}

int TQXUcdModel::columnCount(const QModelIndex&) const { return ColumnCount; }

const TQXBlock& TQXUcdModel::BlockOf(const QModelIndex& Index) const {
    return FChars.Blocks()[IsBlock(Index) ? Index.row() : int(Index.internalId() - 1)];
}

UCS4Char TQXUcdModel::RowFirst(const QModelIndex& Index) const {
    return BlockOf(Index).First() + UCS4Char(Index.row()) * RowSize;
}

UCS4Char TQXUcdModel::RowLast(const QModelIndex& Index) const {
    // A block's last row may be short; it ends at the block's last code point.
    return std::min(RowFirst(Index) + (RowSize - 1), BlockOf(Index).Last());
}

std::optional<UCS4Char> TQXUcdModel::CodePoint(const QModelIndex& Index) const {
    if (!IsRow(Index) || Index.column() < ColFirstChar || Index.column() > ColLastChar) return std::nullopt;
    const UCS4Char CP = RowFirst(Index) + UCS4Char(Index.column() - ColFirstChar);
    // Cells past the block's end in its last row hold no code point.
    if (CP > BlockOf(Index).Last()) return std::nullopt;
    return CP;
}

Qt::CheckState TQXUcdModel::RowCheckState(const QModelIndex& Index) const {
    const UCS4Char First = RowFirst(Index), Last = RowLast(Index);
    const bool Checked = FChars.GetChecked(First);
    for (UCS4Char CP = First + 1; CP <= Last; ++CP)
        if (FChars.GetChecked(CP) != Checked) return Qt::PartiallyChecked;
    return Checked ? Qt::Checked : Qt::Unchecked;
}

Qt::CheckState TQXUcdModel::BlockCheckState(int Block) const {
    // The cache is resized and cleared whenever the block list's size has changed, so a stale slot
    // is never read.
    if (FBlockState.size() != FChars.Blocks().size()) FBlockState.assign(FChars.Blocks().size(), StateUnknown);
    int8_t& State = FBlockState[Block];
    if (State == StateUnknown) {
        const TQXBlock& B = FChars.Blocks()[Block];
        const bool Checked = FChars.GetChecked(B.First());
        State = int8_t(Checked ? Qt::Checked : Qt::Unchecked);
        // The CP > First test ends the loop if CP wraps past the top of its type, since a wrapped
        // CP could never exceed Last.
        for (UCS4Char CP = B.First() + 1; CP <= B.Last() && CP > B.First(); ++CP)
            if (FChars.GetChecked(CP) != Checked) {
                State = int8_t(Qt::PartiallyChecked);
                break;
            }
    }
    return Qt::CheckState(State);
}

QString TQXUcdModel::CharText(UCS4Char CP) {
    // Values above U+10FFFF and surrogate code points are not characters on their own, so they are
    // shown as a space.
    if (CP > 0x10FFFF || (CP >= 0xD800 && CP <= 0xDFFF)) return QStringLiteral(" ");
    const char32_t Char = CP;
    return QString::fromUcs4(&Char, 1);
}

QVariant TQXUcdModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid()) return {};
    if (IsBlock(Index)) {
        if (Index.column() != ColTree) return {};
        const TQXBlock& Block = FChars.Blocks()[Index.row()];
        if (Role == Qt::DisplayRole)
            return QString::asprintf("%s (U+%.4x - U+%.4x)", Block.Name.c_str(), Block.First(), Block.Last());
        if (Role == Qt::CheckStateRole) return BlockCheckState(Index.row());
        return {};
    }
    if (Index.column() == ColTree) return Role == Qt::CheckStateRole ? QVariant(RowCheckState(Index)) : QVariant();
    const std::optional<UCS4Char> CP = CodePoint(Index);
    // The code point role answers for every character cell, with -1 for cells past the block's
    // end, before the other roles give up.
    if (Role == CodePointRole) return CP ? int(*CP) : -1;
    if (!CP) return {};
    if (Role == Qt::DisplayRole) return CharText(*CP);
    if (Role == Qt::ToolTipRole)
        return QString::asprintf("U+%.4x %s", *CP, FChars.GetCategoryName(*CP).c_str());
    return {};
}

Qt::ItemFlags TQXUcdModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled;
    if (Index.column() == ColTree) Flags |= Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate;
    if (IsRow(Index)) Flags |= Qt::ItemNeverHasChildren;
    return Flags;
}

QModelIndex TQXUcdModel::FindRow(UCS4Char CP, int Column) const {
    const TQXBlockList& Blocks = FChars.Blocks();
    for (size_t b = 0; b < Blocks.size(); ++b)
        if (Blocks[b].First() <= CP && CP <= Blocks[b].Last())
            return createIndex(int((CP - Blocks[b].First()) / RowSize), Column, RowTag(int(b)));
    return {};
}

void TQXUcdModel::ChecksChanged(UCS4Char First, UCS4Char Last) {
    // The range is accepted in either order.
    if (Last < First) std::swap(First, Last);
    const TQXBlockList& Blocks = FChars.Blocks();
    if (FBlockState.size() != Blocks.size()) FBlockState.assign(Blocks.size(), StateUnknown);
    for (size_t b = 0; b < Blocks.size(); ++b) {
        const TQXBlock& Block = Blocks[b];
        if (Block.Last() < First || Block.First() > Last) continue;
        FBlockState[b] = StateUnknown;
        const QModelIndex BlockIndex = createIndex(int(b), ColTree, quintptr(0));
        emit dataChanged(BlockIndex, BlockIndex, {Qt::CheckStateRole});
        // Only the rows that overlap the range are repainted, from the tree column to the last
        // character column.
        const int FromRow = int((std::max(First, Block.First()) - Block.First()) / RowSize);
        const int ToRow = int((std::min(Last, Block.Last()) - Block.First()) / RowSize);
        emit dataChanged(createIndex(FromRow, ColTree, RowTag(int(b))), createIndex(ToRow, ColumnCount - 1, RowTag(int(b))));
    }
}

void TQXUcdModel::AllChecksChanged() {
    if (FChars.Blocks().empty()) return;
    // Every block that overlaps 0..Blocks().Max() is invalidated and repainted.
    ChecksChanged(0, FChars.Blocks().Max());
}

void TQXUcdModel::Reload(const std::function<void()>& Change) {
    beginResetModel();
    // Change runs between the start and end of the reset, so views read no rows while the block
    // list changes; the cache is then rebuilt to the new block count.
    if (Change) Change();
    FBlockState.assign(FChars.Blocks().size(), StateUnknown);
    endResetModel();
}
