#pragma once
// The option values of one engine as a tree: the option groups, their members and the members'
// dependents, with the columns Name, Value and Save. Reads the option model in place; values are
// changed by the options frame through the option model, whose change signal repaints the tree.
#include <QAbstractItemModel>
#include <QString>
#include <vector>

#include "base/uQuorixOptions.h"
#include "base/uSignal.h"
#include "ui/uVirtualTreeEditor.h"

class TQXOptionsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { ColName, ColValue, ColSave, ColCount };

    explicit TQXOptionsModel(TQXOptionData& Options, QObject* Parent = nullptr);

    // Five groups while expert mode is on, four (no expert group) while it is off.
    bool ExpertMode() const { return FExpertMode; }
    void SetExpertMode(bool Value);

    // The option of an option node, or QXNoOption for a group node and an invalid index.
    uint8_t NodeOption(const QModelIndex& Index) const;
    // The group of a top-level node, or -1.
    int NodeGroup(const QModelIndex& Index) const;
    // The node of an option (column 0), when the tree shows it.
    QModelIndex OptionIndex(TQXOption Option, int Column = ColName) const;
    // A disabled node: its option or its parent option is not editable yet.
    bool IsDisabled(const QModelIndex& Index) const;

    // What the Value column shows for an option.
    QString ValueText(TQXOption Option) const;
    // Tells the views that every cell may have changed.
    void Repaint();

    // The named characters of a character option (the CSV delimiter and quote have names).
    static const std::vector<TCharName>& CharNames(TQXOption Option);
    // A character's name from Names, else "<char> (U+<code, four or more lower-case hex digits>)".
    static QString CharDisplayName(char32_t Char, const std::vector<TCharName>& Names);
    // The display name of a code page's encoding; empty when the program does not know it.
    static QString EncodingDisplayName(uint32_t CodePage);

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    // One node of the fixed tree shape; nodes 0 to 4 are the groups.
    struct TNode {
        int Parent;     // -1 for a group
        int Row;        // position under its parent
        int Group;      // the group of a group node, else -1
        TQXOption Option;
        std::vector<int> Children;
    };
    int AddOptionNode(int Parent, int Row, TQXOption Option);
    int NodeOf(const QModelIndex& Index) const { return Index.isValid() ? int(Index.internalId()) - 1 : -1; }
    void RepaintChildren(const QModelIndex& Parent);
    QString HintText(int Node, int Column) const;

    TQXOptionData& FOptions;
    std::vector<TNode> FNodes;
    bool FExpertMode = true;
    TQXScopedConnection FChanged;
};
