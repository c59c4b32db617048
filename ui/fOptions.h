#pragma once
// The options frame: the engine's options as a tree of groups, options and dependent options with
// their values and save flags, edited in place.
#include "ui/fBaseFrame.h"

#include <QModelIndex>

class QAction;
class QMenu;
class TQXCellTreeView;
class TQXOptionData;
class TQXOptionsModel;
class TBasicEditLink;
class QAbstractItemView;

class TfrmOptions : public TQXBaseFrame {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* AOwner = nullptr, TQXList* ADataList = nullptr);

    TQXCellTreeView* vstOptions;
    TQXOptionsModel* OptionsModel;
    QMenu* pmOptions;
    QAction* nReset;
    QAction* nSaveAll;
    QAction* ExpertMode;

    // ByUser: the user checked or unchecked the item (only then the warning may show).
    void ExpertModeClick(bool ByUser);
    void nResetClick();
    void nSaveAllClick();
    // Ends an open edit (storing it), focuses the tree and opens the menu at Pos (viewport).
    void pmOptionsPopup(const QPoint& Pos);
    // Repaints the tree (the options changed; the model also follows the option model by itself).
    void Repaint();

    bool vstOptionsFocusChanging(const QModelIndex& NewIndex) const;
    TBasicEditLink* vstOptionsCreateEditor(const QModelIndex& Node);
    void EditorBeginEdit(QAbstractItemView* Tree, const QModelIndex& Node, QWidget* Edit);
    void EditorEndEdit(QAbstractItemView* Tree, const QModelIndex& Node, QWidget* Edit);

private:
    TQXOptionData& FOptions;
};
