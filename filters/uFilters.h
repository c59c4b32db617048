#pragma once
// Filter patterns: one pattern with its matching options per filter, the ordered filter list, its
// per-file work list, and the XML forms of a list.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "base/uQuorixOptions.h"
#include "base/uSignal.h"
#include "base/uVariant.h"

// Value ordinals of a filter.
enum TQXFilter : uint8_t {
    qxfPattern, qxfChecked, qxfCase, qxfWhole, qxfRegEx, qxfNeigbor, qxfNeigborMain, qxfNeigborTween, qxfFileMask
};
inline constexpr int QXFilterValueCount = 9;
// In change events: the list itself changed.
inline constexpr uint8_t QXFilterListChanged = 255;

// A set of filter options (bit n for ordinal n).
using TQXFilterOptions = uint16_t;
inline constexpr TQXFilterOptions FilterOption(TQXFilter Option) { return TQXFilterOptions(1u << Option); }

using TQXFilterChangeEvent = std::function<void(uint8_t Option)>;

// A regular expression that does not compile, or an empty one.
class ERegExError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A value read from XML that does not convert to its option's type.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Descriptions of qxfCase .. qxfFileMask, indexed by ordinal (entries 0 and 1 are empty).
const std::array<TQXOptionInfo, QXFilterValueCount>& FilterOptionInfos();
extern const char* const FilterOptionXmlKeys[QXFilterValueCount];
// The top-level filter options in display order.
extern const TQXFilter FilterTopOptions[5];

// Whether a file name matches a filter's mask: * and ?, bracketed sets ([a-z], [!0-9]),
// characters compared ignoring case; "*.*" matches every name.
bool MatchesFilterMask(std::string_view Name, std::string_view Mask);

struct TQXCompiledRegEx;
class TQXFilterList;

class TQXFilterData {
public:
    // Pattern with every option at its default.
    TQXFilterData(std::string Pattern, bool Enabled) : TQXFilterData(std::move(Pattern), 0, {}, Enabled) {}
    // Options in Options take the next element of Values in order (true for a missing Boolean,
    // the default otherwise); the others their defaults. No event.
    TQXFilterData(std::string Pattern, TQXFilterOptions Options, std::vector<TQXVariant> Values, bool Enabled);
    // All nine values empty (for readers that set each one).
    TQXFilterData() = default;
    ~TQXFilterData();
    TQXFilterData(const TQXFilterData&) = delete;
    TQXFilterData& operator=(const TQXFilterData&) = delete;

    const TQXVariant& GetOption(TQXFilter Option) const { return FValues[Option]; }
    // Stores Value and fires the change event when it differs from the stored value.
    void SetOption(TQXFilter Option, const TQXVariant& Value);
    // Stores without comparing and without an event (readers).
    void StoreOption(TQXFilter Option, const TQXVariant& Value);
    std::string Pattern() const { return FValues[qxfPattern].AsString(); }
    void SetPattern(const std::string& Value) { SetOption(qxfPattern, Value); }
    bool Checked() const;
    void SetChecked(bool Value) { SetOption(qxfChecked, Value); }

    // Whether the pattern matches Text under the options; throws ERegExError or EConvertError.
    bool GetMainFiltered(std::string_view Text) const;
    // False for an empty FileName; otherwise the mask test of its name part, then GetMainFiltered.
    bool GetFilteredWithFileName(std::string_view Text, std::string_view FileName) const;

    // Typed readings of the stored values; throw EConvertError for text that does not convert.
    bool BoolOption(TQXFilter Option) const;
    int64_t Neigbor() const;

    TQXFilterChangeEvent FOnChange;

private:
    friend class TQXFilterList;
    void DoChange(uint8_t Option);
    // The values as matching needs them, converted once after every change.
    void Prepare() const;

    TQXFilterList* FOwner = nullptr; // the list that holds the filter, told of its changes

    TQXVariant FValues[QXFilterValueCount];
    mutable bool FPrepared = false;
    mutable bool FCase = false, FWhole = false, FRegExMode = false;
    mutable std::string FPattern; // lower-cased in A to Z when the case does not matter
    mutable int64_t FNeigbor = 0;
    // The compiled expression, reused until the pattern or its options change.
    mutable std::unique_ptr<TQXCompiledRegEx> FRegEx;
};

