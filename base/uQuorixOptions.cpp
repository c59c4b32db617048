/*
 * Describes every option in one table of type, default, range, step and dependents, groups the
 * options for display, and keeps their current values in TQXOptionData. The tables are built on
 * first use into function-local statics; the expert set is derived from the expert group's members
 * and their dependents. Values change through SetValue, which skips equal values and calls
 * DoChange, where an integer outside its range falls back to its default before listeners hear of
 * it. Loading and saving use XML attributes named by OptionXmlKeys, walked in option order.
 */
#include "base/uQuorixOptions.h"

#include <limits>

#include "strings/uStrings.h"

// The key at position i belongs to option i, so this order has to follow TQXOption and the Rows
// table.
const char* const OptionXmlKeys[QXOptionCount] = {
    "SearchDepth", "MaxFileSize", "SubStrLen", "ScanFreq", "BigEndian", "MinStrSize", "MaxStrSize",
    "MinStrLen", "OnlyPrintable", "NonPrintableTol", "SkipNonLetter", "SimpleCheck", "RunTimeFilter",
    "CsvExtBin", "CsvEscSeq", "CsvMultiCol", "CsvMultiColLen", "CsvCellStrLen", "CsvCellSpaceSplit",
    "CsvIndexCol", "CsvEncod", "CsvDelim", "CsvQuote", "CsvSaveToBin", "Encoding", "ScanStep",
    "StrLenSize", "StrLenInChars", "StrLenWithNull", "StrAlign", "StrAlignIsNull", "ContainSize",
    "TestScan", "ExpertMode", "CsvQuoteTexts",
};

namespace {

// The largest int32 value, used as the upper bound of open-ended integer options.
constexpr uint32_t MaxInt = 2147483647;

struct TOptionRow {
    TQXOptionType Type;
    TQXVariant Default;
    uint32_t Min, Max, Inc;
    // Option numbers stored as bytes; BuildExpertOptions adds them to the expert set together with
    // their owner.
    TDynByteArray Dependents;
};

std::vector<TQXOptionInfo> BuildOptionInfos() {
    const TOptionRow None{otNone, {}, 0, 0, 0, {}};
    // Booleans get step 1 and may name dependents; their Min and Max are never checked, since
    // DoChange range-checks only otInt options.
    auto Bool = [](bool Default, TDynByteArray Dependents = {}) {
        return TOptionRow{otBool, Default, 0, 0, 1, std::move(Dependents)};
    };
    // Row i describes option i. For example, MaxFileSize defaults to 1024000, ranges over
    // 1024..MaxInt and steps by 1024; ScanStep defaults to 4 within 1..8.
    const TOptionRow Rows[QXOptionCount] = {
        {otInt, 0, 0, MaxInt, 1, {}},              // SearchDepth
        {otInt, 1024000, 1024, MaxInt, 1024, {}},  // MaxFileSize
        {otInt, 10, 1, MaxInt, 10, {}},            // SubStrLen
        {otInt, 4, 1, MaxInt, 1, {}},              // ScanFreq
        Bool(false),                               // BigEndian
        {otInt, 2, 1, MaxInt, 1, {}},              // MinStrSize
        {otInt, 100000, 1000, MaxInt, 1000, {}},   // MaxStrSize
        None,                                      // MinStrLen
        Bool(false),                               // OnlyPrintable
        None,                                      // NonPrintableTol
        Bool(true),                                // SkipNonLetter
        Bool(false),                               // SimpleCheck
        Bool(false),                               // RunTimeFilter
        Bool(true),                                // CsvExtBin
        Bool(false),                               // CsvEscSeq
        Bool(false, {qxoCsvMultiColLen}),          // CsvMultiCol
        Bool(true),                                // CsvMultiColLen
        {otToDo, 5000, 1000, 32767, 1000, {qxoCsvCellSpaceSplit}}, // CsvCellStrLen
        Bool(true),                                // CsvCellSpaceSplit
        Bool(false),                               // CsvIndexCol
        {otEnc, 1200, 0, 0, 1, {}},                // CsvEncod
        {otChar, 9, 0, 0, 1, {}},                  // CsvDelim
        {otChar, 34, 0, 0, 1, {}},                 // CsvQuote
        Bool(true),                                // CsvSaveToBin
        {otEnc, 65001, 0, 0, 1, {}},               // Encoding
        {otInt, 4, 1, 8, 1, {}},                   // ScanStep
        {otInt, 4, 1, 8, 2, {}},                   // StrLenSize
        Bool(false, {qxoStrLenWithNull}),          // StrLenInChars
        Bool(true),                                // StrLenWithNull
        {otInt, 4, 1, 4096, 2, {qxoStrAlignIsNull}}, // StrAlign
        Bool(true),                                // StrAlignIsNull
        Bool(false),                               // ContainSize
        None,                                      // TestScan
        None,                                      // ExpertMode
        Bool(false),                               // CsvQuoteTexts
    };
    std::vector<TQXOptionInfo> Infos(QXOptionCount);
    for (int i = 0; i < QXOptionCount; ++i) {
        const TOptionRow& Row = Rows[i];
        TQXOptionInfo& Info = Infos[i];
        // Only typed rows get a displayed name and hint; otNone rows keep empty texts.
        if (Row.Type != otNone) {
            Info.Name = QXStrings::SOptionNames[i];
            Info.Hint = QXStrings::OptionHints()[i];
        }
        Info.ValueType = Row.Type;
        Info.Default = Row.Default;
        Info.Min = Row.Min;
        Info.Max = Row.Max;
        Info.Inc = Row.Inc;
        Info.Dependents = Row.Dependents;
    }
    return Infos;
}

std::vector<TQXOptionGroupInfo> BuildOptionGroups() {
    // One member list per group, in display order. An option may belong to no group, such as
    // qxoCsvMultiColLen, and GetOptionGroup then returns QXNoGroup.
    const TQXOptionList Members[QXStrings::OptionGroupCount] = {
        {qxoSearchDepth, qxoMaxFileSize},
        {qxoBigEndian, qxoSubStrLen, qxoScanFreq, qxoMinStrSize, qxoMaxStrSize, qxoOnlyPrintable,
         qxoSkipNonLetter, qxoSimpleCheck, qxoRunTimeFilter},
        {qxoCsvExtBin, qxoCsvEscSeq, qxoCsvIndexCol, qxoCsvMultiCol, qxoCsvQuoteTexts},
        {qxoCsvEncod, qxoCsvDelim, qxoCsvQuote},
        {qxoEncoding, qxoScanStep, qxoStrLenSize, qxoStrLenInChars, qxoStrAlign},
    };
    std::vector<TQXOptionGroupInfo> Groups;
    for (int g = 0; g < QXStrings::OptionGroupCount; ++g)
        Groups.push_back({QXStrings::SOptionGroupNames[g], Members[g]});
    return Groups;
}

TQXOptions BuildExpertOptions() {
    TQXOptions Set;
    for (TQXOption Member : OptionGroups()[qxoExpert].Members) {
        Set.Include(Member);
        for (uint8_t Dependent : OptionInfos()[Member].Dependents) Set.Include(TQXOption(Dependent));
    }
    return Set;
}

} // namespace

