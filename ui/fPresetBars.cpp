/*
 * Builds the preset bar and the filter bar, each a group box holding an editable sorted name box
 * and its buttons, described by a TBar record. Bar state lives in "Tag" properties. A group's Tag
 * holds clean 0, modified 1 or -1. A box's Tag holds the index last committed by ClearModified,
 * starting at -2. The Tag of "P" holds a count. Every control signal runs through Guard, so that
 * what a handler throws is shown in a dialog. An event filter takes Enter and Shift+Ctrl+C/V in
 * the name boxes. The application's focus changes drive the exit handlers that drop uncommitted
 * typing.
 */
#include "ui/fPresetBars.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/fBaseFrame.h"
#include "ui/uDialogs.h"

namespace {

// The button has no parent yet; the group's layout takes it in BuildBar.
QToolButton* NewButton(const char* Name, const QString& Caption) {
    auto* Button = new QToolButton;
    Button->setObjectName(Name);
    Button->setText(Caption);
    Button->setFixedSize(21, 21);
    return Button;
}

// With no insert policy and no completer, Enter neither adds the typed text nor replaces it with a
// listed name, so the bars decide on both.
QComboBox* NewNameBox(const char* Name) {
    auto* Box = new QComboBox;
    Box->setObjectName(Name);
    Box->setEditable(true);
    // The bars add names themselves, sorted; a typed name is never completed to a listed one.
    Box->setInsertPolicy(QComboBox::NoInsert);
    Box->setCompleter(nullptr);
    // -2 means no selection recorded yet; no index lookup yields -2, so the first Enter in
    // cbbPresetKeyPress always loads.
    Box->setProperty("Tag", -2);
    Box->setMinimumWidth(120);
    return Box;
}

// Where Name goes in the sorted list of Box.
int SortedPlace(const QComboBox* Box, const QString& Name) {
    // A linear, case-insensitive scan that places Name after any equal names and assumes the list
    // is already sorted. For example, with "alpha" and "Beta" listed, "beta" goes to 2.
    int At = 0;
    while (At < Box->count() && QString::compare(Box->itemText(At), Name, Qt::CaseInsensitive) <= 0) ++At;
    return At;
}

bool IsEnter(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }

// Exactly Shift+Ctrl; holding Alt or Meta as well does not count.
bool IsShiftCtrl(const QKeyEvent& Key) {
    constexpr Qt::KeyboardModifiers Held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return (Key.modifiers() & Held) == (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

TfrmPresetBars::TfrmPresetBars(TQXList& List, IQXPresetHost& Host, QWidget* Parent)
    : QWidget(Parent), FList(List), FHost(Host) {
    setObjectName("pnlPresets");
    cbbPresetName = NewNameBox("cbbPresetName");
    cbbFilterName = NewNameBox("cbbFilterName");
    btnPresetPathAdd = NewButton("btnPresetPathAdd", "P");
    btnPresetPathAdd->setToolTip(QXStrings::SLinkToPath);
    // How many path-linked presets are kept; stored with the window's state.
    btnPresetPathAdd->setProperty("Tag", 10);
    btnPresetAdd = NewButton("btnPresetAdd", "+");
    btnPresetDel = NewButton("btnPresetDel", "-");
    btnFilterAdd = NewButton("btnFilterAdd", "+");
    btnFilterDel = NewButton("btnFilterDel", "-");

    // Group is filled in by BuildBar; XmlPath uses backslash-separated element names.
    FPresetBar = {cbbPresetName, nullptr, btnPresetAdd, btnPresetDel, QXStrings::SPresetWord, "Config\\Presets", "Preset"};
    FFilterBar = {cbbFilterName, nullptr, btnFilterAdd, btnFilterDel, QXStrings::SFilterWord, "Config\\Filters", "Filter"};
    grpPresets = BuildBar(FPresetBar, "grpPresets", QXStrings::SPresetsCaption, {btnPresetPathAdd, btnPresetAdd, btnPresetDel});
    grpFilterPreset = BuildBar(FFilterBar, "grpFilterPreset", QXStrings::SFilterPresetsCaption, {btnFilterAdd, btnFilterDel});

    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(grpPresets, 1);
    Layout->addWidget(grpFilterPreset);

    // The sender passed is never nullptr, which is how the handlers tell a control from a call by
    // the window.
    connect(cbbPresetName, &QComboBox::activated, this, [this] { Guard([this] { cbbPresetNameSelect(cbbPresetName); }); });
    connect(cbbFilterName, &QComboBox::activated, this, [this] { Guard([this] { cbbFilterNameSelect(cbbFilterName); }); });
    // Both add buttons share one handler; the sender tells the path link "P" from "+".
    connect(btnPresetPathAdd, &QToolButton::clicked, this, [this] { Guard([this] { btnPresetAddClick(btnPresetPathAdd); }); });
    connect(btnPresetAdd, &QToolButton::clicked, this, [this] { Guard([this] { btnPresetAddClick(btnPresetAdd); }); });
    connect(btnPresetDel, &QToolButton::clicked, this, [this] { Guard([this] { btnPresetDelClick(); }); });
    connect(btnFilterAdd, &QToolButton::clicked, this, [this] { Guard([this] { btnFilterAddClick(); }); });
    connect(btnFilterDel, &QToolButton::clicked, this, [this] { Guard([this] { btnFilterDelClick(); }); });
    // Focus changes of the whole application are watched, because leaving a bar can mean moving to
    // any widget.
    connect(qApp, &QApplication::focusChanged, this, &TfrmPresetBars::FocusChanged);
}

// Disconnecting here stops focus changes during the teardown of child widgets from reaching
// FocusChanged after this class's part is gone.
TfrmPresetBars::~TfrmPresetBars() { disconnect(qApp, nullptr, this, nullptr); }

QGroupBox* TfrmPresetBars::BuildBar(TBar& Bar, const char* Name, const QString& Caption,
                                    std::initializer_list<QToolButton*> Buttons) {
    Bar.Group = new QGroupBox(Caption, this);
    Bar.Group->setObjectName(Name);
    // Every bar starts clean.
    SetTag(Bar.Group, 0);
    auto* Layout = new QHBoxLayout(Bar.Group);
    Layout->setContentsMargins(4, 2, 4, 4);
    Layout->setSpacing(2);
    Layout->addWidget(Bar.Box, 1);
    for (QToolButton* Button : Buttons) Layout->addWidget(Button);
    // Both buttons stay disabled until cbbPresetChange sees text in the box.
    Bar.Add->setEnabled(false);
    Bar.Del->setEnabled(false);
    QComboBox* Box = Bar.Box;
    connect(Box, &QComboBox::currentTextChanged, this, [this, Box] { cbbPresetChange(Box); });
    // The box's line edit gets the keys while it has the focus, so both the box and its line edit
    // are filtered.
    Box->installEventFilter(this);
    Box->lineEdit()->installEventFilter(this);
    return Bar.Group;
}

// Any box other than the filter box maps to the preset bar.
TfrmPresetBars::TBar& TfrmPresetBars::Bar(const QComboBox* Box) { return Box == cbbFilterName ? FFilterBar : FPresetBar; }
const TfrmPresetBars::TBar& TfrmPresetBars::Bar(const QComboBox* Box) const {
    return Box == cbbFilterName ? FFilterBar : FPresetBar;
}

int TfrmPresetBars::Tag(const QObject* Object) { return Object->property("Tag").toInt(); }
void TfrmPresetBars::SetTag(QObject* Object, int Value) { Object->setProperty("Tag", Value); }

// EXmlError gets its own display through ShowXmlError, any other std::exception shows its what()
// text, and other exception types are not caught here.
void TfrmPresetBars::Guard(const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (const EXmlError& E) {
        ShowXmlError(this, E);
    } catch (const std::exception& E) {
        QXDialogs().Error(this, QXStr(E.what()));
    }
}

// Fills the two placeholders of Template with First and Second and returns the answer of the
// question box.
bool TfrmPresetBars::Ask(const char* Template, const QString& First, const QString& Second) {
    return QXDialogs().Ask(this, QXStr(QXStrings::Format(Template, {StdStr(First), StdStr(Second)})));
}

// --- The state model ---

int TfrmPresetBars::BarState(QComboBox* Box) const { return Tag(Bar(Box).Group); }

// A mark is set only from the clean state, so the title suffix is added once. Without a listed
// selection the state becomes -1 and the title stays unmarked.
void TfrmPresetBars::MarkModified(QComboBox* Box) {
    TBar& B = Bar(Box);
    if (Tag(B.Group) != 0) return; // the mark is appended once
    if (SelectedIndex(Box) < 0) {
        SetTag(B.Group, -1);
        return;
    }
    SetTag(B.Group, 1);
    B.Group->setTitle(B.Group->title() + QXStrings::SModifiedMark);
}

// The suffix is removed only in state 1, the only state that added it. Recording SelectedIndex in
// the box's Tag gives Enter and focus exit the committed entry to compare with and to return to.
void TfrmPresetBars::ClearModified(QComboBox* Box) {
    TBar& B = Bar(Box);
    if (Tag(B.Group) == 1) {
        QString Title = B.Group->title();
        if (Title.endsWith(QXStrings::SModifiedMark)) Title.chop(int(strlen(QXStrings::SModifiedMark)));
        B.Group->setTitle(Title);
    }
    SetTag(B.Group, 0);
    cbbPresetChange(Box);
    SetTag(Box, SelectedIndex(Box));
}

// currentIndex keeps the last item while the user types something else. For example, with "Alpha"
// at 2 and "Alp" typed, the texts differ and the result is -1. The comparison is case-sensitive.
int TfrmPresetBars::SelectedIndex(const QComboBox* Box) {
    int Index = Box->currentIndex();
    return Index >= 0 && Box->itemText(Index) == Box->currentText() ? Index : -1;
}

int TfrmPresetBars::ListedIndex(const QComboBox* Box, const QString& Text) {
    // MatchFixedString compares without regard to case, and empty text never matches.
    return Text.isEmpty() ? -1 : Box->findText(Text, Qt::MatchFixedString);
}

// An editable box keeps its edit text when the index goes to -1, so the text is cleared as well.
void TfrmPresetBars::SelectNone(QComboBox* Box) {
    Box->setCurrentIndex(-1);
    Box->clearEditText();
}

void TfrmPresetBars::SelectListed(QComboBox* Box, const QString& Text) {
    int Index = ListedIndex(Box, Text);
    if (Index < 0) SelectNone(Box);
    else Box->setCurrentIndex(Index);
}

void TfrmPresetBars::AddSorted(QComboBox* Box, const QString& Name) {
    int At = SortedPlace(Box, Name);
    Box->insertItem(At, Name);
    Box->setCurrentIndex(At);
}

// A listed name turns "+" into "=", which stores over the existing entry. Because a listed name is
// never empty, Add is enabled exactly when there is text, and Del only for a listed name.
void TfrmPresetBars::cbbPresetChange(QComboBox* Box) {
    TBar& B = Bar(Box);
    QString Text = Box->currentText();
    bool Listed = ListedIndex(Box, Text) >= 0;
    B.Add->setText(Listed ? "=" : "+");
    B.Add->setEnabled(Listed || !Text.isEmpty());
    B.Del->setEnabled(Listed);
}

// An unlisted name leads to a question whether to create the entry, and Yes clicks Add. Otherwise
// the entry is reloaded unless the bar is clean and the name is the one already committed. Empty
// text selects nothing and loads with the box as sender.
void TfrmPresetBars::cbbPresetKeyPress(QComboBox* Box) {
    TBar& B = Bar(Box);
    QString Text = Box->currentText();
    int Index = ListedIndex(Box, Text);
    if (!Text.isEmpty() && Index < 0) {
        if (Ask(QXStrings::SPresetNotExists, B.Word, Text)) B.Add->click();
        return;
    }
    if (BarState(Box) == 0 && Index == Tag(Box)) return;
    if (Index < 0) SelectNone(Box);
    else Box->setCurrentIndex(Index);
    if (Box == cbbPresetName) cbbPresetNameSelect(Box);
    else cbbFilterNameSelect(Box);
}

// This runs only when the text is not a selected item and the bar has a current entry name. It
// returns to the committed index when that index is still valid; otherwise it empties the box.
// Typed text stays when no entry is loaded.
void TfrmPresetBars::RestoreSelection(QComboBox* Box, const std::string& Name) {
    if (SelectedIndex(Box) < 0 && !Name.empty()) {
        int Index = Tag(Box);
        if (Index >= 0 && Index < Box->count()) Box->setCurrentIndex(Index);
        else SelectNone(Box);
    }
    cbbPresetChange(Box);
}

void TfrmPresetBars::grpPresetNameExit() { RestoreSelection(cbbPresetName, FList.PresetName()); }

void TfrmPresetBars::grpFilterNameExit() {
    RestoreSelection(cbbFilterName, FList.FilterList().FPresetName);
    FHost.pnlFilterExit();
}

void TfrmPresetBars::FocusChanged(QWidget* Old, QWidget* Now) {
    // Focus going to a message box or a drop-down list is no leaving of the bar.
    if (!Old || !Now || Now->window() != window()) return;
    // The bars are checked independently; moving from the preset box to the filter box runs only
    // the preset bar's exit.
    if (grpPresets->isAncestorOf(Old) && !grpPresets->isAncestorOf(Now)) Guard([this] { grpPresetNameExit(); });
    if (grpFilterPreset->isAncestorOf(Old) && !grpFilterPreset->isAncestorOf(Now)) Guard([this] { grpFilterNameExit(); });
}

// Only key presses and shortcut overrides in the two name boxes or their line edits are examined;
// every other event goes its usual way.
bool TfrmPresetBars::eventFilter(QObject* Watched, QEvent* Event) {
    QComboBox* Box = nullptr;
    for (QComboBox* Candidate : {cbbPresetName, cbbFilterName})
        if (Watched == Candidate || Watched == Candidate->lineEdit()) Box = Candidate;
    bool IsKey = Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride;
    if (!Box || !IsKey) return QWidget::eventFilter(Watched, Event);
    auto* Key = static_cast<QKeyEvent*>(Event);
    bool Clipboard = IsShiftCtrl(*Key) && (Key->key() == Qt::Key_C || Key->key() == Qt::Key_V);
    if (!Clipboard && !IsEnter(Key->key())) return QWidget::eventFilter(Watched, Event);
    // The name box keeps these keys from the window's shortcuts and from the line edit itself.
    Event->accept();
    // Accepting the override makes the key come back as a KeyPress, where it is handled only once.
    if (Event->type() == QEvent::ShortcutOverride) return true;
    bool Preset = Box == cbbPresetName;
    if (IsEnter(Key->key())) Guard([this, Box] { cbbPresetKeyPress(Box); });
    else if (Key->key() == Qt::Key_C) Guard([this, Preset] { Preset ? CopyPreset() : CopyFilter(); });
    else Guard([this, Preset] { Preset ? PastePreset() : PasteFilter(); });
    return true;
}

void TfrmPresetBars::SetCharMode(bool On) {
    FCharMode = On;
    btnPresetPathAdd->setVisible(!On);
}

// An existing file gives its name without its last suffix. An existing folder gives its name.
// Other text gives the name of the part before the last '/', for example "data" for a missing
// "C:/data/x.txt". Text without '/' gives an empty string, and only '/' is looked for.
QString TfrmPresetBars::PathShortName(const QString& Path) {
    QFileInfo Info(Path);
    if (Info.isFile()) return Info.completeBaseName();
    // A folder offers its own name, also when typed without a trailing separator.
    if (Info.isDir()) return QDir(Info.absoluteFilePath()).dirName();
    int Slash = Path.lastIndexOf('/');
    return Slash < 0 ? QString() : QFileInfo(Path.left(Slash)).fileName();
}

// Both boxes are refilled, not merged, and each keeps its text only if that name is still listed.
void TfrmPresetBars::FillLists(const std::string& CfgFileName) {
    FillComboFromXml(CfgFileName, FPresetBar.XmlPath, FPresetBar.ElementName, false, cbbPresetName);
    FillComboFromXml(CfgFileName, FFilterBar.XmlPath, FFilterBar.ElementName, false, cbbFilterName);
}

void FillComboFromXml(const std::string& FileName, const std::string& Path, const std::string& ElementName, bool Keep,
                      QComboBox* Combo) {
    QString Text = Combo->currentText();
    if (!Keep) Combo->clear();
    // The document's root element is named "root", and entries without a Name are skipped.
    // Duplicate names are inserted again, each at its sorted place.
    IXmlDoc Doc = OpenXmlDoc(FileName, "root");
    for (pugi::xml_node Element : FindPath(Doc->Document(), Path).children(ElementName.c_str())) {
        QString Name = QString::fromUtf8(Element.attribute("Name").value());
        if (Name.isEmpty()) continue;
        Combo->insertItem(SortedPlace(Combo, Name), Name);
    }
    // The text kept from before the refill is found again without regard to case.
    int Index = Text.isEmpty() ? -1 : Combo->findText(Text, Qt::MatchFixedString);
    Combo->setCurrentIndex(Index);
    if (Index < 0) Combo->clearEditText();
}
