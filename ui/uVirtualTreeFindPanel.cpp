/*
 * Runs the find strip: a group box holding the search line edit, any option toggles and a ">"
 * button whose click walks the tree one node at a time until a node's texts match. The walk goes
 * from FFindNode through NextNode, wraps to FirstNode at the end, and ends a pass once it is back
 * at FStartNode; both are persistent indexes, so they follow rows the model moves. A restart mark,
 * kept as a dynamic property of the search box, decides whether the next click begins a new pass
 * from the row after the current one. The three On* hooks, when set, replace the default text,
 * next-node and first-node rules.
 */
#include "ui/uVirtualTreeFindPanel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QTreeView>

#include "strings/uStrings.h"
#include "ui/uDialogs.h"

namespace {
constexpr int ButtonSize = 21;
// A dynamic property of edtSearch holding 1 (start a new pass) or 0.
const char* const RestartProperty = "Tag";

QToolButton* MakeButton(QWidget* Parent, const QString& Caption) {
    auto* Button = new QToolButton(Parent);
    Button->setText(Caption);
    Button->setFixedSize(ButtonSize, ButtonSize);
    return Button;
}

// The row after Node in the model's own order, ignoring what is expanded; for views that are not
// QTreeViews and bring no hook of their own.
QModelIndex NextInModel(const QModelIndex& Node) {
    // A pre-order step: the first child if there is one, else the next sibling of the nearest
    // ancestor that has one. Example: the last child of top row 2 leads to top row 3; the last
    // child of the last top row leads to an invalid index, which the caller takes as the end.
    const QAbstractItemModel* Model = Node.model();
    if (Model->rowCount(Node) > 0)
        return Model->index(0, 0, Node);
    for (QModelIndex At = Node; At.isValid(); At = At.parent()) {
        QModelIndex Parent = At.parent();
        if (At.row() + 1 < Model->rowCount(Parent))
            return Model->index(At.row() + 1, 0, Parent);
    }
    return {};
}

// Compares UTF-16 code units one by one and folds only 'A' to 'Z'. "ABC" equals "abc", but
// accented letters must match exactly. Strings of different lengths never match.
bool EqualsIgnoringAsciiCase(const QString& A, const QString& B) {
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I) {
        char16_t X = A[I].unicode(), Y = B[I].unicode();
        if (X >= 'A' && X <= 'Z')
            X += 'a' - 'A';
        if (Y >= 'A' && Y <= 'Z')
            Y += 'a' - 'A';
        if (X != Y)
            return false;
    }
    return true;
}
} // namespace

