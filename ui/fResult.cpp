/*
 * Builds the result frame: a tree view over a TQXResultModel that reads the frame's data list,
 * with a context menu, an edit panel and a search panel stacked below it. The model asks the view
 * for expansion and shown rows through callbacks set here, and the destructor clears those
 * callbacks before it deletes the view. Focus changes, model resets, menu opening and focus
 * returning to the tree all go through UpdateMenuState, which derives the menu's states from the
 * focused row's text. Manual filter states are written straight into that text, and "To Filter"
 * hands on its marking pattern only while the pattern is still in the filter list.
 */
#include "ui/fResult.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/uResultModel.h"
#include "ui/uVirtualTreeEditPanel.h"
#include "ui/uVirtualTreeEditor.h"
#include "ui/uVirtualTreeFindPanel.h"

TfrmResult::TfrmResult(QWidget* AOwner, TQXList* ADataList) : TQXBaseFrame(AOwner, ADataList) {
    setObjectName("frmResult");
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(5, 5, 5, 5);
    Layout->setSpacing(0);

    vstResult = new TResultView(this);
    vstResult->setObjectName("vstResult");
    ResultModel = new TQXResultModel(*FDataList, this);
    vstResult->setModel(ResultModel);
    // The view asks the frame for each row's height, so a multi-line string gets a taller row.
    vstResult->OnMeasureItem = [this](const QModelIndex& Node) { return vstResultMeasureItem(Node); };
    vstResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstResult->setSelectionMode(QAbstractItemView::SingleSelection);
    vstResult->setAllColumnsShowFocus(true);
    // With CurrentChanged, moving the focus onto a cell opens its editor; the delegate below
    // decides whether an editor exists at all.
    vstResult->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    vstResult->header()->setSectionsMovable(true);
    vstResult->header()->setStretchLastSection(true);
    // The file column starts 152 pixels wide, and the last section takes the remaining width.
    vstResult->header()->resizeSection(TQXResultModel::colFile, 152);
    vstResult->setContextMenuPolicy(Qt::CustomContextMenu);
    Layout->addWidget(vstResult);
    auto* Delegate = new TQXEditLinkDelegate(vstResult);
    // Returning null means no editor, so only rows that show a string can be edited in place.
    Delegate->OnCreateEditor = [this](const QModelIndex& Node) -> TBasicEditLink* {
        return ResultModel->ShowsString(Node) ? new TBasicEditLink : nullptr;
    };
    vstResult->setItemDelegate(Delegate);

    // The view keeps the expansion and the shown positions; the model reads them (and the view
    // repaints every row when a file opens or closes).
    ResultModel->OnIsExpanded = [this](int File) { return vstResult->isExpanded(ResultModel->index(File, 0)); };
    ResultModel->OnShownRow = [this](const QModelIndex& Node) { return vstResult->flatRow(Node); };
    connect(vstResult->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Current) { vstResultFocusChanged(Current); });
    // Enter opens the editor of a row that shows a string (F2 does through the edit triggers).
    connect(vstResult, &QAbstractItemView::activated, this, [this](const QModelIndex& Node) {
        if (ResultModel->ShowsString(Node)) vstResult->edit(Node.siblingAtColumn(TQXResultModel::colText));
    });
    connect(vstResult, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) { PopupAt(Pos); });
    // A reset (a new store) takes the focused row away: the menu's states follow.
    connect(ResultModel, &QAbstractItemModel::modelReset, this, [this] { UpdateMenuState(); });
    // A filter run while the focus was elsewhere may have marked the focused string: the state of
    // the To Filter shortcut follows when the focus comes back to the tree.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        // The view and its descendants, such as an open cell editor, count as the tree, so focus
        // moving between the tree and its editor does not refresh the menu.
        auto InTree = [this](QWidget* Widget) { return Widget && (Widget == vstResult || vstResult->isAncestorOf(Widget)); };
        if (InTree(Now) && !InTree(Old)) UpdateMenuState();
    });

    pmResult = new QMenu(this);
    pmResult->setObjectName("pmResult");
    nEdit = AddMenuItem(*pmResult, "nEdit", "Edit");
    pmResult->addSeparator();
    nFilter = AddMenuItem(*pmResult, "nFilter", "Filter");
    nNonFilter = AddMenuItem(*pmResult, "nNonFilter", "Non Filter");
    FFilterGroup = new QActionGroup(this);
    // ExclusiveOptional allows at most one of Filter and Non Filter to be checked, while both may
    // be unchecked, which is the tmfNone state that Restore sets.
    FFilterGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* Item : {nFilter, nNonFilter}) {
        Item->setCheckable(true);
        FFilterGroup->addAction(Item);
    }
    nRestoreFilter = AddMenuItem(*pmResult, "nRestoreFilter", "Restore");
    pmResult->addSeparator();
    nToFilter = AddMenuItem(*pmResult, "nToFilter", "To Filter");
    nToFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    nToFilter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // It stays disabled until UpdateMenuState finds a pattern that still exists for the focused
    // string.
    nToFilter->setEnabled(false);
    // The shortcut works while the tree or its editor has the focus, not only in the open menu.
    vstResult->addAction(nToFilter);
    pmResult->addSeparator();
    nSearchPanel = AddMenuItem(*pmResult, "nSearchPanel", "Search Panel");
    nSearchPanel->setCheckable(true);
    nSearchPanel->setChecked(true);

    auto* MenuKey = new QAction(vstResult);
    // The Menu key and Shift+F10 open the menu at the focused row; the negative point tells
    // PopupAt that no mouse position applies.
    MenuKey->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    MenuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    vstResult->addAction(MenuKey);
    connect(MenuKey, &QAction::triggered, this, [this] { PopupAt(QPoint(-1, -1)); });

    connect(pmResult, &QMenu::aboutToShow, this, [this] { pmResultPopup(); });
    connect(nEdit, &QAction::triggered, this, [this] { nEditClick(); });
    connect(nFilter, &QAction::triggered, this, [this] { SetManualFilter(tmfApply); });
    connect(nNonFilter, &QAction::triggered, this, [this] { SetManualFilter(tmfCancel); });
    connect(nRestoreFilter, &QAction::triggered, this, [this] { SetManualFilter(tmfNone); });
    connect(nToFilter, &QAction::triggered, this, [this] { nToFilterClick(); });
    connect(nSearchPanel, &QAction::triggered, this, [this] { nSearchPanelClick(); });

    grpEdit = new TVirtualTreeEditPanel(vstResult, false, this);
    Layout->addWidget(grpEdit);
    grpSearch = new TVirtualTreeFindPanel(vstResult, this);
    grpSearch->AddCaseButton();
    grpSearch->AddWholeButton();
    // grpSearchOnGetText reads this button as GetOptionButton(2), so that index and the order of
    // these Add calls must agree.
    grpSearch->AddOptionButton("F", "Include File Names");
    grpSearch->OnGetText = [this](const QModelIndex& Node, QStringList& TextList) {
        grpSearchOnGetText(Node, TextList);
    };
    // The search walks rows in shown order; indexBelow skips the children of collapsed files and
    // gives an invalid index after the last row.
    grpSearch->OnGetNextNode = [this](const QModelIndex& Node) { return vstResult->indexBelow(Node); };
    Layout->addWidget(grpSearch);
}

