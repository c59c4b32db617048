#pragma once
// The per-code-point character table with its blocks, categories and alphabets.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/uSignal.h"

using UCS4Char = uint32_t;

// A range of code points; Create orders its ends, direct writes may leave it reversed.
struct TQXCharRange {
    UCS4Char FirstChar = 0;
    UCS4Char LastChar = 0;

    // The range from the smaller to the larger of the two values; never fails.
    static TQXCharRange Create(UCS4Char First, UCS4Char Last);
    // -1, 0 or 1 comparing FirstChar, then LastChar; never fails.
    static int Compare(const TQXCharRange& Left, const TQXCharRange& Right);

    bool operator==(const TQXCharRange&) const = default;
};

using TQXCharRangeList = std::vector<TQXCharRange>;

// One Unicode block (one range) or one alphabet (one or more ranges).
struct TQXBlock {
    std::string Name;
    TQXCharRangeList FCharRange;

    // A block of the one range First..Last, ordered; never fails.
    static TQXBlock Create(std::string Name, UCS4Char First, UCS4Char Last);
    // A block of Length zeroed ranges; throws std::bad_alloc when memory runs out.
    static TQXBlock Create(std::string Name, uint32_t Length);
    // A block owning the given ranges; never fails.
    static TQXBlock Create(std::string Name, TQXCharRangeList Range);

    // FirstChar of the first range, 0 without ranges.
    UCS4Char First() const;
    // LastChar of the first range, 0 without ranges.
    UCS4Char Last() const;
    // Size of the first range (LastChar - FirstChar + 1), 0 without ranges.
    uint32_t Size() const;

    // -1, 0 or 1: first ranges (a block without ranges sorts first), then Name ordinally; never fails.
    static int Compare(const TQXBlock& Left, const TQXBlock& Right);

    bool operator==(const TQXBlock&) const = default;
};

// The block list, sorted with TQXBlock::Compare.
class TQXBlockList : public std::vector<TQXBlock> {
public:
    using std::vector<TQXBlock>::vector;

    // Sorts the blocks by TQXBlock::Compare, keeping the order of equal ones; never fails.
    void Sort();
    // The largest Last of all blocks, 0 for an empty list.
    UCS4Char Max() const;

    // Reads Blocks.txt lines from the file; throws std::system_error naming it, nothing changes then.
    void LoadFromFile(const std::string& FileName, bool C0Block);
    // Replaces the list by the sorted blocks of a Blocks.txt text (with C0Block the controls get a
    // block of their own); a text without blocks keeps the list. Throws std::system_error on a read error.
    void LoadFromStream(std::istream& Stream, bool C0Block);
    // Replaces the list by the "block" children at XmlPath of FileName (a missing file or element
    // empties it); throws EXmlError for a malformed file, std::system_error when it cannot be read.
    void LoadFromXml(const std::string& FileName, const std::string& XmlPath);
    // Rewrites the children of XmlPath in FileName with one "block" per block and saves the file
    // atomically; throws EXmlError or std::system_error, the file then keeps its content.
    void SaveToXml(const std::string& FileName, const std::string& XmlPath) const;
};

// Alphabets: named sets of ranges, kept like blocks.
class TQXAlphabetList : public TQXBlockList {
public:
    using TQXBlockList::TQXBlockList;

    // Replaces the list by the entries ("[id]" line, then "set:" line) of an alphabet list text;
    // no entries leave it empty. Throws std::system_error on a read error.
    void LoadFromStream(std::istream& Stream);
    // Renames the alphabets whose identifier has a line "id: name" in the text; others keep their
    // names. Throws std::system_error on a read error.
    void LoadLocaleFromStream(std::istream& Stream);
    // Replaces the list by the "Alphabet" children with "Name" at XmlPath of FileName; none of them
    // keeps the list. Throws EXmlError for a malformed file, std::system_error when unreadable.
    void LoadFromXml(const std::string& FileName, const std::string& XmlPath);
    // Rewrites the children of XmlPath (its attributes stay) with one "Alphabet" per alphabet and
    // saves the file atomically; throws EXmlError or std::system_error, the file then keeps its content.
    void SaveToXml(const std::string& FileName, const std::string& XmlPath) const;
};

// One general category; Color 0 means none of its own (colours are 0x00BBGGRR).
struct TQXCategory {
    std::string Gc;
    std::string Name;
    int32_t Parent = -1;
    int32_t Color = 0;

    // A category whose empty Name is replaced by Gc; never fails.
    static TQXCategory Create(std::string Gc, std::string Name, int32_t Parent, int32_t Color);

    bool operator==(const TQXCategory&) const = default;
};

// The general categories; index 0 is always the placeholder of an unknown category.
// Use Clear, not vector::clear, so the placeholder stays.
class TQXCategoryList : public std::vector<TQXCategory> {
public:
    // The list holding the placeholder only, both sets empty.
    TQXCategoryList();

