#pragma once
// The result tree as a model that reads the store in place: top-level row i is file i, child row j
// of a file is its string j + 1 (the file row itself shows string 0). Nothing is copied per string;
// what a row looks like is computed when a view asks for it.
#include <QAbstractItemModel>
#include <functional>

#include "base/uSignal.h"

class TQXList;
class TQXText;
struct TQXData;

class TQXResultModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { colFile, colText, ColumnCount };

    explicit TQXResultModel(TQXList& AList, QObject* Parent = nullptr);

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Index) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    bool hasChildren(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // Stores the UTF-8 text as the string's value; false where no string is shown.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

    // The file a row belongs to.
    int FileIndex(const QModelIndex& Index) const;
    // The string a row shows (the file row: string 0), or null for a file without strings.
    TQXText* NodeText(const QModelIndex& Index) const;
    // The string's index within its file (0 for the file row).
    int StringIndex(const QModelIndex& Index) const;
    // Whether the row's "Text" cell shows a string (and may be edited): not an error text, and not
    // the count a collapsed file with several strings shows.
    bool ShowsString(const QModelIndex& Index) const;
    // The position of the row among all rows shown with the present expansion.
    int64_t AbsoluteIndex(const QModelIndex& Index) const;
    // Rebuilds every row from the store (a reset).
    void Reload();
    // The row's strings changed outside the model (a manual filter state): repaint it.
    void NotifyRowChanged(const QModelIndex& Index);

    // What the view shows, asked of the view: whether a file is expanded, and a row's position
    // among the rows shown. The texts, fonts and stripes follow them; unset, every file counts as
    // collapsed.
    std::function<bool(int File)> OnIsExpanded;
    std::function<int64_t(const QModelIndex& Index)> OnShownRow;
    bool IsExpanded(int File) const { return OnIsExpanded && OnIsExpanded(File); }

    // Whether the length field can hold less than a text may need (1- and 2-byte fields).
    bool BudgetLimited() const;

private:
    const TQXData& Record(int File) const;
    int ChildCount(int File) const;

    TQXList& FList;
    TQXScopedConnection FStoreReplaced;
};
