#pragma once
// The per-code-point character table with its blocks, categories and alphabets.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/uSignal.h"
#include "charset/uAlphabetList.h"
#include "charset/uBlock.h"
#include "charset/uBlockList.h"
#include "charset/uCategory.h"
#include "charset/uCategoryList.h"
#include "charset/uCharData.h"
#include "charset/uCharRange.h"
#include "charset/uCharsSelection.h"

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

    // The entries themselves (bit 0 checked, bits 1 to 7 category), Count of them, for loops that
    // look up many code points; valid until the table is resized.
    const uint8_t* ItemData() const noexcept { return FItems.data(); }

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
    TQXBlockList& Blocks() {
        Touch();
        return FBlocks;
    }
    const TQXBlockList& Blocks() const { return FBlocks; }
    // The owned category list (the loaders fill it).
    TQXCategoryList& Categories() {
        Touch();
        return FCategories;
    }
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
        Touch();
        FPendingChanges |= Changes;
        return TQXNotifyScope(FChanging, [this] {
            if (const uint8_t Pending = std::exchange(FPendingChanges, uint8_t(0))) Changed.Emit(Pending);
        });
    }
    // Tells Changed of Changes now, or at the end of the open batch.
    void NoteChanged(uint8_t Changes) { auto Batch = Changing(Changes); }

    // A stamp that changes with every change of the table (and every non-const access to its
    // blocks or categories), unique among all tables: a copy of what the table says, such as the
    // scan's table of ASCII characters, is current while the stamp is the same.
    // Read and written atomically: a window may look at the table while a worker scans.
    uint64_t Revision() const noexcept { return FRevision.Value.load(std::memory_order_relaxed); }

private:
    // Category of the entry, category 0 beyond Count.
    uint8_t CategoryOrPlaceholder(UCS4Char Index) const {
        return Index < FItems.size() ? uint8_t(FItems[Index] >> 1) : 0;
    }
    void CheckIndex(UCS4Char Index) const;
    void Touch() noexcept;

    std::vector<uint8_t> FItems;
    TQXBlockList FBlocks;
    TQXCategoryList FCategories;
    int32_t FDefaultColor = 0;
    int FChanging = 0;
    uint8_t FPendingChanges = 0;
    // A copied table gets a stamp of its own.
    struct TRevision {
        std::atomic<uint64_t> Value{0};
        TRevision() = default;
        TRevision(const TRevision&) noexcept : Value(Next()) {}
        TRevision& operator=(const TRevision&) noexcept {
            Value.store(Next(), std::memory_order_relaxed);
            return *this;
        }
        static uint64_t Next() noexcept;
    };
    TRevision FRevision;
};
