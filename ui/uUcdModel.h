#pragma once
// The character table as a two-level model: one top-level row per Unicode block, under it one row
// per 16 code points. Everything is read from the table on demand; only the check state of each
// block is cached, since it covers up to 65 536 code points, and dropped by range when checks change.
#include <QAbstractItemModel>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "charset/uCharList.h"

class TQXUcdModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Column 0 holds the tree and the check box, 1..16 one code point each, 17 fills the rest.
    enum { ColTree = 0, ColFirstChar = 1, ColLastChar = 16, ColumnCount = 18 };
    static constexpr UCS4Char RowSize = 16;
    // The code point of a cell (an int, -1 for none).
    static constexpr int CodePointRole = Qt::UserRole + 1;

    explicit TQXUcdModel(TQXCharList& Chars, QObject* Parent = nullptr);

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    TQXCharList& Chars() const { return FChars; }
    bool IsBlock(const QModelIndex& Index) const { return Index.isValid() && Index.internalId() == 0; }
    bool IsRow(const QModelIndex& Index) const { return Index.isValid() && Index.internalId() != 0; }
    // The block of a block or row node.
    const TQXBlock& BlockOf(const QModelIndex& Index) const;
    // The first code point of a row node (F + 16r).
    UCS4Char RowFirst(const QModelIndex& Index) const;
    // The last code point of a row node, never past the block's end.
    UCS4Char RowLast(const QModelIndex& Index) const;
    // The code point of a code point cell up to the block's end, else none.
    std::optional<UCS4Char> CodePoint(const QModelIndex& Index) const;
    // Row check state: that of its first code point, partial when another of the row differs.
    Qt::CheckState RowCheckState(const QModelIndex& Index) const;
    Qt::CheckState BlockCheckState(int Block) const;
    // The row node holding CP (first block in list order that holds it), else invalid.
    QModelIndex FindRow(UCS4Char CP, int Column = ColTree) const;

    // The checked set changed between First and Last: drops the cached block states there and tells
    // the views about those rows and blocks.
    void ChecksChanged(UCS4Char First, UCS4Char Last);
    // The whole checked set may have changed.
    void AllChecksChanged();
    // The blocks or the table are replaced by Change (run between the reset's begin and end): the
    // views start again.
    void Reload(const std::function<void()>& Change = {});

    // The code point of a cell, shown as text: a space for what cannot stand as a character.
    static QString CharText(UCS4Char CP);

private:
    static constexpr int8_t StateUnknown = -1;
    int RowCountOf(const TQXBlock& Block) const;

    TQXCharList& FChars;
    mutable std::vector<int8_t> FBlockState; // Qt::CheckState per block, or StateUnknown
};
