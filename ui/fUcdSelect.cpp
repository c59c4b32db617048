// The character sets frame's gestures: mouse on the grid, range editor, alphabets, "+" and "-".
#include "ui/fUcd.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <system_error>

#include "charset/uUcdCache.h"
#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "ui/uUcdModel.h"
#include "ui/uUcdRangeEditor.h"
#include "ui/uUcdView.h"

namespace {
// Freezes the grid's painting for the life of the scope.
class TUpdateScope {
public:
    // Restores the state found at the start, so a nested scope leaves painting off until the outer
    // one ends.
    explicit TUpdateScope(QWidget* Widget) : FWidget(Widget), FWasEnabled(Widget->updatesEnabled()) {
        FWidget->setUpdatesEnabled(false);
    }
    ~TUpdateScope() { FWidget->setUpdatesEnabled(FWasEnabled); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    QWidget* FWidget;
    bool FWasEnabled;
};
} // namespace

// Reports the pending selection; the scan buttons are refreshed only while the panel is shown, and
// btnScanClick refreshes them when it is shown again.
void TfrmUcd::DoChecked() {
    if (OnChecked) OnChecked(FCharsSelection);
    if (FScanFrame && pnlScan->isVisible() && OnRefreshScanChars) OnRefreshScanChars();
}

void TfrmUcd::UpdateCheck() {
    UcdModel->AllChecksChanged();
    if (btnOnlyChecked->isChecked()) btnOnlyCheckedClick();
}

// Ends may be unordered: {0x41..0x5A, 0x7A..0x61} gives Low 0x41 and High 0x7A; an empty list
// reports nothing.
void TfrmUcd::UcdUpdateNodesCheckOnRange(const TQXCharRangeList& Range) {
    if (Range.empty()) return;
    UCS4Char Low = UINT32_MAX, High = 0;
    for (const TQXCharRange& R : Range) {
        Low = std::min({Low, R.FirstChar, R.LastChar});
        High = std::max({High, R.FirstChar, R.LastChar});
    }
    UcdModel->ChecksChanged(Low, High);
    DoChecked();
    if (btnOnlyChecked->isChecked()) btnOnlyCheckedClick();
}

// Down hides every block with nothing checked, up shows all; only rows whose state differs are
// touched.
void TfrmUcd::btnOnlyCheckedClick() {
    TUpdateScope Frozen(vstUcd);
    const bool OnlyChecked = btnOnlyChecked->isChecked();
    for (int Row = 0; Row < UcdModel->rowCount(); ++Row) {
        const bool Hidden = OnlyChecked && UcdModel->BlockCheckState(Row) == Qt::Unchecked;
        if (vstUcd->isRowHidden(Row, {}) != Hidden) vstUcd->setRowHidden(Row, {}, Hidden);
    }
}

void TfrmUcd::GoToChar(UCS4Char CP) {
    TUpdateScope Frozen(vstUcd);
    const bool OnlyChecked = btnOnlyChecked->isChecked();
    // The block being left is hidden again if unchecked, since it may have been shown only to
    // reach a character.
    if (QModelIndex Focused = vstUcd->currentIndex(); OnlyChecked && Focused.isValid()) {
        const int Block = UcdModel->IsBlock(Focused) ? Focused.row() : Focused.parent().row();
        vstUcd->setRowHidden(Block, {}, UcdModel->BlockCheckState(Block) == Qt::Unchecked);
    }
    const QModelIndex Row = UcdModel->FindRow(CP);
    if (!Row.isValid()) return;
    // The target's block is shown even when unchecked, so the current row can be visible.
    if (OnlyChecked) vstUcd->setRowHidden(Row.parent().row(), {}, false);
    vstUcd->setCurrentIndex(Row);
    vstUcd->scrollTo(Row);
}

TQXCharType TfrmUcd::CheckLimit() const {
    // "P" is tested first; the toggled connections keep both from being down together.
    if (btnOnlyPrint->isChecked()) return qxcPrintable;
    if (btnOnlyLetter->isChecked()) return qxcLetter;
    return qxcAny;
}

TQXCharRangeList TfrmUcd::ClippedToTable(const TQXCharRangeList& Range) const {
    const UCS4Char Count = DataList().CharList().Count();
    TQXCharRangeList Clipped;
    for (const TQXCharRange& R : Range) {
        const TQXCharRange Ordered = TQXCharRange::Create(R.FirstChar, R.LastChar);
        // Each range is ordered, dropped when it starts at or past the table's end, and cut at its
        // last code point: with a count of 0x80, 0x90..0x70 becomes 0x70..0x7F.
        if (Ordered.FirstChar < Count) Clipped.push_back({Ordered.FirstChar, std::min(Ordered.LastChar, Count - 1)});
    }
    return Clipped;
}

TQXCharRange& TfrmUcd::EditorRange() {
    TQXCharRangeList& Range = FCharsSelection.Range;
    if (Range.empty()) Range.push_back({gpnlUcdRange->Value(TQXUcdRangeEditor::reFirst), gpnlUcdRange->Value(TQXUcdRangeEditor::reLast)});
    return Range.front();
}

void TfrmUcd::vstUcdMouseDown(QMouseEvent* Event) {
    const QPoint Pos = Event->position().toPoint();
    const QModelIndex Node = vstUcd->indexAt(Pos);
    if (!Node.isValid()) return;
    const bool Right = Event->button() == Qt::RightButton;
    TQXCharsSelection& Selection = FCharsSelection;
    TQXCharList& Chars = DataList().CharList();
    // A row click only starts a drag (Allowed); nothing is written before the mouse goes up. Left
    // toggles the clicked code point or, outside the character cells, the whole row; right
    // inverts.
    if (UcdModel->IsRow(Node)) {
        Selection.Allowed = true;
        if (const std::optional<UCS4Char> CP = UcdModel->CodePoint(Node)) {
            Selection.Value = Right ? csInverted : Chars.GetChecked(*CP) ? csUnchecked : csChecked;
            SetSingleCharRange(Selection.Range, *CP, *CP);
        } else {
            const bool Full = UcdModel->RowCheckState(Node) == Qt::Checked;
            Selection.Value = Right ? csInverted : Full ? csUnchecked : csChecked;
            SetSingleCharRange(Selection.Range, UcdModel->RowFirst(Node), UcdModel->RowLast(Node));
        }
    } else if (vstUcd->OnCheckBox(Node, Pos)) {
        // Block check boxes write at once and honour "L" or "P": with a limit a partial block
        // unchecks, without one it checks; a full block always unchecks.
        const Qt::CheckState State = UcdModel->BlockCheckState(Node.row());
        const TQXCharType Limit = CheckLimit();
        if (Right) Selection.Value = csInverted;
        else if (State == Qt::Checked) Selection.Value = csUnchecked;
        else if (Limit != qxcAny) Selection.Value = State == Qt::PartiallyChecked ? csUnchecked : csChecked;
        else Selection.Value = csChecked;
        const TQXBlock& Block = UcdModel->BlockOf(Node);
        SetSingleCharRange(Selection.Range, Block.First(), Block.Last());
        Chars.SetCharRange(Selection.Value, ClippedToTable(Selection.Range), Limit);
        UcdUpdateNodesCheckOnRange(Selection.Range);
    } else {
        // Any other click on a block node opens or closes it.
        vstUcd->setExpanded(Node, !vstUcd->isExpanded(Node));
    }
    edtUcdSelectChange(nullptr);
}

void TfrmUcd::vstUcdMouseMove(QMouseEvent* Event) {
    TQXCharsSelection& Selection = FCharsSelection;
    // Extends only a drag started on a row while the grid has focus.
    if (!vstUcd->hasFocus() || !Selection.Allowed || Selection.Range.empty()) return;
    const QModelIndex Node = vstUcd->indexAt(Event->position().toPoint());
    if (!Node.isValid()) return;
    UCS4Char CP;
    if (UcdModel->IsBlock(Node)) {
        CP = UcdModel->BlockOf(Node).First();
    } else if (Node.column() >= TQXUcdModel::ColFirstChar && Node.column() <= TQXUcdModel::ColLastChar) {
        // A character cell maps to the row's first code point plus its column offset, capped at
        // the block's end: row 0x40, fourth cell gives 0x43.
        CP = std::min(UcdModel->RowFirst(Node) + UCS4Char(Node.column() - TQXUcdModel::ColFirstChar), UcdModel->BlockOf(Node).Last());
    } else if (Node.column() > TQXUcdModel::ColLastChar) {
        CP = UcdModel->RowLast(Node);
    } else {
        CP = UcdModel->RowFirst(Node);
    }
    // An unchanged end causes no repaint.
    if (CP == Selection.Range.front().LastChar) return;
    Selection.Range.front().LastChar = CP;
    edtUcdSelectChange(nullptr);
}

void TfrmUcd::vstUcdMouseUp(QMouseEvent*) {
    TQXCharsSelection& Selection = FCharsSelection;
    if (!Selection.Allowed) return;
    if (!Selection.Range.empty()) {
        TQXCharRange& First = Selection.Range.front();
        // A drag made backwards is ordered before it is written and shown.
        if (First.LastChar < First.FirstChar) {
            First = TQXCharRange::Create(First.FirstChar, First.LastChar);
            edtUcdSelectChange(nullptr);
        }
        // "L" and "P" do not limit a selection made with the mouse.
        DataList().CharList().SetCharRange(Selection.Value, ClippedToTable(Selection.Range), qxcAny);
        UcdUpdateNodesCheckOnRange(Selection.Range);
    }
    // Cleared even when no range was left, so the next move does not extend anything.
    Selection.Allowed = false;
    vstUcd->viewport()->update();
}

void TfrmUcd::edtUcdSelectChange(QObject* Sender) {
    if (!FCharsSelection.Range.empty()) {
        const TQXCharRange& Range = FCharsSelection.Range.front();
        gpnlUcdRange->ShowRange(Range.FirstChar, Range.LastChar, Sender);
    }
    vstUcd->viewport()->update();
}

void TfrmUcd::btnUcdSelectClick() {
    // Applies every range of the selection, an alphabet's included, without the "L" or "P" limit.
    DataList().CharList().SetCharRange(csChecked, ClippedToTable(FCharsSelection.Range), qxcAny);
    UcdUpdateNodesCheckOnRange(FCharsSelection.Range);
    vstUcd->viewport()->update();
}

void TfrmUcd::btnUcdUnselectClick() {
    DataList().CharList().SetCharRange(csUnchecked, ClippedToTable(FCharsSelection.Range), qxcAny);
    UcdUpdateNodesCheckOnRange(FCharsSelection.Range);
    vstUcd->viewport()->update();
}

void TfrmUcd::btnUcdACToggleClick() {
    // From tag 1 a click gives tag 0: caption "C", tooltip "Char set" and the alphabet list with
    // its alphabet loaded; from 0 it gives 1: "A" and the range editor with a range made if
    // missing.
    const int Tag = (btnUcdACToggle->property("Tag").toInt() + 1) % 2;
    btnUcdACToggle->setProperty("Tag", Tag);
    btnUcdACToggle->setText(QString(ModeLabels[Tag][0]));
    btnUcdACToggle->setToolTip(ModeLabels[Tag]);
    gpnlUcdRange->setVisible(Tag != 0);
    cbbAlphabet->setVisible(Tag == 0);
    if (Tag != 0) {
        EditorRange();
        edtUcdSelectChange(btnUcdACToggle);
    } else {
        cbbAlphabetSelect();
    }
}

void TfrmUcd::cbbAlphabetSelect() {
    TQXCharsSelection& Selection = FCharsSelection;
    // Stays false unless an alphabet of the chosen name is found; otherwise the previous ranges
    // are left as they are.
    Selection.Allowed = false;
    try {
        IXmlDoc Doc = OpenXmlDoc(DataList().CfgFileName(), "root");
        const std::string Name = StdStr(cbbAlphabet->currentText());
        for (pugi::xml_node Alphabet : FindPath(Doc->Document(), UcdAlphabetsPath).children("Alphabet")) {
            if (Name != Alphabet.attribute("Name").value()) continue;
            Selection.Allowed = true;
            // The alphabet's ranges replace the pending selection.
            LoadCharRangesFromXml(Selection.Range, Alphabet);
            if (!Selection.Range.empty()) GoToChar(Selection.Range.front().FirstChar);
            break;
        }
    } catch (const EXmlError& E) {
        ShowXmlError(E);
    } catch (const std::system_error& E) {
        ShowXmlError(E);
    }
    vstUcd->viewport()->update();
}

void TfrmUcd::grpUcdSelectRangeEnter() {
    TQXCharsSelection& Selection = FCharsSelection;
    Selection.Allowed = true;
    EditorRange();
    // The range group works on one range only, so an alphabet's further ranges are dropped on
    // entering it.
    Selection.Range.resize(1);
    edtUcdSelectChange(nullptr);
}

void TfrmUcd::grpUcdSelectRangeExit() {
    FCharsSelection.Allowed = false;
    vstUcd->viewport()->update();
}

void TfrmUcd::FocusChanged(QWidget* Old, QWidget* Now) {
    auto InGroup = [this](QWidget* Widget) {
        return Widget && (grpUcdSelectRange->isAncestorOf(Widget) || pnlScan->isAncestorOf(Widget));
    };
    // Moves within the range group or the scan panel neither enter nor leave again.
    const bool WasIn = InGroup(Old), IsIn = InGroup(Now);
    if (IsIn && !WasIn) grpUcdSelectRangeEnter();
    else if (WasIn && !IsIn) grpUcdSelectRangeExit();
    // Focusing the alphabet list loads the shown alphabet again.
    if (Now == cbbAlphabet) cbbAlphabetSelect();
}

void TfrmUcd::ScanCharClick(UCS4Char CP, bool Down) {
    // Code point 0 and anything past the table's end are ignored.
    if (CP == 0 || CP >= DataList().CharList().Count()) return;
    GoToChar(CP);
    SetSingleCharRange(FCharsSelection.Range, CP, CP);
    // The selection becomes that one code point and is written without the "L" or "P" limit.
    DataList().CharList().SetCharRange(Down ? csChecked : csUnchecked, FCharsSelection.Range, qxcAny);
    UcdUpdateNodesCheckOnRange(FCharsSelection.Range);
    edtUcdSelectChange(nullptr);
}
