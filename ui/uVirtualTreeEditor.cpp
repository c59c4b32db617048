/*
 * Each edit link creates one editor widget for one cell, becomes that widget's child so it is
 * deleted with it, loads the cell's value into it and stores it back. TQXEditLinkDelegate ties
 * links into Qt's delegate calls. createEditor asks OnCreateEditor for a link and prepares it,
 * setEditorData calls BeginEdit, setModelData calls EndEdit, and a link's EndEditRequested commits
 * and closes. Subclasses change the widget and the conversion: a yes/no check box, a spin box that
 * may step by powers of two, a one-character combo and an encoding combo. EndCellEditing commits
 * and closes the editor open on a view's current cell.
 */
#include "ui/uVirtualTreeEditor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSpinBox>
#include <cmath>

#include "base/uEncoding.h"
#include "strings/uStrings.h"

// ---- TBasicEditLink ----

QWidget* TBasicEditLink::CreateEdit(QWidget* Parent) {
    auto* Edit = new QLineEdit(Parent);
    // Frameless so it fits inside the cell.
    Edit->setFrame(false);
    return Edit;
}

TBasicEditLink* TBasicEditLink::OfEdit(QWidget* Edit) {
    // Finds the link among the editor's direct children, where PrepareEdit put it; null for a null
    // editor or one without a link.
    return Edit ? Edit->findChild<TBasicEditLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* TBasicEditLink::PrepareEdit(QAbstractItemView* ATree, const QModelIndex& ANode, QWidget* Parent) {
    FTree = ATree;
    FNode = ANode;
    // The editor is created first and the link then reparented under it, so closing and deleting
    // the editor deletes the link too.
    FEdit = CreateEdit(Parent);
    setParent(FEdit);
    return FEdit;
}

void TBasicEditLink::BeginEdit() {
    FEditing = true;
    if (OnBeginEdit) {
        OnBeginEdit(FTree, FNode, FEdit);
        return;
    }
    // Edit data is preferred, falling back to the display text when the model gives none.
    QVariant Data = FNode.data(Qt::EditRole);
    SetValue(Data.isValid() ? Data : FNode.data(Qt::DisplayRole));
}

void TBasicEditLink::EndEdit() {
    if (OnEndEdit) {
        OnEndEdit(FTree, FNode, FEdit);
        // The hook stores past the model; the row shows the new value at once.
        if (FTree)
            FTree->viewport()->update();
        return;
    }
    // The row may have gone while the editor was open.
    if (FNode.isValid())
        const_cast<QAbstractItemModel*>(FNode.model())->setData(FNode, Value(), Qt::EditRole);
}

// Through the editor's user property (text, checked, value, ...), so a frame's own CreateEdit
// works with the default load and store too.
QVariant TBasicEditLink::Value() const { return FEdit->metaObject()->userProperty().read(FEdit); }

void TBasicEditLink::SetValue(const QVariant& AValue) {
    FEdit->metaObject()->userProperty().write(FEdit, AValue);
    // Selecting all makes the first typed key replace the loaded text.
    if (auto* Line = qobject_cast<QLineEdit*>(FEdit))
        Line->selectAll();
}

// The delegate connects this signal to its CommitAndClose.
void TBasicEditLink::RequestEndEdit() { emit EndEditRequested(FEdit); }

// ---- TCheckBoxEditLink ----

namespace {
QString YesNo(bool Value) { return QString::fromUtf8(Value ? QXStrings::SYes : QXStrings::SNo); }

// A check box that toggles on a click anywhere in the cell, not only on its mark and caption.
class TQXCellCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& Pos) const override { return rect().contains(Pos); }
};
} // namespace

QWidget* TCheckBoxEditLink::CreateEdit(QWidget* Parent) {
    auto* Box = new TQXCellCheckBox(YesNo(false), Parent);
    // The cell's own text must not show through around the box.
    Box->setAutoFillBackground(true);
    // The caption follows every toggle, whether by click or by SetValue.
    connect(Box, &QCheckBox::toggled, Box, [Box](bool Checked) { Box->setText(YesNo(Checked)); });
    return Box;
}

QCheckBox* TCheckBoxEditLink::CheckBox() const { return static_cast<QCheckBox*>(Edit()); }

QVariant TCheckBoxEditLink::Value() const { return CheckBox()->isChecked(); }