TfrmResult::~TfrmResult() {
    disconnect(FFocusWatch);
    // The search panel's state is stored while the action still exists.
    Option(false);
    // The view and panels call back into this frame, and follow the focus, while they go: take the
    // focus out and let them go while the frame is whole.
    if (QWidget* Focus = QApplication::focusWidget(); Focus && isAncestorOf(Focus)) Focus->clearFocus();
    // Clearing the callbacks keeps the view and the model from calling into a frame that is being
    // destroyed.
    vstResult->OnMeasureItem = nullptr;
    ResultModel->OnIsExpanded = nullptr;
    ResultModel->OnShownRow = nullptr;
    // These are deleted explicitly, in this order, while the frame's members are still valid; left
    // to the QWidget destructor, they would go only after this destructor has finished.
    delete grpSearch;
    delete grpEdit;
    delete vstResult;
}

TQXText* TfrmResult::NodeText(const QModelIndex& Node) const { return ResultModel->NodeText(Node); }

void TfrmResult::vstResultReload() {
    vstResult->setUpdatesEnabled(false);
    // The store may have been changed in place: rebuild every row from it.
    ResultModel->Reload();
    // A model reset leaves every file collapsed, so everything is expanded again while painting is
    // off.
    vstResult->expandAll();
    vstResult->setUpdatesEnabled(true);
}

