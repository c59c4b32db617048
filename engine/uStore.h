#pragma once
// The store of a scan or an import: per-file records, the flat list of items that splits every
// file into raw chunks and strings, and the side files raw chunks are read from.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/uQXString.h"

class TQXFilterData;

enum TQXManualFilter : uint8_t { tmfNone, tmfApply, tmfCancel };

enum TQXScanError : uint8_t { qxeNone, qxeRead, qxeEmpty, qxeMaxSize, qxeIncorectName };

// The display text of a per-file state: empty, "#ReadError#", "#FileEmpty#", ...
const char* ScanErrorText(TQXScanError Error);

// One item: a raw chunk (Length bytes at Offset of its source) followed by one string.
// Kept small: a scan of millions of strings lives in the store.
class TQXText {
public:
    TQXText() = default;
    TQXText(TQXString AValue, int64_t AOffset, int32_t ALength, int32_t ALeadNull, int32_t AMultiCount,
            int32_t ATrailNull, int16_t ABinFileIndex)
        : Value(std::move(AValue)), Length(ALength), Offset(AOffset), LeadNull(ALeadNull),
          TrailNull(ATrailNull), MultiCount(uint16_t(AMultiCount)), BinFileIndex(ABinFileIndex) {}

    bool IsFiltered() const { return (Filtered && ManualFilter != tmfCancel) || ManualFilter == tmfApply; }
    // Mark: 0, or 1 + the index in the store's FilterMarks of the filter that marked the item.
    void SetFiltered(bool AValue, uint16_t Mark) {
        Filtered = AValue;
        FilterMark = Mark;
    }

    // The text's tail padding holds Length: millions of items, 8 bytes each.
    [[no_unique_address]] TQXString Value;
    int32_t Length = 0;                   // raw chunk size; 0 or less: no chunk
    int64_t Offset = 0;                   // start of the raw chunk in its source
    int32_t LeadNull = 0;                 // empty length fields before the string's own field
    int32_t TrailNull = 0;                // empty length fields right after the string
    uint16_t MultiCount = 0;              // 0 or an array count stored right after the raw chunk
    int16_t BinFileIndex = 0;             // -1: the record's data file; else a side-file slot
    uint16_t FilterMark = 0;              // see SetFiltered
    bool Filtered = false;
    TQXManualFilter ManualFilter = tmfNone;
};
static_assert(sizeof(TQXText) == 40, "an item's size counts millions of times");

// The owning flat list of all items; item 0 is a placeholder that belongs to no file.
// Items live in fixed blocks: references stay valid while a scan appends, nothing is ever moved,
// and a million items cost a few hundred allocations.
class TQXTextList {
public:
    TQXTextList() { Clear(); }
    ~TQXTextList() { Release(); }
    TQXTextList(const TQXTextList&) = delete;
    TQXTextList& operator=(const TQXTextList&) = delete;
    // Appends an item with every field zero or empty (BinFileIndex 0: callers set it).
    TQXText& Add() { return *new (Slot()) TQXText(); }
    TQXText& Add(TQXText&& Item) { return *new (Slot()) TQXText(std::move(Item)); }
    // Removes every item, then appends the placeholder.
    void Clear();
    size_t Count() const { return FCount; }
    TQXText& operator[](size_t Index) { return FBlocks[Index >> BlockBits][Index & BlockMask]; }
    const TQXText& operator[](size_t Index) const { return FBlocks[Index >> BlockBits][Index & BlockMask]; }
    // Bounds-checked access; throws std::out_of_range.
    TQXText& At(size_t Index) {
        CheckIndex(Index);
        return (*this)[Index];
    }
    const TQXText& At(size_t Index) const {
        CheckIndex(Index);
        return (*this)[Index];
    }
    // Keeps a scanned text's bytes for the lifetime of the items (until Clear).
    TQXString StoreText(std::string_view Text) { return TQXString::Borrow(FArena.Store(Text)); }

private:
    static constexpr size_t BlockBits = 12, BlockSize = size_t(1) << BlockBits, BlockMask = BlockSize - 1;
    struct TBlockDeleter {
        void operator()(TQXText* Block) const { std::allocator<TQXText>().deallocate(Block, BlockSize); }
    };
    void* Slot() {
        if ((FCount & BlockMask) == 0 && (FCount >> BlockBits) == FBlocks.size())
            FBlocks.emplace_back(std::allocator<TQXText>().allocate(BlockSize));
        size_t Index = FCount++;
        return &FBlocks[Index >> BlockBits][Index & BlockMask];
    }
    void CheckIndex(size_t Index) const;
    void Release();

    std::vector<std::unique_ptr<TQXText[], TBlockDeleter>> FBlocks;
    size_t FCount = 0;
    TQXTextArena FArena;
};

// Describes a total-size field of a file; carried, never set or read by an operation.
struct TQXSizeData {
    bool BigInt = false;
    uint32_t Offset = 0;
    int32_t What = 0;
};

// One record per file: its item range (the last item is the tail), name and state.
struct TQXData {
    TQXData() = default;
    // StopIndex 0 makes both indices StartIndex; otherwise the smaller one starts the range.
    TQXData(std::string AFileName, uint32_t StartIndex, uint32_t StopIndex, TQXScanError AError);
    uint32_t TextCount() const { return FStopIndex - FStartIndex; }

    uint32_t FStartIndex = 0;
    uint32_t FStopIndex = 0;
    TQXSizeData FSize;
    std::string FileName;
    TQXScanError Error = qxeNone;
};

// A side file from which raw chunks are read, with the offset its header yields.
struct TQXBinFile {
    std::string Name;
    int64_t Value = 0;
};

// Non-zero alignment bytes a text was read with, and its encoded length then.
struct TQXPadding {
    uint64_t Length;
    std::string Bytes;
};

// Everything a scan or an import builds. An operation builds a new store aside and the caller
// swaps it in, so that readers of the present store never see half of one.
struct TQXStore {
    TQXStore() = default;
    TQXStore(const TQXStore&) = delete;
    TQXStore& operator=(const TQXStore&) = delete;

    // Empties the store; slot 0 of the side files is the temporary file, slot 1 the CSV's side file.
    void Clear(const std::string& TmpFileName);
    // Makes this store a copy of Other (an append builds on a copy, never on the store in use).
    void CopyFrom(const TQXStore& Other);
    // A store whose slot-0 bytes were written to a staging file renames it over the temporary file
    // when it becomes the present store; a store dropped unswapped removes the staging file.
    void CommitTmpFile();
    ~TQXStore();

    std::vector<TQXData> Records;
    TQXTextList Texts;
    std::vector<TQXBinFile> BinFiles;
    // Padding kept for an item (only where padding need not be zero); items never move, so their
    // address is their key.
    std::unordered_map<const TQXText*, TQXPadding> Padding;
    // The filters of the last filter run, which items name by their FilterMark; not owned, and
    // possibly deleted since: check against the filter list before use.
    std::vector<const TQXFilterData*> FilterMarks;
    const TQXFilterData* MarkedBy(const TQXText& Item) const {
        return Item.FilterMark && Item.FilterMark <= FilterMarks.size() ? FilterMarks[Item.FilterMark - 1u] : nullptr;
    }
    std::string ScanDir;
    std::string ImportedCsv;
    std::string StagedTmpFile;
};
