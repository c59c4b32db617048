/*
 * Presents the engine's filter list as a tree of up to three levels. Top rows are the patterns
 * followed by a "[New Pattern]" row; each has the top options beneath it, and the qxfNeigbor
 * option has its dependents beneath it. An index's internal id tells its level: zero for top rows,
 * the pattern's address for option rows, and that address with DependentBit set for dependents.
 * NodeFilter, NodeOption and parent decode this without any node storage. Changes made through the
 * model raise FOwnChange so the list's own notice causes no second reset; changes made elsewhere
 * reset the tree, and option-only notices repaint it.
 */
#include "ui/uFilterModel.h"

#include <algorithm>
#include <iterator>

#include "strings/uStrings.h"
#include "ui/fBaseFrame.h"

namespace {
// The number of option rows beneath every top-level row.
constexpr int TopOptionCount = int(std::size(FilterTopOptions));
const char* const NewPatternCaption = "[New Pattern]";
} // namespace

TQXFilterModel::TQXFilterModel(TQXFilterList& List, TQXFilterData& NewItem, QObject* Parent)
    : QAbstractItemModel(Parent), FList(List), FNewItem(NewItem) {
    // Every Changed notice of the list reaches ListChanged while FChanged holds the connection.
    FChanged = TQXScopedConnection(FList.Changed, [this](uint8_t Option) { ListChanged(Option); });
}

void TQXFilterModel::ListChanged(uint8_t Option) {
    // A structural change resets the tree unless this model made it (FOwnChange above 0); its own
    // begin/end calls have already informed the views. Any other notice only repaints.
    if (Option == QXFilterListChanged) {
        if (FOwnChange == 0) Reload();
        return;
    }
    Repaint();
}

// A dataChanged range covers siblings of one parent, so top rows, each row's options and each
// option's dependents are reported one parent at a time.
void TQXFilterModel::Repaint() {
    int Rows = rowCount();
    // Rows is at least 1 because the "[New Pattern]" row always exists, so this range is never
    // empty.
    emit dataChanged(index(0, 0), index(Rows - 1, ColCount - 1));
    for (int r = 0; r < Rows; ++r) {
        QModelIndex Row = index(r, 0);
        emit dataChanged(index(0, 0, Row), index(TopOptionCount - 1, ColCount - 1, Row));
        for (int o = 0; o < TopOptionCount; ++o) {
            QModelIndex Option = index(o, 0, Row);
            if (int Dependents = rowCount(Option))
                emit dataChanged(index(0, 0, Option), index(Dependents - 1, ColCount - 1, Option));
        }
    }
}

// Finds a pattern by address. A pointer not in the list, such as FNewItem, gives Count, the "[New
// Pattern]" row.
int TQXFilterModel::RowOfFilter(const TQXFilterData* Filter) const {
    for (int r = 0; r < FList.Count(); ++r)
        if (&FList[r] == Filter) return r;
    return FList.Count(); // the "[New Pattern]" row
}

TQXFilterData* TQXFilterModel::NodeFilter(const QModelIndex& Index) const {
    if (!Index.isValid()) return nullptr;
    // A top row's pattern comes from its row; option rows carry the address in their id, with
    // DependentBit masked off.
    if (Index.internalId() == 0) return FilterOfRow(Index.row());
    return reinterpret_cast<TQXFilterData*>(Index.internalId() & ~DependentBit);
}

QModelIndex TQXFilterModel::RootNode(const QModelIndex& Index) const {
    TQXFilterData* Filter = NodeFilter(Index);
    return Filter ? index(RowOfFilter(Filter), 0) : QModelIndex();
}

int TQXFilterModel::NodeOption(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.internalId() == 0) return -1;
    // Dependent rows index the neighbor option's Dependents list; other option rows index
    // FilterTopOptions by row.
    if (Index.internalId() & DependentBit) return FilterOptionInfos()[qxfNeigbor].Dependents.at(Index.row());
    return FilterTopOptions[Index.row()];
}

QString TQXFilterModel::OptionText(const TQXFilterData& Filter, TQXFilter Option) {
    const TQXVariant& Value = Filter.GetOption(Option);
    if (FilterOptionInfos()[Option].ValueType == otBool) {
        try {
            // BoolOption may throw EConvertError; the raw text is then returned below.
            return Filter.BoolOption(Option) ? QXStrings::SYes : QXStrings::SNo;
        } catch (const EConvertError&) {
            // A stored text that is no Boolean is shown as it is.
        }
    }
    return QXStr(Value.AsString());
}

QModelIndex TQXFilterModel::AddNewItem() {
    int Row = FList.Count();
    // The counter is raised before inserting, so the list's Changed notice from AddCopy does not
    // reset the tree mid-insert. The new pattern takes the row the "[New Pattern]" row had, e.g.
    // with 3 patterns it lands at row 3 and that row moves to 4.
    ++FOwnChange;
    beginInsertRows({}, Row, Row);
    try {
        FList.AddCopy(FNewItem);
    } catch (...) {
        endInsertRows();
        --FOwnChange;
        throw;
    }
    endInsertRows();
    --FOwnChange;
    return index(Row, 0);
}

