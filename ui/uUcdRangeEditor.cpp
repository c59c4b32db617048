/*
 * Builds the First/Last editor as one horizontal row: for each end, three line edits (character,
 * decimal, hexadecimal) and a pair of arrow buttons. Typed text, button clicks, arrow keys and
 * wheel turns all go through Commit. Commit clamps the value to FMax, stores it in FValue and
 * reports it through OnChange with the widget that caused it. ShowRange is the way back: it writes
 * both ends into the edits with their signals blocked, skipping one edit given as Except. The
 * event filter on every edit decides which keys reach the edit.
 */
#include "ui/uUcdRangeEditor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

namespace {
// One past the largest 32-bit value; ParseEdit stops growing there, so a long run of digits cannot
// overflow uint64_t, and Commit still clamps the result to FMax.
constexpr uint64_t Saturated = std::numeric_limits<uint32_t>::max() + uint64_t(1);

// Gives the digit's value in Base, or -1 when Char is not a digit of that base; e.g. 'b' gives 11
// in base 16 but -1 in base 10, since 11 is not below 10.
int DigitValue(char32_t Char, int Base) {
    int Value = -1;
    if (Char >= '0' && Char <= '9') Value = int(Char - '0');
    else if (Char >= 'a' && Char <= 'f') Value = int(Char - 'a' + 10);
    else if (Char >= 'A' && Char <= 'F') Value = int(Char - 'A' + 10);
    return Value < Base ? Value : -1;
}
} // namespace

TQXUcdRangeEditor::TQXUcdRangeEditor(QWidget* Parent) : QWidget(Parent) {
    setObjectName("gpnlUcdRange");
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    lblUcdFirst = new QLabel("First", this);
    Layout->addWidget(lblUcdFirst);
    // Each AddEdit call fills one FEdits slot by end and kind; ShowRange and Locate read all six
    // slots.
    edtUcdFirst = AddEdit("edtUcdFirst", reFirst, rkChar);
    edtUcdFirstD = AddEdit("edtUcdFirstD", reFirst, rkDecimal);
    edtUcdFirstH = AddEdit("edtUcdFirstH", reFirst, rkHex);
    btnUcdFirst = AddSpin("btnUcdFirst", reFirst, btnUcdFirstUp, btnUcdFirstDown);
    lblUcdLast = new QLabel("Last", this);
    Layout->addWidget(lblUcdLast);
    edtUcdLast = AddEdit("edtUcdLast", reLast, rkChar);
    edtUcdLastD = AddEdit("edtUcdLastD", reLast, rkDecimal);
    edtUcdLastH = AddEdit("edtUcdLastH", reLast, rkHex);
    btnUcdLast = AddSpin("btnUcdLast", reLast, btnUcdLastUp, btnUcdLastDown);
    // Fills all six edits with 0 so none starts empty; OnChange is not called.
    ShowRange(0, 0);
}

QLineEdit* TQXUcdRangeEditor::AddEdit(const char* Name, TEnd End, TKind Kind) {
    auto* Edit = new QLineEdit(this);
    Edit->setObjectName(Name);
    Edit->setAlignment(Qt::AlignCenter);
    Edit->setMinimumWidth(Kind == rkChar ? 30 : 60);
    // The editor filters the edit's events itself, so it sees arrow keys, wheel turns and refused
    // keys before the edit does.
    Edit->installEventFilter(this);
    layout()->addWidget(Edit);
    FEdits[End][Kind] = Edit;
    // textEdited fires only for user edits, not for setText, so ShowRange's writes never come back
    // here; the edit is passed as Source, the same kind of object ShowRange skips as Except.
    connect(Edit, &QLineEdit::textEdited, this, [this, End, Kind, Edit](const QString& Text) {
        Commit(End, ParseEdit(Kind, Text), Edit);
    });
    return Edit;
}

QWidget* TQXUcdRangeEditor::AddSpin(const char* Name, TEnd End, QToolButton*& Up, QToolButton*& Down) {
    auto* Spin = new QWidget(this);
    Spin->setObjectName(Name);
    auto* Column = new QVBoxLayout(Spin);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    // The "Tag" property holds the same Delta the click handler passes to Step; auto-repeat makes
    // a held button step repeatedly, each click naming the spin widget as Source.
    for (auto [Button, Arrow, Delta] : {std::tuple{&Up, Qt::UpArrow, 1}, std::tuple{&Down, Qt::DownArrow, -1}}) {
        *Button = new QToolButton(Spin);
        (*Button)->setArrowType(Arrow);
        (*Button)->setFixedSize(16, 11);
        (*Button)->setProperty("Tag", Delta);
        (*Button)->setAutoRepeat(true);
        Column->addWidget(*Button);
        connect(*Button, &QToolButton::clicked, this, [this, End, Delta, Spin] { Step(End, Delta, Spin); });
    }
    layout()->addWidget(Spin);
    return Spin;
}

