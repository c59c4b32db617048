/*
 * Shows the engine's filter list as a tree through TQXFilterModel, with a panel for editing a
 * pattern's text and a find panel that steps over pattern rows only. Edits reach the data in two
 * ways: in-cell editors, which vstFilterCreateEditor chooses per cell and EditorBeginEdit and
 * EditorEndEdit fill and store, and the edit panel's Apply. A pattern text that changes goes on to
 * vstFilterEdited. FNewItem is the state these share: options set on the "[New Pattern]" row are
 * kept on it until a pattern is typed, and then the model adds it to the list. Add, Edit, Delete,
 * Clear and the popup menu end any open cell edit before they change the tree.
 */
#include "ui/fFilter.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <system_error>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/uCellTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uFilterModel.h"
#include "ui/uVirtualTreeEditPanel.h"
#include "ui/uVirtualTreeEditor.h"
#include "ui/uVirtualTreeFindPanel.h"

namespace {
// XML path under which Clear stores the current list before it empties it.
const char* const FiltersXmlPath = "Config\\Filters";

// A pattern's editor spans the empty value column of its row as well.
class TQXFilterEditDelegate : public TQXEditLinkDelegate {
public:
    TQXFilterEditDelegate(QAbstractItemView* Tree, const TQXFilterModel& Model)
        : TQXEditLinkDelegate(Tree), FModel(Model) {}
    // Only pattern rows (NodeOption < 0) are widened: the editor's right edge moves to the right
    // edge of the value column, so a pattern's text gets both columns. Option rows keep the
    // geometry that the base delegate gives them.
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        TQXEditLinkDelegate::updateEditorGeometry(Editor, Option, Index);
        auto* Tree = qobject_cast<QTreeView*>(parent());
        if (!Tree || FModel.NodeOption(Index) >= 0) return;
        QRect Bounds = Editor->geometry();
        Bounds.setRight(std::max(Bounds.right(), Tree->visualRect(Index.siblingAtColumn(TQXFilterModel::ColValue)).right()));
        Editor->setGeometry(Bounds);
    }

private:
    // Held by reference, so the model has to outlive the delegate.
    const TQXFilterModel& FModel;
};

} // namespace

TfrmFilter::TfrmFilter(QWidget* AOwner, TQXList* ADataList)
    : TQXBaseFrame(AOwner, ADataList), FFilterList(DataList().FilterList()) {
    setObjectName("frmFilter");
    vstFilter = new TQXCellTreeView(this);
    vstFilter->setObjectName("vstFilter");
    FilterModel = new TQXFilterModel(FFilterList, FNewItem, vstFilter);
    vstFilter->setModel(FilterModel);
    // Lets the focus go to every cell of a pattern row, but only to the value cell of an option
    // row.
    vstFilter->OnFocusChanging = [this](const QModelIndex& Index) { return vstFilterFocusChanging(Index); };
    auto* Delegate = new TQXFilterEditDelegate(vstFilter, *FilterModel);
    Delegate->OnCreateEditor = [this](const QModelIndex& Node) { return vstFilterCreateEditor(Node); };
    vstFilter->setItemDelegate(Delegate);
    // Editing starts only from a click on a cell that is already selected, or from the edit key.
    // vstFilterFocusChanged opens value cells itself.
    vstFilter->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    vstFilter->setUniformRowHeights(false);
    QHeaderView* Header = vstFilter->header();
    Header->setStretchLastSection(false);
    Header->resizeSection(TQXFilterModel::ColPattern, 335);
    Header->resizeSection(TQXFilterModel::ColValue, 102);
    // The fixed sizes above are the start. After that only the pattern column takes up extra
    // width.
    Header->setSectionResizeMode(TQXFilterModel::ColPattern, QHeaderView::Stretch);
    connect(vstFilter->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Current) { vstFilterFocusChanged(Current); });

    grpEdit = new TVirtualTreeEditPanel(vstFilter, false, this);
    grpEdit->OnApply = [this] { btnApplyClick(); };
    grpSearch = new TVirtualTreeFindPanel(vstFilter, this);
    grpSearch->setVisible(false);
    // Option rows give no text, so only patterns can match.
    grpSearch->OnGetText = [this](const QModelIndex& Node, QStringList& TextList) {
        if (TQXFilterData* Filter = NodeFilter(Node)) TextList << QXStr(Filter->Pattern());
    };
    grpSearch->OnGetNextNode = [this](const QModelIndex& Node) { return SearchNextNode(Node); };
    // An empty list gives an invalid index, and the search then has nothing to start from.
    grpSearch->OnGetFirstNode = [this] { return FFilterList.Count() > 0 ? FilterModel->index(0, 0) : QModelIndex(); };

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(5, 5, 5, 5);
    Layout->setSpacing(0);
    Layout->addWidget(vstFilter, 1);
    Layout->addWidget(grpEdit);
    Layout->addWidget(grpSearch);
    setTabOrder(vstFilter, grpEdit->mmoPattern);
    setTabOrder(grpEdit->mmoPattern, grpSearch->edtSearch);
    setTabOrder(grpSearch->edtSearch, grpSearch->btnNextSearch);

    pmFilter = new QMenu(this);
    pmFilter->setObjectName("pmFilter");
    nAdd = AddMenuItem(*pmFilter, "nAdd", "Add");
    nEdit = AddMenuItem(*pmFilter, "nEdit", "Edit");
    nDelete = AddMenuItem(*pmFilter, "nDelete", "Delete");
    nClear = AddMenuItem(*pmFilter, "nClear", "Clear");
    pmFilter->addSeparator();
    nUpdate = AddMenuItem(*pmFilter, "nUpdate", "Update");
    nUpdate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    nUpdate->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is added to the frame as well, so that Ctrl+U works from any child widget and not
    // only while the menu is open.
    addAction(nUpdate);
    pmFilter->addSeparator();
    nSearchPanel = AddMenuItem(*pmFilter, "nSearchPanel", "Search Panel");
    nSearchPanel->setCheckable(true);
    connect(nAdd, &QAction::triggered, this, [this] { nAddClick(); });
    connect(nEdit, &QAction::triggered, this, [this] { nEditClick(); });
    connect(nDelete, &QAction::triggered, this, [this] { nDeleteClick(); });
    connect(nClear, &QAction::triggered, this, [this] { nClearClick(); });
    connect(nUpdate, &QAction::triggered, this, [this] {
        if (OnUpdate) OnUpdate();
    });
    connect(nSearchPanel, &QAction::triggered, this, [this] { nSearchPanelClick(); });
    connect(vstFilter, &QWidget::customContextMenuRequested, this, &TfrmFilter::pmFilterPopup);
}

