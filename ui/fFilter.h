#pragma once
// The filter frame: the engine's filter list, one row per pattern with its check box and its
// options beneath it, and a last "[New Pattern]" row into which a new pattern is typed.
#include "ui/fBaseFrame.h"

#include <QModelIndex>
#include <functional>

#include "filters/uFilters.h"

class QAbstractItemView;
class QAction;
class QMenu;
class TBasicEditLink;
class TQXCellTreeView;
class TQXFilterModel;
class TVirtualTreeEditPanel;
class TVirtualTreeFindPanel;

class TfrmFilter : public TQXBaseFrame {
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget* AOwner = nullptr, TQXList* ADataList = nullptr);
    // Stores the "Search Panel" state first.
    ~TfrmFilter() override;

    TQXCellTreeView* vstFilter;
    TQXFilterModel* FilterModel;
    QMenu* pmFilter;
    QAction* nAdd;
    QAction* nEdit;
    QAction* nDelete;
    QAction* nClear;
    QAction* nUpdate;
    QAction* nSearchPanel;
    TVirtualTreeFindPanel* grpSearch;
    TVirtualTreeEditPanel* grpEdit;

    // "Update" (Ctrl+U): the window re-applies the filter.
    std::function<void()> OnUpdate;

    // Shows the list anew after another list was loaded into it.
    void vstFilterReload();
    // Empties the list; only "[New Pattern]" stays.
    void Clear();
    // Read: applies the stored "Search Panel" state; otherwise stores it. XML errors show as boxes.
    void Option(bool Read);
    // The pattern of a row's top-level row.
    TQXFilterData* NodeFilter(const QModelIndex& Node) const;
    // The pattern that the "[New Pattern]" row collects options for.
    TQXFilterData& NewItem() { return FNewItem; }

    void nAddClick();
    void nEditClick();
    void nDeleteClick();
    void nClearClick();
    void nSearchPanelClick();
    void btnApplyClick();
    // Focuses the pattern row under Pos (viewport; "[New Pattern]" where there is none) and opens the menu.
    void pmFilterPopup(const QPoint& Pos);

    bool vstFilterFocusChanging(const QModelIndex& NewIndex) const;
    void vstFilterFocusChanged(const QModelIndex& Current);
    TBasicEditLink* vstFilterCreateEditor(const QModelIndex& Node);
    void EditorBeginEdit(QAbstractItemView* Tree, const QModelIndex& Node, QWidget* Edit);
    void EditorEndEdit(QAbstractItemView* Tree, const QModelIndex& Node, QWidget* Edit);
    // A pattern's text was set: the "[New Pattern]" row's text becomes a new pattern above it.
    void vstFilterEdited(const QModelIndex& Node);

private:
    QModelIndex SearchNextNode(const QModelIndex& Node) const;

    TQXFilterList& FFilterList;
    TQXFilterData FNewItem{"", true};
};
