/*
 * Gives the full code point table three coarse categories, so a scan can tell letters and controls
 * apart without Unicode data.
 */
#include "charset/uCharDefaults.h"

void SeedBasicCategories(TQXCharList& Chars) {
    Chars.SetCount(0x110000);
    TQXCategoryList& Categories = Chars.Categories();
    Categories.Clear();
    // These resets are needed because Clear keeps both sets, and bits left over from loaded data
    // would otherwise mark the new categories.
    Categories.Letters().reset();
    Categories.NonPrintable().reset();
    // Index 0 is the placeholder of an unknown category; it is marked non-printable.
    Categories.NonPrintable().set(0);
    // After Clear, these three get indexes 1, 2 and 3.
    const int32_t Control = Categories.IndexOfGc("Cc", true);
    const int32_t Letter = Categories.IndexOfGc("L", true);
    const int32_t Other = Categories.IndexOfGc("P", true);
    Categories.NonPrintable().set(size_t(Control));
    Categories.Letters().set(size_t(Letter));
    for (UCS4Char C = 0; C < Chars.Count(); ++C) {
        bool IsControl = C < 0x20 || (C >= 0x7F && C < 0xA0);
        // For example, 0xD7 and 0xF7 fall to "P", while 0xE9 and every code point from 0x100 on
        // count as letters.
        bool IsLetter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == 0xAA || C == 0xB5 || C == 0xBA ||
                        (C >= 0xC0 && C != 0xD7 && C != 0xF7);
        Chars.SetCategory(C, uint8_t(IsControl ? Control : IsLetter ? Letter : Other));
    }
}
