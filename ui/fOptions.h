#pragma once
// The options frame: the engine's options as a tree of groups, options and dependent options with
// their values and save flags, edited in place.
#include "ui/fBaseFrame.h"

#include <QModelIndex>

#include "base/uQuorixOptions.h"

class QAction;
class QMenu;
class TQXCellTreeView;
class TQXOptionsModel;
class TBasicEditLink;
class QAbstractItemView;

class TfrmOptions : public TQXBaseFrame {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* AOwner = nullptr, TQXList* ADataList = nullptr);
    ~TfrmOptions() override;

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
    // Stores a typed encoding (a code page number or any name the program knows); false when unknown.
    bool StoreEncoding(TQXOption Option, const QString& Text, const QString& CellText);

    TQXOptionData& FOptions;
};