TfrmFilter::~TfrmFilter() {
    // The "Search Panel" state is stored while nSearchPanel still exists.
    Option(false);
    // An open editor stores through this frame, and the panels follow the focus and the tree: take
    // the focus out and let them go while the frame is whole.
    if (QWidget* Focus = QApplication::focusWidget(); Focus && isAncestorOf(Focus)) Focus->clearFocus();
    // The panels refer to vstFilter, so they are deleted before it.
    delete grpSearch;
    delete grpEdit;
    delete vstFilter;
}

void TfrmFilter::vstFilterReload() { FilterModel->Reload(); }

void TfrmFilter::Clear() { FilterModel->Clear(); }

void TfrmFilter::Option(bool Read) {
    ComponentOption(Read, *nSearchPanel, "Checked");
    // When reading, the panel's visibility follows the check that was just loaded.
    if (Read) nSearchPanelClick();
}

TQXFilterData* TfrmFilter::NodeFilter(const QModelIndex& Node) const { return FilterModel->NodeFilter(Node); }

QModelIndex TfrmFilter::SearchNextNode(const QModelIndex& Node) const {
    // Patterns only: never an option row, never "[New Pattern]".
    QModelIndex Root = FilterModel->RootNode(Node);
    // The search goes from a pattern's top-level row to the next pattern. For example, from an
    // option under pattern 2 the root is row 2 and Next is 3. With Count 3 the result is invalid
    // and the search ends before "[New Pattern]".
    int Next = Root.isValid() ? Root.row() + 1 : 0;
    return Next < FFilterList.Count() ? FilterModel->index(Next, 0) : QModelIndex();
}

void TfrmFilter::nAddClick() {
    vstFilter->EndEditing();
    // The new pattern row is focused, so Apply stores into FNewItem, and vstFilterEdited then adds
    // it to the list.
    vstFilter->setCurrentIndex(FilterModel->NewItemIndex());
    grpEdit->btnApply->setText("+");
    grpEdit->Show();
    grpEdit->mmoPattern->clear();
}

void TfrmFilter::nEditClick() {
    QModelIndex Root = FilterModel->RootNode(vstFilter->currentIndex());
    // With no row focused, Edit works as Add.
    if (!Root.isValid()) {
        nAddClick();
        return;
    }
    vstFilter->EndEditing();
    grpEdit->btnApply->setText("=");
    grpEdit->Show();
    grpEdit->mmoPattern->setPlainText(QXStr(NodeFilter(Root)->Pattern()));
}