// Changes reach the listeners of Changed: QXFilterListChanged once per public call that changed the
// list (adding, deleting, clearing, reading), an option ordinal when a filter of the list changed a
// value. FOnChange keeps its own narrower contract: each filter keeps the handler it was added with,
// and adding or reading fires nothing there.
class TQXFilterList {
public:
    TQXFilterList() = default;
    // Filters point back at their list: it stays where it was made.
    TQXFilterList(const TQXFilterList&) = delete;
    TQXFilterList& operator=(const TQXFilterList&) = delete;

    int Count() const { return int(FItems.size()); }
    TQXFilterData& operator[](int Index) { return *FItems.at(size_t(Index)); }
    const TQXFilterData& operator[](int Index) const { return *FItems.at(size_t(Index)); }

    // Appends a filter with all values empty; no event.
    TQXFilterData& Add();
    // Appends Value (taking ownership), handing it the list's handler; no event.
    TQXFilterData& Add(std::unique_ptr<TQXFilterData> Value);
    // Appends an enabled copy of Item and fires 255.
    TQXFilterData& AddCopy(const TQXFilterData& Item);
    // Removes Item (destroying it) and fires 255.
    void Delete(const TQXFilterData* Item);
    void Clear();

    // Builds the work list for one file: the enabled filters whose mask matches its name.
    void PrepareWork(std::string_view FileName);
    int WorkCount() const { return int(FWorkList.size()); }
    // Entry Index of the work list; throws std::out_of_range.
    TQXFilterData& GetWorkItem(int Index) const { return *FWorkList.at(size_t(Index)); }
    // The run-time filter test: the first work-list filter matching Text by its pattern.
    const TQXFilterData* WorkMatch(std::string_view Text) const;
    bool WorkMatches(std::string_view Text) const { return WorkMatch(Text) != nullptr; }

    // Replaces the filters by the "Pattern" children of Node; no event.
    void ReadFromNode(pugi::xml_node Node);
    // Appends one "Pattern" child per filter.
    void WriteToNode(pugi::xml_node Node) const;
    // Loads the list stored under Name (empty: the working list) below XmlPath ("Config\\Filters") of
    // the configuration file; false (list unchanged) when there is none. Throws EXmlError for a
    // malformed file. Never saves.
    bool LoadFromXml(const std::string& Name, const std::string& XmlPath);
    // Stores the list under Name below XmlPath, replacing a list of that name in place, and saves
    // the configuration file. Throws EXmlError (the file is then left as it was) or std::system_error.
    void SaveToXml(const std::string& Name, const std::string& XmlPath);
    // The list as the XML text of a "Filter" element (the clipboard form).
    std::string GetAsXml() const;
    // Loads the first "Filter" element of XML text (more elements may stand around it).
    bool LoadFromText(const std::string& Xml);

    std::string FPresetName;
    std::string FCfgFileName;
    TQXFilterChangeEvent FOnChange;
    TQXSignal<uint8_t> Changed;

private:
    friend class TQXFilterData;
    void DoChange() {
        if (FOnChange) FOnChange(QXFilterListChanged);
    }
    // Opened by each public call that may change the list; the outermost one tells Changed once.
    auto Changing() {
        return TQXNotifyScope(FChanging, [this] {
            if (std::exchange(FListChanged, false)) Changed.Emit(QXFilterListChanged);
        });
    }
    TQXFilterData& Append(std::unique_ptr<TQXFilterData> Value);

    int FChanging = 0;
    bool FListChanged = false;
    std::vector<std::unique_ptr<TQXFilterData>> FItems;
    std::vector<TQXFilterData*> FWorkList;
};

// The first element of Elements that carries Name ("Name" attribute, A to Z ignoring case; an
// element without "Name" and "Path" for an empty Name), or with NameIsPath the same "Path".
pugi::xml_node FindNamedElement(const std::vector<pugi::xml_node>& Elements, std::string_view Name, bool NameIsPath);