void TCheckBoxEditLink::SetValue(const QVariant& AValue) {
    // A string counts as checked only when it equals the yes text; any other string unchecks, and
    // other types go through toBool.
    bool Checked = AValue.typeId() == QMetaType::QString ? AValue.toString() == YesNo(true) : AValue.toBool();
    CheckBox()->setChecked(Checked);
    CheckBox()->setText(YesNo(Checked));
}

// ---- TSpinEditLink ----

namespace {
// E.g. an exponent of 3 gives 8; rounding absorbs exp2 results a hair off a whole number.
int RoundPower(double Exponent) { return static_cast<int>(std::lround(std::exp2(Exponent))); }

// The spin box of power-of-two steps: the arrows and keys step through the powers, a read-only box
// only beeps.
class TQXPowerSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Each step moves one power up or down, wrapping at the ends; a read-only box beeps and keeps
    // its value.
    void stepBy(int Steps) override {
        if (isReadOnly()) {
            QApplication::beep();
            return;
        }
        int NewValue = value();
        for (; Steps > 0; --Steps)
            NewValue = TSpinEditLink::PowerStepUp(NewValue, minimum(), maximum());
        for (; Steps < 0; ++Steps)
            NewValue = TSpinEditLink::PowerStepDown(NewValue, minimum(), maximum());
        setValue(NewValue);
        selectAll();
    }

protected:
    // The steps wrap, so both are always possible; read-only still takes them to beep.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};
} // namespace

TSpinEditLink::TSpinEditLink(int Min, int Max, int Inc, int IncBase)
    : FMin(Min), FMax(Max), FInc(Inc), FIncBase(IncBase) {}

int TSpinEditLink::PowerStepUp(int Value, int Min, int Max) {
    // E.g. Min 1, Max 64: 10 has log2 about 3.32, truncated to 3; 2^4 = 16 fits, so 16. From 64,
    // 2^7 = 128 exceeds Max, so it wraps to 2^0 = 1. Values below 1 go to the smallest power.
    double Smallest = Min >= 1 ? std::round(std::log2(Min)) : 0;
    if (Value < 1)
        return RoundPower(Smallest);
    double T = std::trunc(std::log2(Value));
    T = std::exp2(T + 1) <= Max ? T + 1 : Smallest;
    return RoundPower(T);
}

int TSpinEditLink::PowerStepDown(int Value, int Min, int Max) {
    // E.g. Min 1, Max 64: 10 rounds up to exponent 4, and 2^3 = 8 is not below Min, so 8. From 1,
    // 2^-1 is below Min, so it wraps to 2^6 = 64. Values below 1 go to the largest power.
    double Largest = Max >= 1 ? std::round(std::log2(Max)) : 0;
    if (Value < 1)
        return RoundPower(Largest);
    double T = std::ceil(std::log2(Value));
    T = std::exp2(T - 1) < Min ? Largest : T - 1;
    return RoundPower(T);
}

QWidget* TSpinEditLink::CreateEdit(QWidget* Parent) {
    // The power box overrides stepBy, so FInc only affects the plain QSpinBox.
    QSpinBox* Spin = FIncBase >= 2 ? new TQXPowerSpinBox(Parent) : new QSpinBox(Parent);
    Spin->setRange(FMin, FMax);
    Spin->setSingleStep(FInc);
    Spin->setFrame(false);
    return Spin;
}

QSpinBox* TSpinEditLink::SpinBox() const { return static_cast<QSpinBox*>(Edit()); }

QVariant TSpinEditLink::Value() const {
    // Takes a typed number the box has not yet confirmed.
    SpinBox()->interpretText();
    return SpinBox()->value();
}

void TSpinEditLink::SetValue(const QVariant& AValue) {
    SpinBox()->setValue(AValue.toInt());
    SpinBox()->selectAll();
}

// ---- TCharComboEditLink ----

namespace {
// Code 0 gives empty text.
QString CharText(char32_t Char) { return Char ? QString::fromUcs4(&Char, 1) : QString(); }

// The first character of a text: one or two UTF-16 units.
QString FirstChar(const QString& Text) {
    // A character above U+FFFF takes two units and is kept whole.
    if (Text.size() >= 2 && Text[0].isHighSurrogate() && Text[1].isLowSurrogate())
        return Text.left(2);
    return Text.left(1);
}
} // namespace

TCharComboEditLink::TCharComboEditLink(std::vector<TCharName> CharList) : FCharList(std::move(CharList)) {}