void TQXFilterModel::DeletePattern(const QModelIndex& Index) {
    QModelIndex Root = RootNode(Index);
    // Any node resolves to its top row first, so deleting from an option row deletes its pattern;
    // the "[New Pattern]" row cannot be deleted.
    if (!Root.isValid() || IsNewItem(Root)) return;
    int Row = Root.row();
    ++FOwnChange;
    beginRemoveRows({}, Row, Row);
    FList.Delete(&FList[Row]);
    endRemoveRows();
    --FOwnChange;
}

void TQXFilterModel::Clear() {
    ++FOwnChange;
    beginResetModel();
    FList.Clear();
    endResetModel();
    --FOwnChange;
}

void TQXFilterModel::Reload() {
    beginResetModel();
    endResetModel();
}

QModelIndex TQXFilterModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Row < 0 || Column < 0 || Column >= ColCount) return {};
    // Top-level rows run from 0 to Count inclusive; the extra row is "[New Pattern]".
    if (!Parent.isValid()) return Row <= FList.Count() ? createIndex(Row, Column, quintptr(0)) : QModelIndex();
    if (Row >= rowCount(Parent)) return {};
    TQXFilterData* Filter = NodeFilter(Parent);
    quintptr Id = reinterpret_cast<quintptr>(Filter);
    // Children of a top row carry the bare pattern address; children of an option row carry it
    // with DependentBit set.
    return createIndex(Row, Column, Parent.internalId() == 0 ? Id : Id | DependentBit);
}

QModelIndex TQXFilterModel::parent(const QModelIndex& Child) const {
    if (!Child.isValid() || Child.internalId() == 0) return {};
    TQXFilterData* Filter = NodeFilter(Child);
    // An option row's parent is its pattern's top row.
    if (!(Child.internalId() & DependentBit)) return index(RowOfFilter(Filter), 0);
    // A dependent's parent is the qxfNeigbor option row, found by that option's position in
    // FilterTopOptions. The parent index is built with the bare address, as index() gives it.
    int NeigborRow = int(std::find(FilterTopOptions, FilterTopOptions + TopOptionCount, qxfNeigbor) - FilterTopOptions);
    return createIndex(NeigborRow, 0, reinterpret_cast<quintptr>(Filter));
}

int TQXFilterModel::rowCount(const QModelIndex& Parent) const {
    // One more than the list for the "[New Pattern]" row.
    if (!Parent.isValid()) return FList.Count() + 1;
    // Only column 0 has children.
    if (Parent.column() != 0) return 0;
    if (Parent.internalId() == 0) return TopOptionCount;
    if (Parent.internalId() & DependentBit) return 0;
    // An option row has as many children as its option has dependents, possibly none.
    return int(FilterOptionInfos()[NodeOption(Parent)].Dependents.size());
}

int TQXFilterModel::columnCount(const QModelIndex&) const { return ColCount; }

QVariant TQXFilterModel::data(const QModelIndex& Index, int Role) const {
    TQXFilterData* Filter = NodeFilter(Index);
    if (!Filter) return {};
    int Option = NodeOption(Index);
    if (Option < 0) {
        if (Index.column() != ColPattern) return {};
        // The "[New Pattern]" row shows its caption but edits its actual pattern, and it has no
        // check box.
        if (Role == Qt::DisplayRole) return Filter == &FNewItem ? QString(NewPatternCaption) : QXStr(Filter->Pattern());
        if (Role == Qt::EditRole) return QXStr(Filter->Pattern());
        if (Role == Qt::CheckStateRole && Filter != &FNewItem) return Filter->Checked() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (Role == Qt::DisplayRole || Role == Qt::EditRole) {
        if (Index.column() == ColPattern) return QXStr(FilterOptionInfos()[Option].Name);
        return OptionText(*Filter, TQXFilter(Option));
    }
    if (Role == Qt::TextAlignmentRole && Index.column() == ColValue) return int(Qt::AlignCenter);
    return {};
}

bool TQXFilterModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    // Only the check boxes are set through the model; texts and values go through the frame.
    TQXFilterData* Filter = NodeFilter(Index);
    // Only the check state of an existing pattern's top row is accepted here.
    if (Role != Qt::CheckStateRole || !Filter || Filter == &FNewItem || NodeOption(Index) >= 0) return false;
    Filter->SetChecked(Value.toInt() == Qt::Checked);
    emit dataChanged(Index, Index, {Qt::CheckStateRole});
    return true;
}

QVariant TQXFilterModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section == ColPattern)
        return QStringLiteral("Pattern Text");
    return {};
}

Qt::ItemFlags TQXFilterModel::flags(const QModelIndex& Index) const {
    TQXFilterData* Filter = NodeFilter(Index);
    if (!Filter) return Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (NodeOption(Index) < 0) {
        if (Index.column() != ColPattern) return Flags;
        Flags |= Qt::ItemIsEditable;
        if (Filter != &FNewItem) Flags |= Qt::ItemIsUserCheckable;
        return Flags;
    }
    // Option rows edit only their value column; the name column is enabled but not selectable.
    return Index.column() == ColValue ? Flags | Qt::ItemIsEditable : Qt::ItemIsEnabled;
}
