#pragma once
// The option model: the options, their description tables, and the holder of their values.
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "base/uSignal.h"
#include "base/uVariant.h"

// Ordinals index the tables and the value array; the order is fixed.
enum TQXOption : uint8_t {
    qxoSearchDepth, qxoMaxFileSize, qxoSubStrLen, qxoScanFreq, qxoBigEndian, qxoMinStrSize,
    qxoMaxStrSize, qxoMinStrLen, qxoOnlyPrintable, qxoNonPrintableTol, qxoSkipNonLetter,
    qxoSimpleCheck, qxoRunTimeFilter, qxoCsvExtBin, qxoCsvEscSeq, qxoCsvMultiCol, qxoCsvMultiColLen,
    qxoCsvCellStrLen, qxoCsvCellSpaceSplit, qxoCsvIndexCol, qxoCsvEncod, qxoCsvDelim, qxoCsvQuote,
    qxoCsvSaveToBin, qxoEncoding, qxoScanStep, qxoStrLenSize, qxoStrLenInChars, qxoStrLenWithNull,
    qxoStrAlign, qxoStrAlignIsNull, qxoContainSize, qxoTestScan, qxoExpertMode,
    // Options of our own follow the original 34, so that stored ordinals keep their meaning.
    qxoCsvQuoteTexts
};
inline constexpr int QXOptionCount = 35;
// Stands for "no option" in change events: the whole save list changed.
inline constexpr uint8_t QXNoOption = 255;

enum TQXOptionGroup : uint8_t { qxoSearch, qxoScan, qxoCsvExport, qxoCsv, qxoExpert };
inline constexpr uint8_t QXNoGroup = 255;

enum TQXOptionType : uint8_t { otNone, otToDo, otBool, otInt, otChar, otStr, otEnc };

// A set of options; 255 is never a member.
class TQXOptions {
public:
    TQXOptions() = default;
    TQXOptions(std::initializer_list<TQXOption> Members) {
        for (TQXOption O : Members) Include(O);
    }
    bool Contains(int Option) const { return Option >= 0 && Option < QXOptionCount && FBits.test(Option); }
    void Include(TQXOption Option) { FBits.set(Option); }
    void Exclude(TQXOption Option) { FBits.reset(Option); }
    bool IsEmpty() const { return FBits.none(); }
    TQXOptions operator-(const TQXOptions& Other) const { return TQXOptions(FBits & ~Other.FBits); }
    TQXOptions operator+(const TQXOptions& Other) const { return TQXOptions(FBits | Other.FBits); }
    bool operator==(const TQXOptions& Other) const = default;

private:
    explicit TQXOptions(std::bitset<QXOptionCount> Bits) : FBits(Bits) {}
    std::bitset<QXOptionCount> FBits;
};

using TQXOptionList = std::vector<TQXOption>;
using TDynByteArray = std::vector<uint8_t>;

struct TQXOptionInfo {
    std::string Name;
    std::string Hint;
    uint32_t Min = 0;
    uint32_t Max = 0;
    uint32_t Inc = 0; // the step of the options editor
    TDynByteArray Dependents;
    TQXOptionType ValueType = otNone;
    TQXVariant Default;
};

struct TQXOptionGroupInfo {
    std::string Name;
    TQXOptionList Members;
};

// Option is a TQXOption ordinal or QXNoOption.
using TQXOptionChangeEvent = std::function<void(uint8_t Option, bool IsSave)>;

// Descriptions by option ordinal (names and hints from the string table).
const std::vector<TQXOptionInfo>& OptionInfos();
// The five display groups in order.
const std::vector<TQXOptionGroupInfo>& OptionGroups();
// XML attribute names by option ordinal.
extern const char* const OptionXmlKeys[QXOptionCount];
// Members of the expert group plus their dependents, derived from the group table.
const TQXOptions& ExpertOptions();
// The option whose XML key is Key (exact match); false when there is none.
bool FindOptionByXmlKey(std::string_view Key, TQXOption& Option);

// Holds the current value of every option and the save flags, and tells of their changes.
class TQXOptionData {
public:
    static constexpr int GroupCount = 5;

    // All options with a description get their default; no handler is assigned yet.
    TQXOptionData();

    // The option at position Index of group GroupIndex; indices are not checked.
    static TQXOption GetOption(int GroupIndex, int Index);
    // The first group that lists Option as a member, or QXNoGroup.
    static uint8_t GetOptionGroup(TQXOption Option);
    static TQXOptionInfo GetInfo(int GroupIndex, int Index);
    static TQXOptionGroupInfo GetGroup(int Index);

    const TQXVariant& GetValue(TQXOption Index) const { return FValues[Index]; }
    // Stores Value unless it compares equal; an integer out of range takes the default; fires the event.
    void SetValue(TQXOption Index, const TQXVariant& Value);
    // Writes a value directly: no comparison, no range reset, no event.
    void StoreValue(TQXOption Index, const TQXVariant& Value);
    int64_t Int(TQXOption Index) const { return FValues[Index].AsInt(); }
    bool Bool(TQXOption Index) const { return FValues[Index].AsBool(); }

    const TQXVariant& GetItem(int GroupIndex, int Index) const { return GetValue(GetOption(GroupIndex, Index)); }
    void SetItem(int GroupIndex, int Index, const TQXVariant& Value) { SetValue(GetOption(GroupIndex, Index), Value); }
    bool GetSave(int GroupIndex, int Index) const { return FSaveList.Contains(GetOption(GroupIndex, Index)); }
    // Includes or excludes the option in the save list and fires (option, true) in any case.
    void SetSave(int GroupIndex, int Index, bool Value);

    const TQXOptions& SaveList() const { return FSaveList; }
    // Replaces the save list and fires (QXNoOption, true).
    void SetSaveList(const TQXOptions& Value);

    // Options 0 to 31 and those of our own, without the expert options unless expert mode is on.
    TQXOptions GetActiveOptions() const;
    // Every active option back to its default, in ordinal order.
    void ToDefaults();
    void SaveAll() { SetSaveList(GetActiveOptions()); }
    bool IsAll() const { return FSaveList == GetActiveOptions(); }

    // Reads the option attributes of Node; missing expert options take their defaults.
    void LoadFromXmlNode(pugi::xml_node Node, bool ResetSaveList);
    // Writes the saved (or, with AllActive, every active) option as a decimal attribute.
    void SaveToXmlNode(pugi::xml_node Node, bool AllActive) const;

    // Counts stored changes, so that readers may cache option values cheaply.
    uint64_t Version() const { return FVersion; }

    // Every change event goes to the listeners of Changed (in connection order), then to FOnChange.
    // The engine that owns an option model is one of the listeners; FOnChange is free for others.
    TQXSignal<uint8_t, bool> Changed;
    TQXOptionChangeEvent FOnChange;

private:
    void DoChange(uint8_t Option, bool IsSave);

    TQXVariant FValues[QXOptionCount];
    TQXOptions FSaveList;
    uint64_t FVersion = 0;
};
