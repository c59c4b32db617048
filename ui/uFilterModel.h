#pragma once
// The engine's filter list as a tree: one row per pattern (with a check box that enables it) and a
// last "[New Pattern]" row, each with the filter options beneath it. Reads the list in place; the
// filter frame changes list and tree together through this model, and a change of the list made
// elsewhere resets the tree.
#include <QAbstractItemModel>
#include <QString>

#include "base/uSignal.h"
#include "filters/uFilters.h"

class TQXFilterModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { ColPattern, ColValue, ColCount };

    // NewItem backs the "[New Pattern]" row; both outlive the model.
    TQXFilterModel(TQXFilterList& List, TQXFilterData& NewItem, QObject* Parent = nullptr);

    // The pattern of a node's top-level row (the "[New Pattern]" row's pattern for its options).
    TQXFilterData* NodeFilter(const QModelIndex& Index) const;
    // The top-level row (column 0) a node belongs to.
    QModelIndex RootNode(const QModelIndex& Index) const;
    // The filter value an option row shows, or -1 for a top-level row.
    int NodeOption(const QModelIndex& Index) const;
    bool IsNewItem(const QModelIndex& Index) const { return NodeFilter(Index) == &FNewItem; }
    QModelIndex NewItemIndex() const { return index(FList.Count(), 0); }
    // What an option row shows in the value column.
    static QString OptionText(const TQXFilterData& Filter, TQXFilter Option);

    // Appends an enabled copy of the "[New Pattern]" row's pattern to the list, shown just above
    // that row; returns its row.
    QModelIndex AddNewItem();
    // Removes the pattern of a top-level row from the list.
    void DeletePattern(const QModelIndex& Index);
    // Empties the list.
    void Clear();
    // Shows the list anew (after another list was loaded).
    void Reload();
    // Tells the views that every pattern and option may show another value.
    void Repaint();

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    // Option rows carry their pattern's address; the dependents of qxfNeigbor carry it with bit 0 set.
    static constexpr quintptr DependentBit = 1;
    TQXFilterData* FilterOfRow(int Row) const { return Row < FList.Count() ? &FList[Row] : &FNewItem; }
    int RowOfFilter(const TQXFilterData* Filter) const;
    void ListChanged(uint8_t Option);

    TQXFilterList& FList;
    TQXFilterData& FNewItem;
    int FOwnChange = 0; // inside a change of our own: the list's notice needs no reset
    TQXScopedConnection FChanged;
};
