/*
 * Shows the list's options as an editable three-column tree of name, value and save flag, backed
 * by a TQXOptionsModel that works over the list's own option data. Edits write straight into that
 * data. The tree opens no editor by itself. For each cell the delegate asks vstOptionsCreateEditor
 * for an edit link. EditorBeginEdit then loads the current value into the link, and EditorEndEdit
 * writes the edited value back. vstOptionsFocusChanging admits only cells that can be edited. A
 * context menu resets the options, saves them all, or switches expert mode, and each of these
 * repaints the tree afterwards.
 */
#include "ui/fOptions.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "base/uEncoding.h"
#include "config/uEncodingNames.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/uCellTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uOptionsModel.h"
#include "ui/uVirtualTreeEditor.h"

// FOptions is a reference to the list's option data, not a copy, so every SetValue below changes
// the list itself.
TfrmOptions::TfrmOptions(QWidget* AOwner, TQXList* ADataList)
    : TQXBaseFrame(AOwner, ADataList), FOptions(DataList().Options()) {
    setObjectName("frmOptions");
    vstOptions = new TQXCellTreeView(this);
    vstOptions->setObjectName("vstOptions");
    OptionsModel = new TQXOptionsModel(FOptions, vstOptions);
    vstOptions->setModel(OptionsModel);
    // The tree's focus hook is answered by vstOptionsFocusChanging, which admits only the value
    // and save cells of enabled options.
    vstOptions->OnFocusChanging = [this](const QModelIndex& Index) { return vstOptionsFocusChanging(Index); };
    // With CurrentChanged, an editor opens as soon as a cell becomes current, so walking the cells
    // with the arrow keys opens editors; EditorBeginEdit therefore tells mouse openings from
    // keyboard openings.
    vstOptions->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
    // The delegate builds no editor of its own; each cell's edit link comes from
    // vstOptionsCreateEditor, and a nullptr leaves the cell read-only.
    auto* Delegate = new TQXEditLinkDelegate(vstOptions);
    Delegate->OnCreateEditor = [this](const QModelIndex& Node) { return vstOptionsCreateEditor(Node); };
    vstOptions->setItemDelegate(Delegate);
    vstOptions->setAlternatingRowColors(false);
    vstOptions->setUniformRowHeights(true);
    QHeaderView* Header = vstOptions->header();
    Header->setStretchLastSection(false);
    Header->setMinimumSectionSize(50);
    Header->resizeSection(TQXOptionsModel::ColName, 126);
    Header->resizeSection(TQXOptionsModel::ColValue, 261);
    Header->resizeSection(TQXOptionsModel::ColSave, 50);
    // Name and save keep their fixed widths while the value column takes up any extra width of the
    // view.
    Header->setSectionResizeMode(TQXOptionsModel::ColValue, QHeaderView::Stretch);
    Header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(5, 5, 5, 5);
    Layout->addWidget(vstOptions);

    pmOptions = new QMenu(this);
    pmOptions->setObjectName("pmOptions");
    nReset = pmOptions->addAction("Reset to Defaults");
    nReset->setObjectName("nReset");
    nSaveAll = pmOptions->addAction("Save All");
    nSaveAll->setObjectName("nSaveAll");
    pmOptions->addSeparator();
    ExpertMode = pmOptions->addAction("Expert Mode");
    ExpertMode->setObjectName("ExpertMode");
    ExpertMode->setCheckable(true);
    connect(nReset, &QAction::triggered, this, [this] { nResetClick(); });
    connect(nSaveAll, &QAction::triggered, this, [this] { nSaveAllClick(); });
    connect(ExpertMode, &QAction::triggered, this, [this] { ExpertModeClick(true); });
    connect(vstOptions, &QWidget::customContextMenuRequested, this, &TfrmOptions::pmOptionsPopup);

    // Expert mode is on at every start: the item takes its enabled state as its check.
    ExpertMode->setChecked(ExpertMode->isEnabled());
    // Applies the initial check to the stored option and to the model without the warning, which
    // only a user's click may show.
    ExpertModeClick(false);
    ExpertMode->setEnabled(true);
    // Expanding first lets the indented child rows count when the name column is sized to its
    // contents.
    vstOptions->expandAll();
    // The names with their indents need more room than the 126 pixels of the narrow default.
    vstOptions->resizeColumnToContents(TQXOptionsModel::ColName);
    // std::max keeps at least the default 126 pixels when the contents turn out narrower.
    Header->resizeSection(TQXOptionsModel::ColName, std::max(126, Header->sectionSize(TQXOptionsModel::ColName)));
}