    // Empties the list and appends the placeholder; the two sets stay as they are.
    void Clear();
    // First index whose Gc equals Gc ignoring ASCII case; when none, appends it with AddNew
    // (neither letter nor non-printable) and gives its index, else gives -1.
    int32_t IndexOfGc(const std::string& Gc, bool AddNew);

    // Reads the categories of a PropertyValueAliases.txt file; throws std::system_error naming it,
    // nothing changes then.
    void LoadFromFile(const std::string& FileName);
    // Rebuilds the list from the "gc" section of a PropertyValueAliases.txt text (groups, letters,
    // non-printables; colours of equal aliases carried over). Throws std::system_error on a read error.
    void LoadFromStream(std::istream& Stream);
    // Rebuilds the list from the two-level "Category" elements at XmlPath of FileName (a missing
    // file or element leaves the placeholder alone); throws EXmlError or std::system_error.
    void LoadFromXml(const std::string& FileName, const std::string& XmlPath);
    // Rewrites the children of XmlPath with the categories (tops, members inside) and saves the file
    // atomically; throws EXmlError or std::system_error, the file then keeps its content.
    void SaveToXml(const std::string& FileName, const std::string& XmlPath) const;

    // Categories whose code points are letters (indexes 0 to 255).
    std::bitset<256>& Letters() { return FLetters; }
    const std::bitset<256>& Letters() const { return FLetters; }
    // Categories whose code points are not printable (indexes 0 to 255).
    std::bitset<256>& NonPrintable() { return FNonPrintable; }
    const std::bitset<256>& NonPrintable() const { return FNonPrintable; }

private:
    std::bitset<256> FLetters;
    std::bitset<256> FNonPrintable;
};

// One table entry: bit 0 checked, bits 1 to 7 the category index (0 to 127).
struct TQXCharData {
    uint8_t Data = 0;

    // An entry of the category and checked flag; throws std::out_of_range for a category above 127.
    static TQXCharData Create(uint8_t Category, bool AChecked);

    // The checked bit.
    bool Checked() const { return (Data & 1) != 0; }
    // Writes the checked bit, keeping the category; never fails.
    void SetChecked(bool Value) { Data = uint8_t((Data & 0xFE) | (Value ? 1 : 0)); }
    // The category index.
    uint8_t Category() const { return uint8_t(Data >> 1); }
    // Writes the category, keeping the checked bit; throws std::out_of_range above 127, nothing changes.
    void SetCategory(uint8_t Value);
};

// What a selection does to the entries it covers.
enum TQXCharSelectType : uint8_t { csChecked, csUnchecked, csInverted };
// Which entries a selection may check.
enum TQXCharType : uint8_t { qxcAny, qxcLetter, qxcPrintable };

// A pending selection of the character sets frame.
struct TQXCharsSelection {
    bool Allowed = false;
    TQXCharSelectType Value = csChecked;
    TQXCharRangeList Range;
};

using TQXCharsSelectionEvent = std::function<void(const TQXCharsSelection& CharsSelection)>;

// What changed in the character table; Changed carries a set of these bits.
enum TQXCharListChange : uint8_t {
    clcChecked = 1, // the checked set
    clcData = 2,    // categories, size, blocks or colours
};

// The character table: one byte per code point, entry i for code point i.
// Queries GetChecked/IsLetter/IsNonPrintable beyond Count answer unchecked, no letter, non-printable;
// the raw accessors GetItem/GetCategory/SetCategory/SetChecked throw std::out_of_range there.
// Every public call that changes the table tells Changed once (never per code point), also when it
// failed part way.
class TQXCharList {
public:
    // An empty table without blocks; the categories hold the placeholder only.
    TQXCharList() = default;

    // The entry of code point Index; throws std::out_of_range when Index >= Count.
    TQXCharData GetItem(UCS4Char Index) const;
    // The number of entries.
    UCS4Char GetCount() const { return UCS4Char(FItems.size()); }
    UCS4Char Count() const { return GetCount(); }
    // Resizes the table; new entries are 0 (unchecked, category 0). Throws std::bad_alloc.
    void SetCount(UCS4Char NewCount);

    // The category index of the entry; throws std::out_of_range when Index >= Count.
    uint8_t GetCategory(UCS4Char Index) const;
    // Sets the category, keeping the checked bit; throws std::out_of_range when Index >= Count or
    // Value > 127 (an entry holds 7 bits), nothing changes then.
    void SetCategory(UCS4Char Index, uint8_t Value);

    // Whether the code point is checked; false beyond Count.
    bool GetChecked(UCS4Char Index) const noexcept {
        return Index < FItems.size() && (FItems[Index] & 1) != 0;
    }
    // Sets the checked bit, keeping the category; throws std::out_of_range when Index >= Count.
    void SetChecked(UCS4Char Index, bool Value);