const std::vector<TQXOptionInfo>& OptionInfos() {
    // Built on the first call; C++ makes the initialization of a function-local static
    // thread-safe.
    static const std::vector<TQXOptionInfo> Infos = BuildOptionInfos();
    return Infos;
}

const std::vector<TQXOptionGroupInfo>& OptionGroups() {
    static const std::vector<TQXOptionGroupInfo> Groups = BuildOptionGroups();
    return Groups;
}

const TQXOptions& ExpertOptions() {
    static const TQXOptions Set = BuildExpertOptions();
    return Set;
}

// A linear, case-sensitive comparison; Option is left untouched when no key matches.
bool FindOptionByXmlKey(std::string_view Key, TQXOption& Option) {
    for (int i = 0; i < QXOptionCount; ++i)
        if (Key == OptionXmlKeys[i]) {
            Option = TQXOption(i);
            return true;
        }
    return false;
}

// Each typed option starts at its default through SetValue, so DoChange runs for it; otNone
// options are not set here.
TQXOptionData::TQXOptionData() {
    for (int i = 0; i < QXOptionCount; ++i)
        if (OptionInfos()[i].ValueType != otNone) SetValue(TQXOption(i), OptionInfos()[i].Default);
}

// GroupIndex and Index are positions within OptionGroups; GetInfo and SetSave map them to an
// option through this.
TQXOption TQXOptionData::GetOption(int GroupIndex, int Index) {
    return OptionGroups()[GroupIndex].Members[Index];
}

uint8_t TQXOptionData::GetOptionGroup(TQXOption Option) {
    const auto& Groups = OptionGroups();
    for (size_t g = 0; g < Groups.size(); ++g)
        for (TQXOption Member : Groups[g].Members)
            if (Member == Option) return uint8_t(g);
    return QXNoGroup;
}

TQXOptionInfo TQXOptionData::GetInfo(int GroupIndex, int Index) {
    return OptionInfos()[GetOption(GroupIndex, Index)];
}