TfrmOptions::~TfrmOptions() {
    // An open editor stores through this frame: take the focus out and let it go while the frame
    // is whole.
    if (QWidget* Focus = QApplication::focusWidget(); Focus && isAncestorOf(Focus)) Focus->clearFocus();
    // Deleting the tree here also deletes its children, the model and the delegate, while FOptions
    // and the frame are still intact instead of during QWidget's child cleanup.
    delete vstOptions;
}

// Stores the checked state as qxoExpertMode, passes it to the model, and on switching it on
// expands the whole subtree of the row numbered by qxoExpert; the warning shows only when the user
// turns the mode on.
void TfrmOptions::ExpertModeClick(bool ByUser) {
    if (ByUser && ExpertMode->isChecked()) QXDialogs().Information(this, QXStrings::SExpertModeWarning);
    FOptions.SetValue(qxoExpertMode, ExpertMode->isChecked());
    OptionsModel->SetExpertMode(ExpertMode->isChecked());
    if (ExpertMode->isChecked()) vstOptions->expandRecursively(OptionsModel->index(qxoExpert, 0));
}

// Clears the save flags after restoring the defaults, so afterwards no option is marked for
// saving.
void TfrmOptions::nResetClick() {
    FOptions.ToDefaults();
    FOptions.SetSaveList({});
    Repaint();
}

void TfrmOptions::nSaveAllClick() {
    FOptions.SaveAll();
    Repaint();
}

void TfrmOptions::Repaint() {
    OptionsModel->Repaint();
    vstOptions->viewport()->update();
}

// Ending the edit first stores the value being typed, so a menu action such as Reset acts on it
// rather than being overwritten by it later; Pos is in viewport coordinates and is mapped to the
// screen.
void TfrmOptions::pmOptionsPopup(const QPoint& Pos) {
    vstOptions->EndEditing();
    vstOptions->setFocus();
    pmOptions->popup(vstOptions->viewport()->mapToGlobal(Pos));
}

// Group rows carry QXNoOption, so they, the name column and disabled options never take the focus.
bool TfrmOptions::vstOptionsFocusChanging(const QModelIndex& NewIndex) const {
    return OptionsModel->NodeOption(NewIndex) != QXNoOption && NewIndex.column() != TQXOptionsModel::ColName &&
           !OptionsModel->IsDisabled(NewIndex);
}

// The save column is always a check box, whatever the option's type; in the value column the
// editor follows the option's ValueType, and an unknown type gets no editor.
TBasicEditLink* TfrmOptions::vstOptionsCreateEditor(const QModelIndex& Node) {
    uint8_t Option = OptionsModel->NodeOption(Node);
    if (Option == QXNoOption || OptionsModel->IsDisabled(Node)) return nullptr;
    TBasicEditLink* Link = nullptr;
    const TQXOptionInfo& Info = OptionInfos()[Option];
    if (Node.column() == TQXOptionsModel::ColSave) {
        Link = new TCheckBoxEditLink;
    } else if (Node.column() == TQXOptionsModel::ColValue) {
        switch (Info.ValueType) {
        case otBool:
            Link = new TCheckBoxEditLink;
            break;
        case otInt: {
            // qxoStrLenSize and qxoStrAlign pass 2 as the last spin-edit argument, every other
            // integer option 1, together with the option's Min, Max and Inc.
            int IncBase = Option == qxoStrLenSize || Option == qxoStrAlign ? 2 : 1;
            Link = new TSpinEditLink(int(Info.Min), int(Info.Max), int(Info.Inc), IncBase);
            break;
        }
        case otChar:
            Link = new TCharComboEditLink(TQXOptionsModel::CharNames(TQXOption(Option)));
            break;
        case otEnc:
            Link = new TEncodingEditLink;
            break;
        default:
            break;
        }
    }
    if (!Link) return nullptr;
    // The link's begin and end hooks route the load and the store of the value through this frame.
    Link->OnBeginEdit = [this](QAbstractItemView* Tree, const QModelIndex& N, QWidget* Edit) { EditorBeginEdit(Tree, N, Edit); };
    Link->OnEndEdit = [this](QAbstractItemView* Tree, const QModelIndex& N, QWidget* Edit) { EditorEndEdit(Tree, N, Edit); };
    return Link;
}

