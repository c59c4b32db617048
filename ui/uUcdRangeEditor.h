#pragma once
// The First/Last editor of the character sets frame: for each end a character edit, a decimal
// edit, a hexadecimal edit and a spin button. Only the keys that belong in an edit are taken; the
// arrow keys and the mouse wheel step the end; every value is clamped to the table.
#include <QWidget>
#include <array>
#include <functional>

#include "charset/uCharRange.h"

class QLabel;
class QLineEdit;
class QToolButton;

class TQXUcdRangeEditor : public QWidget {
    Q_OBJECT
public:
    enum TEnd { reFirst = 0, reLast = 1 };
    enum TKind { rkChar = 0, rkDecimal = 1, rkHex = 2 };

    // objectName "gpnlUcdRange".
    explicit TQXUcdRangeEditor(QWidget* Parent = nullptr);

    QLabel *lblUcdFirst, *lblUcdLast;
    QLineEdit *edtUcdFirst, *edtUcdFirstD, *edtUcdFirstH, *edtUcdLast, *edtUcdLastD, *edtUcdLastH;
    // The spin buttons: a pair of up/down buttons each.
    QWidget *btnUcdFirst, *btnUcdLast;
    QToolButton *btnUcdFirstUp, *btnUcdFirstDown, *btnUcdLastUp, *btnUcdLastDown;

    // The user set an end: the value, already clamped to 0..Max. Source is the edit or button.
    std::function<void(TEnd End, UCS4Char Value, QObject* Source)> OnChange;

    // The largest value an end may take (the table's last code point).
    void SetMax(UCS4Char Max) { FMax = Max; }
    UCS4Char Max() const { return FMax; }
    // Shows both ends in every edit but Except (the one being typed in), without telling OnChange.
    void ShowRange(UCS4Char First, UCS4Char Last, const QObject* Except = nullptr);
    UCS4Char Value(TEnd End) const { return FValue[End]; }
    QLineEdit* Edit(TEnd End, TKind Kind) const { return FEdits[End][Kind]; }

    // Text to value: the leading digits of the edit's kind, 0 when there are none; a character
    // edit gives the code of its first character. Never fails; a huge number saturates.
    static uint64_t ParseEdit(TKind Kind, const QString& Text);
    // Whether a typed character belongs in an edit of Kind (control characters but Enter always do).
    static bool Accepts(TKind Kind, char32_t Char);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QLineEdit* AddEdit(const char* Name, TEnd End, TKind Kind);
    QWidget* AddSpin(const char* Name, TEnd End, QToolButton*& Up, QToolButton*& Down);
    // Steps an end by Delta (the spin button's tag, +1 or -1) from its shown value.
    void Step(TEnd End, int Delta, QObject* Source);
    void Commit(TEnd End, uint64_t Value, QObject* Source);
    bool Locate(const QObject* Object, TEnd& End, TKind& Kind) const;

    std::array<std::array<QLineEdit*, 3>, 2> FEdits{};
    std::array<UCS4Char, 2> FValue{0, 0};
    UCS4Char FMax = 0;
};