void TfrmFilter::btnApplyClick() {
    QModelIndex Root = FilterModel->RootNode(vstFilter->currentIndex());
    QString Text = grpEdit->mmoPattern->toPlainText();
    // Empty text, or text equal to the row's display text, changes nothing. The panel hides in
    // every case.
    if (Root.isValid() && !Text.isEmpty() && Text != Root.data(Qt::DisplayRole).toString()) {
        NodeFilter(Root)->SetPattern(StdStr(Text));
        vstFilterEdited(Root);
    }
    grpEdit->Hide();
}

void TfrmFilter::nDeleteClick() {
    QModelIndex Root = FilterModel->RootNode(vstFilter->currentIndex());
    // The "[New Pattern]" row cannot be deleted.
    if (!Root.isValid() || FilterModel->IsNewItem(Root)) return;
    if (!QXDialogs().Ask(this, QXStrings::SDeleteFilter)) return;
    vstFilter->EndEditing();
    FilterModel->DeletePattern(Root);
}

void TfrmFilter::nClearClick() {
    if (!QXDialogs().Ask(this, QXStrings::SClearFilterList)) return;
    vstFilter->EndEditing();
    // The list is stored as the working list first; when that fails it stays as it is.
    try {
        FFilterList.SaveToXml("", FiltersXmlPath);
    } catch (const EXmlError& E) {
        ShowXmlError(E);
        return;
    } catch (const std::system_error& E) {
        ShowXmlError(E);
        return;
    }
    Clear();
}

void TfrmFilter::nSearchPanelClick() { grpSearch->setVisible(nSearchPanel->isChecked()); }

void TfrmFilter::pmFilterPopup(const QPoint& Pos) {
    vstFilter->EndEditing();
    QModelIndex Under = vstFilter->indexAt(Pos);
    // When the click hits no row, the menu acts on "[New Pattern]", where Edit and Delete are
    // turned off.
    QModelIndex Root = Under.isValid() ? FilterModel->RootNode(Under) : FilterModel->NewItemIndex();
    bool IsPattern = !FilterModel->IsNewItem(Root);
    nEdit->setEnabled(IsPattern);
    nDelete->setEnabled(IsPattern);
    // The row the menu acts on is the focused one: a click elsewhere focuses the pattern it hits
    // (an option row keeps the focus within its own pattern).
    if (FilterModel->RootNode(vstFilter->currentIndex()) != Root) vstFilter->setCurrentIndex(Root);
    vstFilter->selectionModel()->select(Root, QItemSelectionModel::ClearAndSelect);
    vstFilter->setFocus();
    pmFilter->popup(vstFilter->viewport()->mapToGlobal(Pos));
}

bool TfrmFilter::vstFilterFocusChanging(const QModelIndex& NewIndex) const {
    // For example, a click on an option's name column is refused, while a click on its value
    // column is allowed.
    return FilterModel->NodeOption(NewIndex) < 0 || NewIndex.column() == TQXFilterModel::ColValue;
}

void TfrmFilter::vstFilterFocusChanged(const QModelIndex& Current) {
    // A refused cell has already given the focus back.
    if (!Current.isValid() || Current != vstFilter->currentIndex()) return;
    // A pattern row expands to show its options when it gets the focus.
    if (FilterModel->NodeOption(Current) < 0) {
        vstFilter->expand(Current.siblingAtColumn(0));
        return;
    }
    // Value cells open their editor as soon as they are focused, so a single click edits an
    // option.
    if (Current.column() == TQXFilterModel::ColValue) vstFilter->edit(Current);
}

TBasicEditLink* TfrmFilter::vstFilterCreateEditor(const QModelIndex& Node) {
    int Option = FilterModel->NodeOption(Node);
    TBasicEditLink* Link = nullptr;
    if (Option < 0) {
        // nullptr for cells that take no editor: a pattern's value column and an option's name
        // column.
        if (Node.column() != TQXFilterModel::ColPattern) return nullptr;
        Link = new TBasicEditLink;
    } else {
        if (Node.column() != TQXFilterModel::ColValue) return nullptr;
        // The editor type follows the option's ValueType. Integer options get a spin editor
        // bounded by the option's Min, Max and Inc, cut to 32 bits.
        const TQXOptionInfo& Info = FilterOptionInfos()[Option];
        if (Info.ValueType == otBool)
            Link = new TCheckBoxEditLink;
        else if (Info.ValueType == otInt)
            Link = new TSpinEditLink(int32_t(Info.Min), int32_t(Info.Max), int32_t(Info.Inc), 1);
        else
            Link = new TBasicEditLink;
    }
    // Both hooks call back into this frame, which loads the editor's value and stores it back.
    Link->OnBeginEdit = [this](QAbstractItemView* Tree, const QModelIndex& N, QWidget* Edit) { EditorBeginEdit(Tree, N, Edit); };
    Link->OnEndEdit = [this](QAbstractItemView* Tree, const QModelIndex& N, QWidget* Edit) { EditorEndEdit(Tree, N, Edit); };
    return Link;
}