void TfrmResult::Option(bool Read) {
    // Depending on Read, ComponentOption either loads or stores the Checked state; after a load,
    // the panel's visibility is brought into line with it.
    ComponentOption(Read, *nSearchPanel, "Checked");
    if (Read) nSearchPanelClick();
}

void TfrmResult::grpSearchOnGetText(const QModelIndex& Node, QStringList& TextList) const {
    if (!Node.isValid()) return;
    const int File = ResultModel->FileIndex(Node);
    // A file node, which has no parent, can add its short file name when the "F" option is on, and
    // a file with a scan error contributes the error text instead of any string.
    if (!Node.parent().isValid()) {
        if (grpSearch->GetOptionButton(2)->isChecked()) TextList << QXStr(DataList().GetShortFileName(File));
        const TQXScanError Error = DataList()[File].Error;
        if (Error != qxeNone) {
            TextList << QString::fromUtf8(ScanErrorText(Error));
            return;
        }
    }
    // The size is passed explicitly, so the UTF-8 conversion does not stop at an embedded NUL.
    if (const TQXText* Text = NodeText(Node)) TextList << QString::fromUtf8(Text->Value.data(), qsizetype(Text->Value.size()));
}

int TfrmResult::vstResultMeasureItem(const QModelIndex& Node) const {
    const QFont Font = vstResult->font();
    const QFontMetrics Metrics(Font);
    int Lines = 1;
    if (ResultModel->ShowsString(Node)) {
        // ShowsString holds only where NodeText returns a text, so the dereference here relies on
        // that check.
        const std::string_view Value = NodeText(Node)->Value.View();
        Lines += int(std::count(Value.begin(), Value.end(), '\n'));
    }
    // pointSize is not positive for a font that was set in pixels, so the pixel size is used
    // instead.
    const int FontSize = Font.pointSize() > 0 ? Font.pointSize() : Font.pixelSize();
    int Height = Metrics.height() + (Lines - 1) * Metrics.lineSpacing() + FontSize * 2 / 3;

    QStyleOptionViewItem Option;
    Option.initFrom(vstResult);
    Option.features = QStyleOptionViewItem::HasDisplay;
    // "Xg" has both an ascender and a descender, so the style reports a full single-line row
    // height.
    Option.text = QStringLiteral("Xg");
    const int DefaultHeight = vstResult->style()->sizeFromContents(QStyle::CT_ItemViewItem, &Option, QSize(), vstResult).height();
    if (Height < DefaultHeight) return DefaultHeight;
    // Half the frame's height is the upper limit, so one long string cannot fill the whole view.
    return std::min(Height, height() / 2);
}

void TfrmResult::vstResultFocusChanged(const QModelIndex& Current) {
    // A row that shows a string is edited in its "Text" cell whichever cell got the focus.
    if (Current.isValid() && Current.column() != TQXResultModel::colText && ResultModel->ShowsString(Current)) {
        // NoUpdate moves the current cell without changing the selection; currentChanged then
        // fires again for the Text cell, and that second pass updates the menu, so returning here
        // avoids doing it twice.
        vstResult->selectionModel()->setCurrentIndex(Current.siblingAtColumn(TQXResultModel::colText),
                                                     QItemSelectionModel::NoUpdate);
        return;
    }
    UpdateMenuState();
}

void TfrmResult::UpdateMenuState() {
    const QModelIndex Current = vstResult->currentIndex();
    const TQXText* Text = NodeText(Current);
    nEdit->setEnabled(ResultModel->ShowsString(Current));
    for (QAction* Item : {nFilter, nNonFilter, nRestoreFilter}) Item->setEnabled(Text != nullptr);
    // Triggering an action can toggle its check in the group, so the checks are always set again
    // from the text's stored state.
    nFilter->setChecked(Text && Text->ManualFilter == tmfApply);
    nNonFilter->setChecked(Text && Text->ManualFilter == tmfCancel);
    nToFilter->setEnabled(FocusedFilter() != nullptr);
}