QString TCharComboEditLink::CharDisplayName(const TCharName& Entry) {
    if (!Entry.Name.isEmpty())
        return Entry.Name;
    // Unnamed entries show the character and its code with at least four lowercase hex digits:
    // 0x2A gives "* (U+002a)".
    return QStringLiteral("%1 (U+%2)").arg(CharText(Entry.Id)).arg(static_cast<uint>(Entry.Id), 4, 16, QChar('0'));
}

QWidget* TCharComboEditLink::CreateEdit(QWidget* Parent) {
    auto* Box = new QComboBox(Parent);
    Box->setEditable(true);
    Box->setInsertPolicy(QComboBox::NoInsert);
    // Completion would stretch a typed character to a name.
    Box->setCompleter(nullptr);
    for (const TCharName& Entry : FCharList)
        Box->addItem(CharDisplayName(Entry), static_cast<uint>(Entry.Id));
    Box->setCurrentIndex(-1);
    connect(Box->lineEdit(), &QLineEdit::textEdited, this, &TCharComboEditLink::ComboChange);
    Box->installEventFilter(this);
    Box->lineEdit()->installEventFilter(this);
    return Box;
}

QComboBox* TCharComboEditLink::ComboBox() const { return static_cast<QComboBox*>(Edit()); }

int TCharComboEditLink::SelectedItem() const {
    int Index = ComboBox()->currentIndex();
    // An item counts only while the edit text still equals its text; once the user types, the
    // typed text wins.
    return Index >= 0 && ComboBox()->currentText() == ComboBox()->itemText(Index) ? Index : -1;
}

char32_t TCharComboEditLink::Char() const {
    int Index = SelectedItem();
    if (Index >= 0)
        return ComboBox()->itemData(Index).toUInt();
    // Otherwise the first code point of the typed text, 0 when it is empty.
    QList<uint> Codes = ComboBox()->currentText().toUcs4();
    return Codes.isEmpty() ? 0 : Codes.front();
}

QVariant TCharComboEditLink::Value() const { return CharText(Char()); }

void TCharComboEditLink::SetValue(const QVariant& AValue) {
    char32_t Code = 0;
    if (AValue.typeId() == QMetaType::QString) {
        QList<uint> Codes = AValue.toString().toUcs4();
        Code = Codes.isEmpty() ? 0 : Codes.front();
    } else {
        Code = AValue.toUInt();
    }
    // A listed code selects its item; otherwise index -1 clears the selection and the character
    // goes into the edit text.
    int Index = ComboBox()->findData(static_cast<uint>(Code));
    ComboBox()->setCurrentIndex(Index);
    if (Index < 0)
        ComboBox()->setEditText(CharText(Code));
    ComboBox()->lineEdit()->selectAll();
}

void TCharComboEditLink::ComboChange(const QString& Text) {
    QString First = FirstChar(Text);
    // Cuts the text back to its first character after each edit: "ab" becomes "a".
    if (First != Text)
        ComboBox()->lineEdit()->setText(First);
}

bool TCharComboEditLink::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress && Edit()) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        // Codes below 32 (Backspace, Enter, Escape) are not printable and leave the selection
        // alone.
        bool Printable = !Key->text().isEmpty() && Key->text()[0].unicode() > 31 &&
                         !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // A typed character or a paste replaces the whole text.
        if (Printable || Key->matches(QKeySequence::Paste))
            ComboBox()->lineEdit()->selectAll();
    }
    return TBasicEditLink::eventFilter(Watched, Event);
}

// ---- TEncodingEditLink ----

const std::vector<unsigned>& TEncodingEditLink::ListedCodePages() {
    static const std::vector<unsigned> CodePages{1252, 65001, 1200, 20127, 65000, 1201};
    return CodePages;
}

QWidget* TEncodingEditLink::CreateEdit(QWidget* Parent) {
    auto* Box = new QComboBox(Parent);
    Box->setEditable(true);
    Box->setInsertPolicy(QComboBox::NoInsert);
    Box->setCompleter(nullptr);
    for (unsigned CodePage : ListedCodePages())
        if (const TQXCodePageInfo* Info = TQXEncoding::FindCodePage(CodePage))
            Box->addItem(QString::fromStdString(Info->DisplayName), CodePage);
    Box->setCurrentIndex(-1);
    // activated fires only when the user picks an item.
    connect(Box, &QComboBox::activated, this, &TEncodingEditLink::EncodingSelect);
    return Box;
}