    // Whether the code point's category is a letter; false beyond Count.
    bool IsLetter(UCS4Char Index) const noexcept {
        return Index < FItems.size() && FCategories.Letters()[FItems[Index] >> 1];
    }
    // Whether the code point's category is non-printable; true beyond Count.
    bool IsNonPrintable(UCS4Char Index) const noexcept {
        return Index >= FItems.size() || FCategories.NonPrintable()[FItems[Index] >> 1];
    }

    // The name of the code point's category, empty for an index outside the list; beyond Count as
    // for category 0.
    std::string GetCategoryName(UCS4Char Index) const;
    // The colour of the category, else of its group, else DefaultColor; beyond Count as for category 0.
    int32_t GetColor(UCS4Char Index) const;

    // The checked entries as ascending, non-touching ranges; empty when nothing is checked.
    TQXCharRangeList GetCharRange() const;
    // Checks exactly the entries of an ascending range list and unchecks the rest; an empty list
    // changes nothing. A range ending below the entry it is reached at is never left.
    void SetCharRange(const TQXCharRangeList& Value);
    // Checks, unchecks or toggles the entries of Range; entries CharType excludes end unchecked.
    // Throws std::out_of_range when Range reaches Count or beyond, nothing changes then.
    void SetCharRange(TQXCharSelectType Value, const TQXCharRangeList& Range, TQXCharType CharType);

    // Grows the table to cover the blocks, or makes one block covering the table; never shrinks.
    void FitToBlocks();

    // Reads the code point categories of a UnicodeData.txt file; throws std::system_error naming
    // it, nothing changes then.
    void LoadFromFile(const std::string& FileName);
    // Sizes the table to the largest code point of a UnicodeData.txt text plus 1 and sets the
    // category of every listed code point (First/Last pairs as ranges); checked bits stay.
    // Throws std::system_error on a read error.
    void LoadFromStream(std::istream& Stream);
    // Sizes the table by the "char" runs at XmlPath of FileName and sets their categories (a missing
    // file or element gives 0 entries); throws EXmlError or std::system_error.
    void LoadFromXml(const std::string& FileName, const std::string& XmlPath);
    // Rewrites the children of XmlPath with one "char" per run of equal categories and saves the
    // file atomically; throws std::out_of_range for an empty table (nothing written), EXmlError or
    // std::system_error, the file then keeps its content.
    void SaveToXml(const std::string& FileName, const std::string& XmlPath) const;

    // The owned block list (the loaders fill it).
    TQXBlockList& Blocks() { return FBlocks; }
    const TQXBlockList& Blocks() const { return FBlocks; }
    // The owned category list (the loaders fill it).
    TQXCategoryList& Categories() { return FCategories; }
    const TQXCategoryList& Categories() const { return FCategories; }

    // Colour of a code point whose category and group have none; 0 after creation.
    int32_t DefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(int32_t Value);

    // The TQXCharListChange bits of one public call or batch.
    TQXSignal<uint8_t> Changed;
    // Opens a batch that changes Changes (TQXCharListChange bits): Changed is told once, when the
    // outermost batch ends, of these and of whatever the calls inside it changed. A caller that
    // rewrites Blocks() or Categories() in place names clcData here.
    [[nodiscard]] auto Changing(uint8_t Changes = 0) {
        FPendingChanges |= Changes;
        return TQXNotifyScope(FChanging, [this] {
            if (const uint8_t Pending = std::exchange(FPendingChanges, uint8_t(0))) Changed.Emit(Pending);
        });
    }
    // Tells Changed of Changes now, or at the end of the open batch.
    void NoteChanged(uint8_t Changes) { auto Batch = Changing(Changes); }

private:
    // Category of the entry, category 0 beyond Count.
    uint8_t CategoryOrPlaceholder(UCS4Char Index) const {
        return Index < FItems.size() ? uint8_t(FItems[Index] >> 1) : 0;
    }
    void CheckIndex(UCS4Char Index) const;

    std::vector<uint8_t> FItems;
    TQXBlockList FBlocks;
    TQXCategoryList FCategories;
    int32_t FDefaultColor = 0;
    int FChanging = 0;
    uint8_t FPendingChanges = 0;
};

// The default colour of a group category by its exact display name; 0 for any other name.
int32_t DefaultCategoryColor(const std::string& Name);

// Makes List the one range Create(A, B); never fails.
void SetSingleCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B);
// Appends Create(A, B) and gives its index; never fails.
std::size_t AddCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B);
// Whether some range holds C, a reversed range counted between its two ends.
bool CharRangesContain(const TQXCharRangeList& List, UCS4Char C);

// Appends one "Chars" child with hexadecimal "Start" and "Stop" per range; a null Node does nothing.
void SaveCharRangesToXml(const TQXCharRangeList& List, pugi::xml_node Node);
// Replaces List by the "Chars" children of Node; a null Node leaves it empty, a child lacking an
// attribute is skipped, a value that is not hexadecimal counts as 0.
void LoadCharRangesFromXml(TQXCharRangeList& List, pugi::xml_node Node);
