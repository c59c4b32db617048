/*
 * Implements the character table: one byte per code point in FItems, with bit 0 the checked flag
 * and bits 1 to 7 the category index. Every mutator opens a Changing batch before writing, so
 * Changed fires once, when the outermost batch closes. Each batch also stamps a new revision from
 * a counter shared by all tables.
 */
#include "charset/uCharList.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

namespace {
// This counter is shared by every table, so no two tables ever hold the same revision stamp.
std::atomic<uint64_t> GRevisions{0};
}

// Relaxed ordering is enough because only uniqueness matters. The first stamp is 1, so 0 stays the
// value of a table that was never touched.
uint64_t TQXCharList::TRevision::Next() noexcept { return GRevisions.fetch_add(1, std::memory_order_relaxed) + 1; }

void TQXCharList::Touch() noexcept { FRevision.Value.store(TRevision::Next(), std::memory_order_relaxed); }

void TQXCharList::CheckIndex(UCS4Char Index) const {
    if (Index >= FItems.size()) throw std::out_of_range("Code point outside the character table.");
}

TQXCharData TQXCharList::GetItem(UCS4Char Index) const {
    CheckIndex(Index);
    return TQXCharData{FItems[Index]};
}

uint8_t TQXCharList::GetCategory(UCS4Char Index) const {
    CheckIndex(Index);
    return uint8_t(FItems[Index] >> 1);
}

// Dropped entries are scanned for checked bits so that clcChecked is reported only when the
// checked set actually shrinks. The batch opens before the resize, so listeners are told even if
// the resize throws.
void TQXCharList::SetCount(UCS4Char NewCount) {
    if (NewCount == FItems.size()) return;
    bool DropsChecked = false;
    for (std::size_t Cp = NewCount; Cp < FItems.size() && !DropsChecked; ++Cp) DropsChecked = (FItems[Cp] & 1) != 0;
    auto Batch = Changing(uint8_t(clcData | (DropsChecked ? clcChecked : 0)));
    FItems.resize(NewCount, 0);
}

// The new byte is built in a copy, so a Value above 127 throws before any batch opens. An
// unchanged byte returns early without notifying.
void TQXCharList::SetCategory(UCS4Char Index, uint8_t Value) {
    CheckIndex(Index);
    TQXCharData Item{FItems[Index]};
    Item.SetCategory(Value);
    if (FItems[Index] == Item.Data) return;
    auto Batch = Changing(clcData);
    FItems[Index] = Item.Data;
}

void TQXCharList::SetChecked(UCS4Char Index, bool Value) {
    CheckIndex(Index);
    const uint8_t Data = uint8_t((FItems[Index] & 0xFE) | (Value ? 1 : 0));
    if (FItems[Index] == Data) return;
    auto Batch = Changing(clcChecked);
    FItems[Index] = Data;
}

void TQXCharList::SetDefaultColor(int32_t Value) {
    if (FDefaultColor == Value) return;
    auto Batch = Changing(clcData);
    FDefaultColor = Value;
}

std::string TQXCharList::GetCategoryName(UCS4Char Index) const {
    const uint8_t C = CategoryOrPlaceholder(Index);
    return C < FCategories.size() ? FCategories[C].Name : std::string();
}

// Looks up the category's own colour, then its parent's, then the default. For example, a category
// with colour 0 whose parent has a colour gets the parent's colour.
int32_t TQXCharList::GetColor(UCS4Char Index) const {
    const uint8_t C = CategoryOrPlaceholder(Index);
    if (C >= FCategories.size()) return FDefaultColor;
    const TQXCategory& Category = FCategories[C];
    if (Category.Color != 0) return Category.Color;
    const int32_t P = Category.Parent;
    if (P >= 0 && std::size_t(P) < FCategories.size() && P <= 255 && FCategories[P].Color != 0)
        return FCategories[P].Color;
    return FDefaultColor;
}