QComboBox* TEncodingEditLink::ComboBox() const { return static_cast<QComboBox*>(Edit()); }

QVariant TEncodingEditLink::Value() const { return ComboBox()->currentText(); }

void TEncodingEditLink::SetValue(const QVariant& AValue) {
    ComboBox()->setEditText(AValue.toString());
    ComboBox()->lineEdit()->selectAll();
}

void TEncodingEditLink::EncodingSelect(int Index) {
    QString Text = ComboBox()->itemText(Index);
    // Keeps the item text up to its first space; without a space indexOf gives -1 and left keeps
    // the whole text. The edit then commits and closes at once.
    ComboBox()->setEditText(Text.left(Text.indexOf(' ')));
    RequestEndEdit();
}

// ---- TQXEditLinkDelegate ----

TQXEditLinkDelegate::TQXEditLinkDelegate(QAbstractItemView* Tree) : QStyledItemDelegate(Tree), FTree(Tree) {}

QWidget* TQXEditLinkDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&,
                                           const QModelIndex& Index) const {
    TBasicEditLink* Link = OnCreateEditor ? OnCreateEditor(Index) : nullptr;
    // Without a hook or a link the cell gets no editor.
    if (!Link)
        return nullptr;
    QWidget* Edit = Link->PrepareEdit(FTree, Index, Parent);
    // createEditor is const, but the connection needs a non-const receiver.
    auto* Self = const_cast<TQXEditLinkDelegate*>(this);
    // One connection per editor; it ends when the link is deleted with its editor.
    connect(Link, &TBasicEditLink::EndEditRequested, Self, &TQXEditLinkDelegate::CommitAndClose);
    return Edit;
}

void TQXEditLinkDelegate::setEditorData(QWidget* Editor, const QModelIndex&) const {
    // The view calls this again whenever the cell's data changes; the editor is loaded only once.
    if (TBasicEditLink* Link = TBasicEditLink::OfEdit(Editor); Link && !Link->Editing())
        Link->BeginEdit();
}

void TQXEditLinkDelegate::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const {
    if (TBasicEditLink* Link = TBasicEditLink::OfEdit(Editor))
        Link->EndEdit();
}

void TQXEditLinkDelegate::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                                               const QModelIndex& Index) const {
    // The base geometry comes first; only its right edge is widened.
    QStyledItemDelegate::updateEditorGeometry(Editor, Option, Index);
    // The editor reaches the edited column's right edge.
    QRect Bounds = Editor->geometry();
    Bounds.setRight(Option.rect.right());
    Editor->setGeometry(Bounds);
}

void TQXEditLinkDelegate::CommitAndClose(QWidget* Editor) {
    emit commitData(Editor);
    // commitData makes the view call setModelData, which runs EndEdit, before the editor closes.
    emit closeEditor(Editor, QAbstractItemDelegate::SubmitModelCache);
}

bool TQXEditLinkDelegate::eventFilter(QObject* Watched, QEvent* Event) {
    auto* Editor = qobject_cast<QWidget*>(Watched);
    if (Editor && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
        int Key = static_cast<QKeyEvent*>(Event)->key();
        bool Enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
        // Enter and Escape are taken both as ShortcutOverride, accepted so no shortcut claims
        // them, and as KeyPress. Escape closes with RevertModelCache and emits no commitData, so
        // EndEdit does not run.
        if (Enter || Key == Qt::Key_Escape) {
            if (Event->type() == QEvent::ShortcutOverride) {
                Event->accept();
                return true;
            }
            if (Enter)
                CommitAndClose(Editor);
            else
                emit closeEditor(Editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
    }
    // Other keys and events keep QStyledItemDelegate's own handling.
    return QStyledItemDelegate::eventFilter(Watched, Event);
}

void EndCellEditing(QAbstractItemView& View) {
    const QModelIndex Current = View.currentIndex();
    QWidget* Editor = Current.isValid() ? View.indexWidget(Current) : nullptr;
    // No widget on the current cell means no editor is open there.
    if (!Editor)
        return;
    QAbstractItemDelegate* Delegate = View.itemDelegateForIndex(Current);
    emit Delegate->commitData(Editor);
    // NoHint closes the editor without moving to another cell.
    emit Delegate->closeEditor(Editor, QAbstractItemDelegate::NoHint);
}