uint64_t TQXUcdRangeEditor::ParseEdit(TKind Kind, const QString& Text) {
    if (Kind == rkChar) {
        // At most two UTF-16 units are read, so a surrogate pair gives its full code point; empty
        // text gives 0.
        const QList<uint> Codes = Text.left(2).toUcs4();
        return Codes.isEmpty() ? 0 : Codes.first();
    }
    const int Base = Kind == rkHex ? 16 : 10;
    uint64_t Value = 0;
    // Digits are read up to the first non-digit; in hex "1Fzz" gives 1, then 1*16+15 = 31.
    for (QChar Char : Text) {
        const int Digit = DigitValue(Char.unicode(), Base);
        if (Digit < 0) break;
        // Once Value reaches Saturated, Value*Base is at most 2^32*16, far inside uint64_t, so min
        // keeps it there.
        Value = std::min(Value * uint64_t(Base) + uint64_t(Digit), Saturated);
    }
    return Value;
}

bool TQXUcdRangeEditor::Accepts(TKind Kind, char32_t Char) {
    // Control characters edit the text (Backspace); Enter has nothing to do here.
    if (Char == '\r') return false;
    if (Char < 0x20 || Char == 0x7F) return true;
    if (Kind == rkChar) return true;
    // For numeric kinds only digits of the base pass: 'g' in the hex edit or 'a' in the decimal
    // edit is refused.
    return DigitValue(Char, Kind == rkHex ? 16 : 10) >= 0;
}

void TQXUcdRangeEditor::Commit(TEnd End, uint64_t Value, QObject* Source) {
    // The value is clamped before it is stored, so FValue and what OnChange gets agree; e.g.
    // 999999999 with FMax 0x10FFFF becomes 1114111. The edits are not redrawn here.
    FValue[End] = UCS4Char(std::min<uint64_t>(Value, FMax));
    if (OnChange) OnChange(End, FValue[End], Source);
}

void TQXUcdRangeEditor::Step(TEnd End, int Delta, QObject* Source) {
    // Computed in int64 so stepping down from 0 gives -1, which max turns into 0 instead of
    // wrapping to the largest uint32; a step past FMax is clamped back by Commit.
    const int64_t Value = int64_t(FValue[End]) + Delta;
    Commit(End, uint64_t(std::max<int64_t>(Value, 0)), Source);
}

void TQXUcdRangeEditor::ShowRange(UCS4Char First, UCS4Char Last, const QObject* Except) {
    FValue = {First, Last};
    for (int End : {reFirst, reLast}) {
        const UCS4Char Value = FValue[End];
        const char32_t Char = Value;
        // Surrogates and values past U+10FFFF have no character, so the character edit shows a
        // space.
        const bool Representable = Value <= 0x10FFFF && (Value < 0xD800 || Value > 0xDFFF);
        // Texts is indexed by TKind, so its order must stay rkChar, rkDecimal, rkHex; hex shows at
        // least four uppercase digits: 0x41 gives "0041", 0x1F600 gives "1F600".
        const QString Texts[3] = {Representable ? QString::fromUcs4(&Char, 1) : QStringLiteral(" "),
                                  QString::number(Value), QString::asprintf("%.4X", Value)};
        for (int Kind : {rkChar, rkDecimal, rkHex}) {
            QLineEdit* Edit = FEdits[End][Kind];
            if (Edit == Except) continue;
            const QSignalBlocker Quiet(Edit);
            Edit->setText(Texts[Kind]);
        }
    }
}

bool TQXUcdRangeEditor::Locate(const QObject* Object, TEnd& End, TKind& Kind) const {
    for (int e : {reFirst, reLast})
        for (int k : {rkChar, rkDecimal, rkHex})
            if (FEdits[e][k] == Object) {
                End = TEnd(e);
                Kind = TKind(k);
                return true;
            }
    return false;
}

bool TQXUcdRangeEditor::eventFilter(QObject* Watched, QEvent* Event) {
    TEnd End;
    TKind Kind;
    if (!Locate(Watched, End, Kind)) return QWidget::eventFilter(Watched, Event);
    // Steps name the spin widget as Source, not the edit, so a ShowRange with that Source as
    // Except rewrites every edit, the focused one included.
    QObject* Spin = End == reFirst ? btnUcdFirst : btnUcdLast;
    if (Event->type() == QEvent::Wheel) {
        // Any upward turn steps by exactly one whatever its size; a zero or downward delta steps
        // down.
        Step(End, static_cast<QWheelEvent*>(Event)->angleDelta().y() > 0 ? 1 : -1, Spin);
        return true;
    }
    if (Event->type() != QEvent::KeyPress) return QWidget::eventFilter(Watched, Event);
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() == Qt::Key_Up || Key->key() == Qt::Key_Down) {
        Step(End, Key->key() == Qt::Key_Up ? 1 : -1, Spin);
        return true;
    }
    // The key text is taken as code points, so a surrogate pair counts as one character.
    const QList<uint> Typed = Key->text().toUcs4();
    if (Typed.isEmpty()) return false; // keys without text: cursor movement, shortcuts
    // Keys with Ctrl, Alt or Meta go on to the edit untouched, so its shortcuts keep working.
    if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (!Accepts(Kind, Typed.first())) {
        QApplication::beep();
        return true;
    }
    // A printable key in a character edit replaces the whole text and commits its code at once;
    // setText emits no textEdited, so Commit must be called here.
    if (Kind == rkChar && Typed.first() >= 0x20 && Typed.first() != 0x7F) {
        auto* Edit = FEdits[End][Kind];
        Edit->setText(Key->text());
        Commit(End, Typed.first(), Edit);
        return true;
    }
    // Control characters and accepted digits go on to the edit, whose textEdited then commits the
    // parsed text.
    return false;
}
