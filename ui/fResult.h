#pragma once
// The result frame: one node per scanned file and one row per found string, coloured by scan
// error, marked by the filter, edited in place or in the edit panel, searched with the search panel.
#include <QStringList>
#include <functional>

#include "engine/uStore.h"
#include "ui/fBaseFrame.h"
#include "ui/uVirtualTreeView.h"

class QAction;
class QActionGroup;
class QMenu;
class QModelIndex;

class TQXFilterData;
class TQXResultModel;
class TQXText;
class TVirtualTreeEditPanel;
class TVirtualTreeFindPanel;

using TResultView = TQXVirtualTreeView;

class TfrmResult : public TQXBaseFrame {
    Q_OBJECT
public:
    explicit TfrmResult(QWidget* AOwner = nullptr, TQXList* ADataList = nullptr);
    // Stores the search panel's state (Option(false)).
    ~TfrmResult() override;

    // Rebuilds the tree from the list and expands every file.
    void vstResultReload();
    // Read: applies the stored "Search Panel" state; !Read: stores it in the configuration file.
    void Option(bool Read);
    // The string a node shows (a file node: its first string), or null.
    TQXText* NodeText(const QModelIndex& Node) const;
    // The texts the search compares for a node.
    void grpSearchOnGetText(const QModelIndex& Node, QStringList& TextList) const;
    // The height of a row: its text's lines plus two thirds of the font size, at least the default
    // row height, at most half the frame's height.
    int vstResultMeasureItem(const QModelIndex& Node) const;
    // Opens the context menu at the focused row (or at Pos, in the view's viewport).
    void PopupAt(const QPoint& ViewportPos);

    TResultView* vstResult;
    TQXResultModel* ResultModel;
    QMenu* pmResult;
    QAction* nEdit;
    QAction* nFilter;
    QAction* nNonFilter;
    QAction* nRestoreFilter;
    QAction* nToFilter;
    QAction* nSearchPanel;
    TVirtualTreeFindPanel* grpSearch = nullptr;
    TVirtualTreeEditPanel* grpEdit = nullptr;

    // Called with the pattern that filtered the focused string ("To Filter").
    std::function<void(const TQXFilterData* Filter)> OnToFilter;

private:
    void pmResultPopup();
    void nEditClick();
    void SetManualFilter(TQXManualFilter State);
    void nToFilterClick();
    void nSearchPanelClick();
    void vstResultFocusChanged(const QModelIndex& Current);
    // The pattern that filtered the focused string, while it is still in the filter list.
    const TQXFilterData* FocusedFilter() const;
    // The menu's enabled and checked states for the focused row.
    void UpdateMenuState();
    QActionGroup* FFilterGroup;
    QMetaObject::Connection FFocusWatch;
};
