#pragma once
// The search strip under a tree: finds the next node whose texts contain or equal the search text,
// wrapping at the end, and says when a pass has gone round.
#include <QGroupBox>
#include <QPersistentModelIndex>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemView;
class QHBoxLayout;
class QLineEdit;
class QToolButton;

class TVirtualTreeFindPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TVirtualTreeFindPanel(QAbstractItemView* ATree, QWidget* Parent = nullptr);

    // A flat toggle with a one-character caption; changing it starts the next search over.
    QToolButton* AddOptionButton(const QString& ACaption, const QString& AHint);
    QToolButton* AddCaseButton();  // "C", "Case Sensitive"
    QToolButton* AddWholeButton(); // "W", "Whole String"
    // The button added as number Index (from 0), or nullptr.
    QToolButton* GetOptionButton(int Index) const;

    // The texts compared for a node (default: the non-empty DisplayRole texts of all its columns).
    std::function<void(const QModelIndex& Node, QStringList& TextList)> OnGetText;
    // The node after Node, an invalid index after the last (default: the next visible row).
    std::function<QModelIndex(const QModelIndex& Node)> OnGetNextNode;
    // The first node (default: model row 0).
    std::function<QModelIndex()> OnGetFirstNode;

    QLineEdit* edtSearch;
    QToolButton* btnNextSearch;

    // Selects the next match; a pass back at its start ends with "Search completed." or
    // "No matches found." and the next click starts over from the focused node.
    void btnNextSearchClick();

    // The restart mark (the search box's "Tag" property): set, the next click starts a new pass.
    bool RestartMark() const;
    void SetRestartMark(bool Restart);

    enum class TMatchMode { Contains, ContainsCase, Whole, WholeCase };
    // Whether Text matches Search in Mode; Contains lower-cases both with the user's locale, Whole
    // ignores the case of ASCII letters only.
    static bool TextMatches(const QString& Text, const QString& Search, TMatchMode Mode);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QModelIndex FirstNode() const;
    QModelIndex NextNode(const QModelIndex& Node) const;
    bool NodeMatches(const QModelIndex& Node, const QString& Search, TMatchMode Mode);
    void SelectNode(const QModelIndex& Node);

    QAbstractItemView* FTree;
    QHBoxLayout* FLayout;
    std::vector<QToolButton*> FButtonList;
    QToolButton* FCaseButton = nullptr;
    QToolButton* FWholeButton = nullptr;
    QStringList FTextList;
    QPersistentModelIndex FStartNode, FFindNode;
};