// For example, checked entries 0x20..0x7E and 0xA0 give the ranges {0x20,0x7E} and {0xA0,0xA0}.
TQXCharRangeList TQXCharList::GetCharRange() const {
    TQXCharRangeList Result;
    const std::size_t N = FItems.size();
    std::size_t Cp = 0;
    while (Cp < N) {
        if ((FItems[Cp] & 1) == 0) {
            ++Cp;
            continue;
        }
        const std::size_t Start = Cp;
        while (Cp < N && (FItems[Cp] & 1) != 0) ++Cp;
        Result.push_back({UCS4Char(Start), UCS4Char(Cp - 1)});
    }
    return Result;
}

void TQXCharList::SetCharRange(const TQXCharRangeList& Value) {
    if (Value.empty()) return;
    auto Batch = Changing();
    uint8_t Differs = 0;
    std::size_t I = 0;
    for (std::size_t Cp = 0; Cp < FItems.size(); ++Cp) {
        bool Checked = false;
        if (I < Value.size()) {
            const TQXCharRange& R = Value[I];
            Checked = R.FirstChar <= Cp && R.LastChar >= Cp;
            if (Cp == R.LastChar) ++I;
        }
        const uint8_t Data = uint8_t((FItems[Cp] & 0xFE) | (Checked ? 1 : 0));
        Differs |= uint8_t(Data ^ FItems[Cp]);
        FItems[Cp] = Data;
    }
    if (Differs) FPendingChanges |= clcChecked;
}

// The larger end of each range is checked, so a range given in reverse order is validated too. Any
// value other than csChecked or csUnchecked toggles the entry. Entries that CharType excludes are
// always cleared.
void TQXCharList::SetCharRange(TQXCharSelectType Value, const TQXCharRangeList& Range, TQXCharType CharType) {
    // Checked before any write so that a bad range changes nothing.
    for (const TQXCharRange& R : Range) CheckIndex(std::max(R.FirstChar, R.LastChar));
    auto Batch = Changing();
    uint8_t Differs = 0;
    for (const TQXCharRange& Raw : Range) {
        const TQXCharRange R = TQXCharRange::Create(Raw.FirstChar, Raw.LastChar);
        for (std::size_t Cp = R.FirstChar; Cp <= R.LastChar; ++Cp) {
            uint8_t& Item = FItems[Cp];
            const uint8_t Before = Item;
            const bool Excluded = (CharType == qxcLetter && !IsLetter(UCS4Char(Cp))) ||
                                  (CharType == qxcPrintable && IsNonPrintable(UCS4Char(Cp)));
            if (Excluded || Value == csUnchecked)
                Item &= 0xFE;
            else if (Value == csChecked)
                Item |= 1;
            else
                Item ^= 1;
            Differs |= uint8_t(Before ^ Item);
        }
    }
    if (Differs) FPendingChanges |= clcChecked;
}

// Handles three cases. With blocks present, the table grows to the highest block end plus one.
// With no blocks, an empty table becomes 256 entries under "ASCII", and a non-empty table gets one
// block spanning it. A lone block is replaced by one spanning the whole table.
void TQXCharList::FitToBlocks() {
    auto Batch = Changing();
    if (!FBlocks.empty() && FItems.size() < std::size_t(FBlocks.Max()) + 1) {
        FPendingChanges |= clcData;
        FItems.resize(std::size_t(FBlocks.Max()) + 1, 0);
    }
    if (FBlocks.empty()) {
        FPendingChanges |= clcData;
        if (FItems.empty()) {
            FBlocks.push_back(TQXBlock::Create("ASCII", 0, 255));
            FItems.resize(256, 0);
        } else {
            FBlocks.push_back(TQXBlock::Create("All-In-One", 0, GetCount() - 1));
        }
    } else if (FBlocks.size() == 1 && !FItems.empty()) {
        TQXBlock All = TQXBlock::Create("All-In-One", 0, GetCount() - 1);
        if (!(FBlocks[0] == All)) {
            FPendingChanges |= clcData;
            FBlocks[0] = std::move(All);
        }
    }
}