// For Yes/No cells the shown value is the stored one XORed with Toggle; for example, a false
// option clicked with the mouse shows true, while the same cell reached by keyboard shows false.
void TfrmOptions::EditorBeginEdit(QAbstractItemView*, const QModelIndex& Node, QWidget* Edit) {
    auto Option = TQXOption(OptionsModel->NodeOption(Node));
    TBasicEditLink* Link = TBasicEditLink::OfEdit(Edit);
    // A click that opens a Yes/No cell has already toggled it; opened from the keyboard it shows
    // the value as it is (Space toggles), so walking the cells with the arrow keys changes nothing.
    bool Toggle = vstOptions->MouseEditing();
    if (Node.column() == TQXOptionsModel::ColSave) {
        Link->SetValue(FOptions.SaveList().Contains(Option) != Toggle);
        return;
    }
    switch (OptionInfos()[Option].ValueType) {
    case otBool:
        Link->SetValue(FOptions.Bool(Option) != Toggle);
        break;
    case otInt:
        Link->SetValue(qlonglong(FOptions.Int(Option)));
        break;
    case otChar:
        Link->SetValue(uint(FOptions.Int(Option)));
        break;
    case otEnc:
        // A stored code page without a display name is reset to the option's default before
        // showing, so the editor opens on a known encoding.
        if (OptionsModel->EncodingDisplayName(uint32_t(FOptions.Int(Option))).isEmpty())
            FOptions.SetValue(Option, OptionInfos()[Option].Default);
        Link->SetValue(OptionsModel->ValueText(Option));
        break;
    default:
        break;
    }
}

// Edit links not found for the widget and rows without an option store nothing.
void TfrmOptions::EditorEndEdit(QAbstractItemView*, const QModelIndex& Node, QWidget* Edit) {
    auto Option = TQXOption(OptionsModel->NodeOption(Node));
    TBasicEditLink* Link = TBasicEditLink::OfEdit(Edit);
    if (Option == QXNoOption || !Link) return;
    if (Node.column() == TQXOptionsModel::ColSave) {
        // The save list is copied, changed and set back whole, because the option data hands it
        // out by value.
        TQXOptions SaveList = FOptions.SaveList();
        if (Link->Value().toBool())
            SaveList.Include(Option);
        else
            SaveList.Exclude(Option);
        FOptions.SetSaveList(SaveList);
        return;
    }
    switch (OptionInfos()[Option].ValueType) {
    case otBool:
        FOptions.SetValue(Option, Link->Value().toBool());
        break;
    case otInt:
        FOptions.SetValue(Option, int64_t(Link->Value().toLongLong()));
        break;
    case otChar:
        // A combo with no valid character gives 0, and then the previous value is kept.
        if (char32_t Char = static_cast<TCharComboEditLink*>(Link)->Char()) FOptions.SetValue(Option, int64_t(Char));
        break;
    case otEnc: {
        // The trimmed text goes to StoreEncoding, which also receives the cell's current text so
        // that an unchanged display name is accepted.
        QString Text = Link->Value().toString().trimmed();
        if (!StoreEncoding(Option, Text, OptionsModel->ValueText(Option))) {
            // Shown once the editor has closed, so that the box does not fight it for the focus.
            QString Message = QXStr(QXStrings::Format(QXStrings::SUnknownEncoding, {StdStr(Text)}));
            QMetaObject::invokeMethod(this, [this, Message] { QXDialogs().Error(this, Message); }, Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
}

// The order of checks is: a number, then the unchanged cell text, then a display name, then any
// known name. A number below 0, above UINT32_MAX or without a known code page stores nothing and
// returns false. Text that is not a number falls through to the name checks.
bool TfrmOptions::StoreEncoding(TQXOption Option, const QString& Text, const QString& CellText) {
    int64_t Number = 0;
    if (TryStrToInt64(StdStr(Text), Number)) {
        if (Number < 0 || Number > UINT32_MAX || !TQXEncoding::FindCodePage(uint32_t(Number))) return false;
        FOptions.SetValue(Option, Number);
        return true;
    }
    // The text still matches the cell as shown, so nothing is stored and the value stays as it is.
    if (Text.compare(CellText, Qt::CaseInsensitive) == 0) return true;
    // A display name as the list shows it (blanks and case aside), else any name of the encoding.
    for (const TQXCodePageInfo& Info : TQXEncoding::CodePages())
        if (QXStr(Info.DisplayName).simplified().compare(Text.simplified(), Qt::CaseInsensitive) == 0) {
            FOptions.SetValue(Option, int64_t(Info.CodePage));
            return true;
        }
    uint32_t CodePage = CodePageByName(StdStr(Text));
    // A name lookup result of 0 means the name is not known.
    if (CodePage == 0) return false;
    FOptions.SetValue(Option, int64_t(CodePage));
    return true;
}