TQXOptionGroupInfo TQXOptionData::GetGroup(int Index) { return OptionGroups()[Index]; }

void TQXOptionData::SetValue(TQXOption Index, const TQXVariant& Value) {
    // An equal value returns early: FVersion stays the same and no change event is sent.
    if (FValues[Index] == Value) return;
    StoreValue(Index, Value);
    DoChange(Index, false);
}

void TQXOptionData::StoreValue(TQXOption Index, const TQXVariant& Value) {
    FValues[Index] = Value;
    // FVersion rises on every store, resets in DoChange included, so comparing two readings shows
    // whether any value changed.
    ++FVersion;
}

void TQXOptionData::SetSave(int GroupIndex, int Index, bool Value) {
    TQXOption Option = GetOption(GroupIndex, Index);
    if (Value)
        FSaveList.Include(Option);
    else
        FSaveList.Exclude(Option);
    DoChange(Option, true);
}

void TQXOptionData::SetSaveList(const TQXOptions& Value) {
    FSaveList = Value;
    // The change is reported with QXNoOption instead of a single option.
    DoChange(QXNoOption, true);
}

TQXOptions TQXOptionData::GetActiveOptions() const {
    TQXOptions Set;
    // Everything up to ContainSize plus CsvQuoteTexts, so TestScan and ExpertMode, which lie
    // between them, are never active; without expert mode, the expert set is taken out.
    for (int i = 0; i <= qxoContainSize; ++i) Set.Include(TQXOption(i));
    Set.Include(qxoCsvQuoteTexts);
    return Bool(qxoExpertMode) ? Set : Set - ExpertOptions();
}

void TQXOptionData::ToDefaults() {
    TQXOptions Active = GetActiveOptions();
    for (int i = 0; i < QXOptionCount; ++i)
        if (Active.Contains(i)) SetValue(TQXOption(i), OptionInfos()[i].Default);
}

void TQXOptionData::DoChange(uint8_t Option, bool IsSave) {
    // Save-list changes pass through this check too. Example: storing 9 in ScanStep (1..8) stores
    // its default 4 in its place, and listeners get a single event for the option.
    if (Option < QXOptionCount && OptionInfos()[Option].ValueType == otInt) {
        // Out of range: reset to the default, not clamped, and without a second event.
        const TQXOptionInfo& Info = OptionInfos()[Option];
        int64_t Value = FValues[Option].AsInt();
        // StoreValue rather than SetValue, so DoChange is not entered a second time.
        if (Value < int64_t(Info.Min) || Value > int64_t(Info.Max)) StoreValue(TQXOption(Option), Info.Default);
    }
    Changed.Emit(Option, IsSave);
    if (FOnChange) FOnChange(Option, IsSave);
}

void TQXOptionData::LoadFromXmlNode(pugi::xml_node Node, bool ResetSaveList) {
    if (ResetSaveList) FSaveList = TQXOptions();
    for (int i = 0; i < QXOptionCount; ++i) {
        TQXOption Option = TQXOption(i);
        pugi::xml_attribute Attribute = Node.attribute(OptionXmlKeys[i]);
        if (Attribute) {
            int64_t Value;
            // Text that does not parse, or that lies outside int32 (such as "3000000000"), keeps
            // the current value, which turns the SetValue below into a no-op.
            if (!TryStrToInt64(Attribute.value(), Value) || Value < std::numeric_limits<int32_t>::min() ||
                Value > std::numeric_limits<int32_t>::max())
                Value = FValues[i].AsInt();
            SetValue(Option, Value);
            if (ResetSaveList) FSaveList.Include(Option);
        } else if (ExpertOptions().Contains(i)) {
            SetValue(Option, OptionInfos()[i].Default);
        }
    }
}

void TQXOptionData::SaveToXmlNode(pugi::xml_node Node, bool AllActive) const {
    TQXOptions Active = GetActiveOptions();
    for (int i = 0; i < QXOptionCount; ++i) {
        // An option is written when it is in the save list, or when AllActive is set and the
        // option is active. An existing attribute is overwritten, a missing one is appended, and
        // the value is written as a 32-bit integer.
        if (!((AllActive && Active.Contains(i)) || FSaveList.Contains(i))) continue;
        pugi::xml_attribute Attribute = Node.attribute(OptionXmlKeys[i]);
        if (!Attribute) Attribute = Node.append_attribute(OptionXmlKeys[i]);
        Attribute.set_value(std::to_string(int32_t(FValues[i].AsInt())).c_str());
    }
}