void TfrmFilter::EditorBeginEdit(QAbstractItemView*, const QModelIndex& Node, QWidget* Edit) {
    TBasicEditLink* Link = TBasicEditLink::OfEdit(Edit);
    TQXFilterData* Filter = NodeFilter(Node);
    // Rows without a pattern, or editors not made by a link, are left alone.
    if (!Link || !Filter) return;
    int Option = FilterModel->NodeOption(Node);
    if (Option < 0) {
        Link->SetValue(QXStr(Filter->Pattern()));
        return;
    }
    auto O = TQXFilter(Option);
    switch (FilterOptionInfos()[Option].ValueType) {
    case otBool: {
        // A stored value that does not convert counts as false. For example, a true value opened
        // by a mouse click shows false.
        bool Value = false;
        try {
            Value = Filter->BoolOption(O);
        } catch (const EConvertError&) {
        }
        // A click that opens the cell has already toggled it (see the options frame).
        Link->SetValue(Value != vstFilter->MouseEditing());
        break;
    }
    case otInt:
        Link->SetValue(qlonglong(Filter->GetOption(O).AsInt()));
        break;
    default:
        Link->SetValue(QXStr(Filter->GetOption(O).AsString()));
        break;
    }
}

void TfrmFilter::EditorEndEdit(QAbstractItemView*, const QModelIndex& Node, QWidget* Edit) {
    TBasicEditLink* Link = TBasicEditLink::OfEdit(Edit);
    TQXFilterData* Filter = NodeFilter(Node);
    if (!Link || !Filter) return;
    int Option = FilterModel->NodeOption(Node);
    if (Option < 0) {
        QString Text = Link->Value().toString();
        if (Text.isEmpty() || Text == Node.data(Qt::DisplayRole).toString()) return;
        Filter->SetPattern(StdStr(Text));
        vstFilterEdited(Node);
        return;
    }
    auto O = TQXFilter(Option);
    TQXVariant Value;
    // Same stays false when the old value cannot be read or compared, so the new value is written
    // in that case.
    bool Same = false;
    switch (FilterOptionInfos()[Option].ValueType) {
    case otBool: {
        bool B = Link->Value().toBool();
        Value = B;
        try {
            Same = Filter->BoolOption(O) == B;
        } catch (const EConvertError&) {
        }
        break;
    }
    case otInt: {
        int64_t I = Link->Value().toLongLong();
        Value = I;
        int64_t Old = 0;
        // The old value is compared in parsed form. If the stored string does not parse, the value
        // counts as changed.
        Same = TryStrToInt64(Filter->GetOption(O).AsString(), Old) && Old == I;
        break;
    }
    default: {
        QString Text = Link->Value().toString();
        // Empty text for a string option throws the edit away.
        if (Text.isEmpty()) return;
        Value = StdStr(Text);
        Same = Filter->GetOption(O).AsString() == StdStr(Text);
        break;
    }
    }
    // FNewItem always takes the value through StoreOption. Patterns in the list get SetOption only
    // when the value changed.
    bool IsNewItem = Filter == &FNewItem;
    if (IsNewItem)
        Filter->StoreOption(O, Value);
    else if (!Same)
        Filter->SetOption(O, Value);
    // The list tells of its own patterns' changes; "[New Pattern]" belongs to no list.
    if (IsNewItem) FilterModel->Repaint();
}

void TfrmFilter::vstFilterEdited(const QModelIndex& Node) {
    QModelIndex Root = FilterModel->RootNode(Node);
    // Only the "[New Pattern]" row with a non-empty pattern becomes a list entry. Edits to other
    // rows stop here.
    if (!FilterModel->IsNewItem(Root) || FNewItem.Pattern().empty()) return;
    FilterModel->AddNewItem();
    // Only the pattern is reset. Options stored on FNewItem stay for the next new pattern.
    FNewItem.SetPattern("");
    FilterModel->Repaint();
}