TVirtualTreeFindPanel::TVirtualTreeFindPanel(QAbstractItemView* ATree, QWidget* Parent)
    : QGroupBox(QStringLiteral("Search"), Parent), FTree(ATree) {
    setObjectName(QStringLiteral("grpSearch"));
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(5, 2, 5, 2);
    FLayout->setSpacing(2);

    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->installEventFilter(this);
    FLayout->addWidget(edtSearch, 1);

    btnNextSearch = MakeButton(this, QStringLiteral(">"));
    btnNextSearch->setObjectName(QStringLiteral("btnNextSearch"));
    connect(btnNextSearch, &QToolButton::clicked, this, &TVirtualTreeFindPanel::btnNextSearchClick);
    FLayout->addSpacing(3);
    FLayout->addWidget(btnNextSearch);

    // Set from the start, so the first click begins a pass at the row after the focused one.
    SetRestartMark(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QToolButton* TVirtualTreeFindPanel::AddOptionButton(const QString& ACaption, const QString& AHint) {
    QToolButton* Button = MakeButton(this, ACaption);
    Button->setCheckable(true);
    Button->setAutoRaise(true);
    if (!AHint.isEmpty())
        Button->setToolTip(AHint);
    connect(Button, &QToolButton::toggled, this, [this] { SetRestartMark(true); });
    // Option buttons sit between the box and ">", in the order they were added.
    FLayout->insertWidget(FLayout->indexOf(btnNextSearch) - 1, Button);
    FButtonList.push_back(Button);
    return Button;
}

QToolButton* TVirtualTreeFindPanel::AddCaseButton() {
    FCaseButton = AddOptionButton(QStringLiteral("C"), QStringLiteral("Case Sensitive"));
    return FCaseButton;
}

QToolButton* TVirtualTreeFindPanel::AddWholeButton() {
    FWholeButton = AddOptionButton(QStringLiteral("W"), QStringLiteral("Whole String"));
    return FWholeButton;
}

QToolButton* TVirtualTreeFindPanel::GetOptionButton(int Index) const {
    return Index >= 0 && Index < static_cast<int>(FButtonList.size()) ? FButtonList[Index] : nullptr;
}

// An unset property reads as 0, which means no restart.
bool TVirtualTreeFindPanel::RestartMark() const { return edtSearch->property(RestartProperty).toInt() == 1; }

void TVirtualTreeFindPanel::SetRestartMark(bool Restart) { edtSearch->setProperty(RestartProperty, Restart ? 1 : 0); }

// Example: "Foo.TXT" matches "txt" in Contains mode but not in ContainsCase mode; "ABC" against
// "abc" matches in Whole mode but not in WholeCase mode.
bool TVirtualTreeFindPanel::TextMatches(const QString& Text, const QString& Search, TMatchMode Mode) {
    switch (Mode) {
    case TMatchMode::Contains: {
        QLocale Locale;
        return Locale.toLower(Text).contains(Locale.toLower(Search));
    }
    case TMatchMode::ContainsCase:
        return Text.contains(Search);
    case TMatchMode::Whole:
        return EqualsIgnoringAsciiCase(Text, Search);
    case TMatchMode::WholeCase:
        return Text == Search;
    }
    return false;
}

QModelIndex TVirtualTreeFindPanel::FirstNode() const {
    if (OnGetFirstNode)
        return OnGetFirstNode();
    QAbstractItemModel* Model = FTree->model();
    // Row 0, column 0 of the model's top level, not of the view's root index.
    return Model && Model->rowCount() > 0 ? Model->index(0, 0) : QModelIndex();
}

QModelIndex TVirtualTreeFindPanel::NextNode(const QModelIndex& Node) const {
    if (OnGetNextNode)
        return OnGetNextNode(Node);
    // Column 0, so the step goes row by row whichever cell was focused.
    QModelIndex Row = Node.siblingAtColumn(0);
    // A QTreeView steps over the children of collapsed rows. Any other view falls back to
    // NextInModel, which enters every row's children.
    if (auto* TreeView = qobject_cast<QTreeView*>(FTree))
        return TreeView->indexBelow(Row);
    return NextInModel(Row);
}

bool TVirtualTreeFindPanel::NodeMatches(const QModelIndex& Node, const QString& Search, TMatchMode Mode) {
    // A buffer reused for every node, so the hook always appends to an empty list.
    FTextList.clear();
    if (OnGetText) {
        OnGetText(Node, FTextList);
    } else {
        // Takes the column count under the node's parent; empty cells are left out.
        for (int Column = 0; Column < Node.model()->columnCount(Node.parent()); ++Column) {
            QString Text = Node.siblingAtColumn(Column).data(Qt::DisplayRole).toString();
            if (!Text.isEmpty())
                FTextList << Text;
        }
    }
    for (const QString& Text : FTextList)
        if (TextMatches(Text, Search, Mode))
            return true;
    return false;
}

void TVirtualTreeFindPanel::SelectNode(const QModelIndex& Node) {
    FTree->setCurrentIndex(Node);
    FTree->scrollTo(Node);
}

void TVirtualTreeFindPanel::btnNextSearchClick() {
    // A button that was never added counts as unchecked.
    bool CaseSensitive = FCaseButton && FCaseButton->isChecked();
    bool Whole = FWholeButton && FWholeButton->isChecked();
    TMatchMode Mode = Whole ? (CaseSensitive ? TMatchMode::WholeCase : TMatchMode::Whole)
                            : (CaseSensitive ? TMatchMode::ContainsCase : TMatchMode::Contains);
    QString Search = edtSearch->text();
    // With nothing to find, the click does nothing and leaves the restart mark as it was.
    if (Search.isEmpty() || !FTree->model())
        return;

    // Marks that went stale with their rows start a new pass as well.
    if (RestartMark() || !FStartNode.isValid() || !FFindNode.isValid()) {
        QModelIndex Focused = FTree->currentIndex();
        // Starting after the focused row keeps a repeated search from matching the row that is
        // already selected. With no focus, or when the focused row is the last one, the pass
        // starts at the first node.
        QModelIndex Start = Focused.isValid() ? NextNode(Focused) : QModelIndex();
        if (!Start.isValid())
            Start = FirstNode();
        if (!Start.isValid())
            return;
        FStartNode = Start;
        FFindNode = Start;
        SetRestartMark(false);
    }

    bool Matched = false;
    bool BackAtStart = false;
    int Wraps = 0;
    // FFindNode moves on even after a match, so the next click continues after the node just
    // selected.
    while (!Matched && !BackAtStart) {
        QModelIndex Node = FFindNode;
        Matched = NodeMatches(Node, Search, Mode);
        if (Matched)
            SelectNode(Node);
        QModelIndex Next = NextNode(Node);
        if (!Next.isValid()) {
            Next = FirstNode();
            // A start node that went out of sight (a collapsed parent) is never met again: a second
            // wrap within one click ends the pass.
            ++Wraps;
        }
        FFindNode = Next;
        // Example with three rows, a start at row 1 and no match: row 1 is checked and Next is row
        // 2; row 2 is checked and Next is invalid, so Next becomes row 0 and Wraps is 1; row 0 is
        // checked and Next equals the start, so the pass ends. Each row was checked once.
        BackAtStart = !Next.isValid() || FFindNode == FStartNode || Wraps > 1;
    }
    // A match found mid-pass returns quietly and keeps the pass going.
    if (!BackAtStart)
        return;

    QModelIndex Focused = FTree->currentIndex();
    QModelIndex AfterFocused = Focused.isValid() ? NextNode(Focused) : QModelIndex();
    if (Focused.isValid() && !AfterFocused.isValid())
        AfterFocused = FirstNode();
    // If the focus moved to a match during the pass, the row after it differs from the start,
    // which reports "completed". With no match anywhere, the focus is unchanged and the row after
    // it is the start row itself, which reports "no matches". Matched covers the case where the
    // only match is the node just before the start.
    bool Completed = Focused.isValid() && (Matched || AfterFocused.siblingAtColumn(0) != QModelIndex(FStartNode).siblingAtColumn(0));
    QXDialogs().Information(this, QString::fromUtf8(Completed ? QXStrings::SSearchCompleted : QXStrings::SNoMatchesFound));
    // The next click starts a new pass from wherever the focus then is.
    SetRestartMark(true);
}

bool TVirtualTreeFindPanel::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == edtSearch) {
        if (Event->type() == QEvent::KeyPress) {
            int Key = static_cast<QKeyEvent*>(Event)->key();
            if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
                // Goes through click() so the clicked signal runs the search. The key is consumed,
                // so the line edit never sees it.
                btnNextSearch->click();
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            // The hint text stays empty, so any text left in the box starts the next search over.
            SetRestartMark(edtSearch->text() != edtSearch->placeholderText());
        }
    }
    return QGroupBox::eventFilter(Watched, Event);
}