const TQXFilterData* TfrmResult::FocusedFilter() const {
    const TQXText* Text = NodeText(vstResult->currentIndex());
    // MarkedBy gives the pattern that marked this text, or null for an unmarked string or a row
    // without a text.
    const TQXFilterData* Marked = Text ? DataList().Store().MarkedBy(*Text) : nullptr;
    if (!Marked) return nullptr;
    // A mark outlives its pattern until the next filter run: a deleted pattern is not handed on.
    TQXFilterList& Filters = DataList().FilterList();
    // Patterns are matched by address, so an equal pattern at another address does not count.
    for (int i = 0; i < Filters.Count(); ++i)
        if (&Filters[i] == Marked) return Marked;
    return nullptr;
}

void TfrmResult::pmResultPopup() { UpdateMenuState(); }

void TfrmResult::PopupAt(const QPoint& ViewportPos) {
    // A negative x means the keyboard opened the menu; otherwise the row under the pointer is
    // used.
    QModelIndex Node = ViewportPos.x() >= 0 ? vstResult->indexAt(ViewportPos) : vstResult->currentIndex();
    const QModelIndex Row = Node.siblingAtColumn(TQXResultModel::colText);
    // Right-clicking another row makes that row's Text cell current first, so the menu acts on the
    // row that was clicked.
    if (Row.isValid() && Row != vstResult->currentIndex().siblingAtColumn(TQXResultModel::colText))
        vstResult->setCurrentIndex(Row);
    QPoint At = ViewportPos;
    if (At.x() < 0) {
        Node = vstResult->currentIndex();
        // From the keyboard, the menu appears at the bottom-left of the focused cell, or at the
        // viewport's corner when no cell has the focus.
        At = Node.isValid() ? vstResult->visualRect(Node).bottomLeft() : QPoint(0, 0);
    }
    pmResult->popup(vstResult->viewport()->mapToGlobal(At));
}

void TfrmResult::nEditClick() {
    const QModelIndex Current = vstResult->currentIndex();
    if (!ResultModel->ShowsString(Current)) return;
    // Any open cell editor is ended before the edit panel takes over the same string.
    EndCellEditing(*vstResult);
    vstResult->setCurrentIndex(Current.siblingAtColumn(TQXResultModel::colText));
    // The size against the length field is shown only where the field can be too small.
    if (ResultModel->BudgetLimited())
        grpEdit->OnMeasure = [this](const QString& Text, bool& Over) {
            // The panel calls this each time it measures the text; for example, Length 12 and
            // Limit 10 set Over and show "12" against "10", in characters or bytes depending on
            // InChars.
            TQXList::TQXTextBudget Budget = DataList().TextBudget(StdStr(Text));
            Over = !Budget.Fits();
            return QXStr(QXStrings::Format(Budget.InChars ? QXStrings::SCharBudget : QXStrings::SByteBudget,
                                           {std::to_string(Budget.Length), std::to_string(Budget.Limit)}));
        };
    else
        grpEdit->OnMeasure = nullptr;
    grpEdit->Show();
}

void TfrmResult::SetManualFilter(TQXManualFilter State) {
    const QModelIndex Current = vstResult->currentIndex();
    TQXText* Text = NodeText(Current);
    if (!Text) return;
    Text->ManualFilter = State;
    // The row is repainted so it shows its new mark, and the menu checks are brought back into
    // line with the stored state.
    ResultModel->NotifyRowChanged(Current);
    UpdateMenuState();
}

void TfrmResult::nToFilterClick() {
    // Nothing happens unless a live pattern exists and an owner handler is set.
    if (const TQXFilterData* Filter = FocusedFilter(); Filter && OnToFilter) OnToFilter(Filter);
}

void TfrmResult::nSearchPanelClick() {
    // The panel's visibility simply follows the menu check, both when clicked and when the stored
    // state is loaded.
    grpSearch->setVisible(nSearchPanel->isChecked());
}
