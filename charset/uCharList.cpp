#include "charset/uCharList.h"
#include "engine/uHex.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

// ---- TQXCharRange ----

TQXCharRange TQXCharRange::Create(UCS4Char First, UCS4Char Last) {
    return First <= Last ? TQXCharRange{First, Last} : TQXCharRange{Last, First};
}

int TQXCharRange::Compare(const TQXCharRange& Left, const TQXCharRange& Right) {
    if (Left.FirstChar != Right.FirstChar) return Left.FirstChar < Right.FirstChar ? -1 : 1;
    if (Left.LastChar != Right.LastChar) return Left.LastChar < Right.LastChar ? -1 : 1;
    return 0;
}

// ---- TQXBlock ----

TQXBlock TQXBlock::Create(std::string Name, UCS4Char First, UCS4Char Last) {
    return TQXBlock{std::move(Name), {TQXCharRange::Create(First, Last)}};
}

TQXBlock TQXBlock::Create(std::string Name, uint32_t Length) {
    return TQXBlock{std::move(Name), TQXCharRangeList(Length)};
}

TQXBlock TQXBlock::Create(std::string Name, TQXCharRangeList Range) {
    return TQXBlock{std::move(Name), std::move(Range)};
}

UCS4Char TQXBlock::First() const { return FCharRange.empty() ? 0 : FCharRange.front().FirstChar; }

UCS4Char TQXBlock::Last() const { return FCharRange.empty() ? 0 : FCharRange.front().LastChar; }

uint32_t TQXBlock::Size() const {
    if (FCharRange.empty()) return 0;
    return FCharRange.front().LastChar - FCharRange.front().FirstChar + 1;
}

int TQXBlock::Compare(const TQXBlock& Left, const TQXBlock& Right) {
    int Result = 0;
    if (!Left.FCharRange.empty() && !Right.FCharRange.empty())
        Result = TQXCharRange::Compare(Left.FCharRange.front(), Right.FCharRange.front());
    else if (Left.FCharRange.empty() != Right.FCharRange.empty())
        Result = Left.FCharRange.empty() ? -1 : 1;
    if (Result != 0) return Result;
    const int Names = Left.Name.compare(Right.Name);
    return Names < 0 ? -1 : (Names > 0 ? 1 : 0);
}

// ---- TQXBlockList ----

void TQXBlockList::Sort() {
    std::stable_sort(begin(), end(),
                     [](const TQXBlock& A, const TQXBlock& B) { return TQXBlock::Compare(A, B) < 0; });
}

UCS4Char TQXBlockList::Max() const {
    UCS4Char Result = 0;
    for (const TQXBlock& Block : *this) Result = std::max(Result, Block.Last());
    return Result;
}

// ---- TQXCategory, TQXCategoryList ----

TQXCategory TQXCategory::Create(std::string Gc, std::string Name, int32_t Parent, int32_t Color) {
    if (Name.empty()) Name = Gc;
    return TQXCategory{std::move(Gc), std::move(Name), Parent, Color};
}

TQXCategoryList::TQXCategoryList() { Clear(); }

void TQXCategoryList::Clear() {
    clear();
    push_back(TQXCategory{});
}

namespace {

char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; }

bool SameAsciiCaseless(const std::string& A, const std::string& B) {
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return AsciiLower(X) == AsciiLower(Y); });
}

} // namespace

int32_t TQXCategoryList::IndexOfGc(const std::string& Gc, bool AddNew) {
    for (std::size_t I = 0; I < size(); ++I)
        if (SameAsciiCaseless((*this)[I].Gc, Gc)) return int32_t(I);
    if (!AddNew) return -1;
    push_back(TQXCategory::Create(Gc, "", -1, 0));
    const std::size_t Index = size() - 1;
    // The sets outlive Clear, so a bit left from an earlier list must not tag the newcomer.
    if (Index < FLetters.size()) {
        FLetters.reset(Index);
        FNonPrintable.reset(Index);
    }
    return int32_t(Index);
}

// ---- TQXCharData ----

TQXCharData TQXCharData::Create(uint8_t Category, bool AChecked) {
    TQXCharData Result;
    Result.SetCategory(Category);
    Result.SetChecked(AChecked);
    return Result;
}

void TQXCharData::SetCategory(uint8_t Value) {
    if (Value > 127) throw std::out_of_range("Category index above 127.");
    Data = uint8_t((Value << 1) | (Data & 1));
}

// ---- TQXCharList ----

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

void TQXCharList::SetCount(UCS4Char NewCount) {
    if (NewCount == FItems.size()) return;
    bool DropsChecked = false;
    for (std::size_t Cp = NewCount; Cp < FItems.size() && !DropsChecked; ++Cp) DropsChecked = (FItems[Cp] & 1) != 0;
    auto Batch = Changing(uint8_t(clcData | (DropsChecked ? clcChecked : 0)));
    FItems.resize(NewCount, 0);
}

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

// ---- Free functions ----

int32_t DefaultCategoryColor(const std::string& Name) {
    static const std::pair<const char*, int32_t> Colors[] = {
        {"Other", 0x00F2F2F2},  {"Letter", 0x00DDF1EA},      {"Mark", 0x00F1D9C5},
        {"Number", 0x00D9E9FD}, {"Punctuation", 0x00ECE0E5}, {"Symbol", 0x00F1E5DB},
        {"Separator", 0x00DCDDF2},
    };
    for (const auto& [GroupName, Color] : Colors)
        if (Name == GroupName) return Color;
    return 0;
}

void SetSingleCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B) {
    List.assign(1, TQXCharRange::Create(A, B));
}

std::size_t AddCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B) {
    List.push_back(TQXCharRange::Create(A, B));
    return List.size() - 1;
}

bool CharRangesContain(const TQXCharRangeList& List, UCS4Char C) {
    return std::any_of(List.begin(), List.end(), [C](const TQXCharRange& R) {
        return (R.FirstChar <= C && R.LastChar >= C) || (R.LastChar <= C && R.FirstChar >= C);
    });
}

namespace {

std::string HexOf(UCS4Char Value) { return UIntToHex(Value, 4); }

// The whole text as an unsigned 32-bit hexadecimal number; anything else is 0.
UCS4Char HexToChar(const char* Text) {
    uint64_t Value;
    return TryHexToUInt(Text, Value, 0xFFFFFFFF) ? UCS4Char(Value) : 0;
}

} // namespace

void SaveCharRangesToXml(const TQXCharRangeList& List, pugi::xml_node Node) {
    if (!Node) return;
    for (const TQXCharRange& R : List) {
        pugi::xml_node Chars = Node.append_child("Chars");
        Chars.append_attribute("Start").set_value(HexOf(R.FirstChar).c_str());
        Chars.append_attribute("Stop").set_value(HexOf(R.LastChar).c_str());
    }
}

void LoadCharRangesFromXml(TQXCharRangeList& List, pugi::xml_node Node) {
    List.clear();
    if (!Node) return;
    for (pugi::xml_node Chars : Node.children("Chars")) {
        const pugi::xml_attribute Start = Chars.attribute("Start");
        const pugi::xml_attribute Stop = Chars.attribute("Stop");
        if (!Start || !Stop) continue;
        List.push_back(TQXCharRange::Create(HexToChar(Start.value()), HexToChar(Stop.value())));
    }
}
