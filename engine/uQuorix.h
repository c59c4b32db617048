#pragma once
// The engine object: options, character table, filters, and the store of files, raw chunks and
// strings that scanning, packing, filtering and CSV exchange work on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "charset/uCharList.h"
#include "base/uEncoding.h"
#include "base/uExceptions.h"
#include "base/uQuorixOptions.h"
#include "base/uQXString.h"
#include "engine/uScanOptions.h"
#include "base/uSignal.h"
#include "base/uStream.h"
#include "filters/uFilters.h"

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
        : Value(std::move(AValue)), Offset(AOffset), Length(ALength), LeadNull(ALeadNull),
          TrailNull(ATrailNull), MultiCount(AMultiCount), BinFileIndex(ABinFileIndex) {}

    bool IsFiltered() const { return (Filtered && ManualFilter != tmfCancel) || ManualFilter == tmfApply; }
    void SetFiltered(bool AValue, const TQXFilterData* AFilter) {
        Filtered = AValue;
        Filter = AFilter;
    }

    TQXString Value;
    int64_t Offset = 0;                   // start of the raw chunk in its source
    const TQXFilterData* Filter = nullptr; // the filter that marked the item, not owned
    int32_t Length = 0;                   // raw chunk size; 0 or less: no chunk
    int32_t LeadNull = 0;                 // empty length fields before the string's own field
    int32_t TrailNull = 0;                // empty length fields right after the string
    int32_t MultiCount = 0;               // 0 or an array count stored right after the raw chunk
    int16_t BinFileIndex = 0;             // -1: the record's data file; else a side-file slot
    bool Filtered = false;
    TQXManualFilter ManualFilter = tmfNone;
};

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

using TQXOptionChangeEvent = std::function<void(uint8_t Option, bool IsSave)>;
using TQXProgressEvent = std::function<void(int64_t Step)>;
using TQXProgressTextEvent = std::function<void(const std::string& Text)>;
using TQXFileSizePredicate = std::function<bool(int64_t Size)>;

// A file of a file list with its size.
struct TQXFileEntry {
    std::string Name;
    int64_t Size = 0;
};
using TQXFileList = std::vector<TQXFileEntry>;

class TQXList {
public:
    // Reads a string after its length field: (stream, L in/out, text out, padding out).
    // The text is valid until the next candidate is read.
    using TScanGetTextPredicate = bool (TQXList::*)(TQXMemoryStream&, uint64_t&, std::string_view&, uint32_t&);
    // Judges a decoded candidate: (text, skip out).
    using TScanCheckTextPredicate = bool (TQXList::*)(std::string_view, bool&);

    // CfgFileName empty: the default configuration file of this installation.
    explicit TQXList(std::string CfgFileName = {});
    // Deletes the temporary file; a failure to delete is ignored (a destructor cannot report it).
    ~TQXList();
    TQXList(const TQXList&) = delete;
    TQXList& operator=(const TQXList&) = delete;

    // Removes every record and item (but the placeholder) and resets the side-file list.
    void Clear();

    // The records, in file order.
    int Count() const { return int(FRecords.size()); }
    TQXData& operator[](int Index) { return FRecords[size_t(Index)]; }
    const TQXData& operator[](int Index) const { return FRecords[size_t(Index)]; }
    void AddRecord(TQXData Record) { FRecords.push_back(std::move(Record)); }
    // The slot of a side file (names compared ignoring case), or -1.
    int FindBinFile(const std::string& FullName) const;
    // Sets the name and first-block offset of an existing slot; appends a slot without reading a header.
    void SetBinFileSlot(int Slot, std::string Name, int64_t Value) { FBinFiles.at(size_t(Slot)) = {std::move(Name), Value}; }
    int AddBinFileSlot(std::string Name, int64_t Value) {
        FBinFiles.push_back({std::move(Name), Value});
        return int(FBinFiles.size() - 1);
    }
    TQXTextList& TextList() { return FTextList; }
    const TQXTextList& TextList() const { return FTextList; }

    // The item Index of file FileIndex; throws std::out_of_range outside either list.
    TQXText& GetTextData(int FileIndex, int Index);
    // The record's file name relative to the scanned folder.
    std::string GetShortFileName(int Index) const;
    // Whether item Index of the file counts as filtered (only while the filter is on).
    bool GetIsFiltred(int FileIndex, int Index) const;
    // True when no record was scanned without error.
    bool IsEmty() const;
    // The number of string items of all records (of the error-free ones with OnlyValid).
    int64_t GetTextCount(bool OnlyValid) const;
    // The file an item's raw chunk is read from; throws EQuorixError outside the file's range.
    const std::string& GetSourceFileName(int FileIndex, int64_t TextIndex) const;
    // The side-file slot of FileName, registering it (and reading its header) when new.
    int AddBinFile(const std::string& FileName);
    int64_t GetBinFileInfo(int Index) const { return FBinFiles.at(size_t(Index)).Value; }
    const std::vector<TQXBinFile>& BinFiles() const { return FBinFiles; }
    // Reads a side file's header: sets the layout options it carries, returns its first-block offset;
    // 0 for a file that is no side file; throws std::system_error when the file cannot be read.
    int64_t ReadBinFileHeader(const std::string& FileName);

    bool FilterOn() const { return FFilterOn; }
    void SetFilterOn(bool Value);
    // Sets the switch without filtering (loading a preset: the marks are computed later).
    void StoreFilterOn(bool Value) { FFilterOn = Value; }
    // Switches the text encoding; null is ignored. The option follows without an event.
    void SetEncoding(std::shared_ptr<const TQXEncoding> Encoding);
    // Switches to a code page's encoding; an unknown code page keeps the previous one.
    void SetCodePage(uint32_t CodePage);
    const TQXEncoding& Encoding() const { return *FEncoding; }
    int MinCharSize() const { return FMinCharSize; }
    const TQXCodePoints& TextBuf() const { return FTextBuf; }
    // Strings the last pack wrote with zero padding where they had been read with other bytes.
    int64_t PaddingRewritten() const { return FPaddingRewritten; }
    // Non-zero alignment bytes a text was read with, and its encoded length then.
    struct TQXPadding {
        uint64_t Length;
        std::string Bytes;
    };
    // The padding kept for an item of the store, or null; the CSV exchange carries it.
    const TQXPadding* KeptPadding(const TQXText& Item) const {
        auto Kept = FPadding.find(&Item);
        return Kept == FPadding.end() ? nullptr : &Kept->second;
    }
    void KeepPadding(const TQXText& Item, TQXPadding Padding) { FPadding[&Item] = std::move(Padding); }

    TQXOptionData& Options() { return FOptions; }
    const TQXOptionData& Options() const { return FOptions; }
    TQXCharList& CharList() { return FCharList; }
    const TQXCharList& CharList() const { return FCharList; }
    TQXFilterList& FilterList() { return FFilterList; }
    const std::string& ScanDir() const { return FScanDir; }
    void SetScanDir(std::string Value) { FScanDir = std::move(Value); }
    const std::string& CfgFileName() const { return FCfgFileName; }
    const std::string& TmpFileName() const { return FTmpFileName; }
    // The CSV file the store was last imported from (absolute); empty after a scan or Clear.
    const std::string& ImportedCsvFileName() const { return FImportedCsv; }
    void SetImportedCsvFileName(std::string Value) { FImportedCsv = std::move(Value); }
    const std::string& PresetName() const { return FPresetName; }
    void SetPresetName(std::string Value) { FPresetName = std::move(Value); }
    int MaxPathCount() const { return FMaxPathCount; }
    void SetMaxPathCount(int Value) { FMaxPathCount = Value; }
    void SetOnFilterChange(TQXFilterChangeEvent Handler) { FFilterList.FOnChange = std::move(Handler); }

    // --- Scanning ---
    // The offset of the next accepted string's length field, or the stream size when none is left.
    // ScanText stays valid until the next call.
    int64_t ScanNextText(TQXMemoryStream* Stream, std::string_view& ScanText, int32_t& LeadNull, int32_t& TrailNull,
                         int32_t& MultiCount);
    // Scans one file into the store; errors opening or reading it propagate.
    void ScanFile(const std::string& FileName, bool Append);
    // Scans every file a path with masks names; raises EQuorix when none or no text is found.
    void ScanPath(const std::string& Path, bool Append);
    // Lists the files a path with masks names (sorted); on return Path is the full folder.
    void GetFileList(std::string& Path, TQXFileList& FileList, const TQXFileSizePredicate& Predicate);

    // The readers give the text of a UTF-8 file directly; for other encodings Text stays empty
    // until asked for with CandidateText (ScanNextText does so for an accepted text).
    bool ScanGetTextBytes(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align);
    bool ScanGetTextChars(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align);
    bool ScanCheckText(std::string_view Text, bool& Skip);
    // The UTF-8 text of the last candidate a reader decoded from a file that is not UTF-8.
    std::string_view CandidateText();
    bool ScanCheckTestText(std::string_view Text, bool& Skip);
    TScanGetTextPredicate ScanGetText() const { return FScanGetText; }
    TScanCheckTextPredicate ScanCheckTextPredicate() const { return FScanCheckText; }

    // --- Packing ---
    // Writes every error-free file into Folder, each at its relative path.
    void SaveToBin(const std::string& Folder);
    // Appends Item's raw chunk (from Source) and its binary form to Dest.
    void WriteText(TQXOutputFile& Dest, const TQXInputFile* Source, const TQXText& Item);
    // Appends the binary form of Item's string (count, empty fields, length, data, padding); the
    // padding kept for PaddingOf (Item when null) is the one written back.
    void WriteTextBinary(std::string& Dest, const TQXText& Item, const TQXText* PaddingOf = nullptr) const;
    // Appends one length-sized field (a length or an array count) in the configured byte order.
    void WriteField(std::string& Dest, uint64_t Value) const;

    // --- Filtering ---
    // Recomputes every filter mark; OnlyNeigbor applies only neighbour filters. A regular-expression
    // error ends it (later items stay cleared).
    void Filter(bool OnlyNeigbor);

    // --- Unicode data and presets (defined with their subsystems) ---
    // Loads the cached Unicode data into the character table (seeding the caches from the shipped
    // data when there are none) and fits the table; throws EXmlError or std::system_error.
    void LoadData();
    // Downloads the chosen Unicode data and rewrites its caches; false when a request got no 2xx answer.
    bool LoadDataFromWeb(bool Blocks, bool C0Block, bool Chars, bool Category, bool Alphabets);
    bool LoadPresetFromXml(const std::string& Name, bool NameIsPath, const std::string& XmlPath);
    void SavePresetToXml(const std::string& Name, bool NameIsPath, const std::string& XmlPath);
    void SaveOptionsToXml(const std::string& XmlPath);
    std::string GetPresetAsXml() const;
    bool LoadPresetFromText(const std::string& Xml);

    // --- CSV exchange ---
    // Writes the texts to a CSV file and everything else to its ".bin" side file (or inline).
    void SaveToCsv(const std::string& FileName);
    // Rebuilds the store from a CSV file and its side file, as if the files had been scanned with
    // the texts of the CSV. Append keeps the present store and adds the CSV's files to it.
    void LoadFromCsv(const std::string& FileName, bool Append);

    // Events, each called only when assigned.
    // OnOptionsChange follows the engine's own reaction to an option change; a preset load keeps it
    // quiet (it stands for edits by the user). Further listeners connect to Options().Changed.
    TQXOptionChangeEvent OnOptionsChange;
    TQXProgressEvent OnProgress;
    TQXProgressTextEvent OnProgressText;
    TQXProgressEvent OnStartProgress;
    TQXProgressEvent OnStopProgress;
    TQXProgressEvent OnStopProgressWUD;

    // Ends an operation's progress when it goes out of scope, also by an exception: OnStopProgress
    // (scans and imports) or OnStopProgressWUD (packing, export), with the number of records.
    class TStopProgress {
    public:
        TStopProgress(TQXList& List, bool WUD) : FList(List), FWUD(WUD) {}
        ~TStopProgress() {
            const TQXProgressEvent& Event = FWUD ? FList.OnStopProgressWUD : FList.OnStopProgress;
            if (Event) Event(FList.Count());
        }
        TStopProgress(const TStopProgress&) = delete;
        TStopProgress& operator=(const TStopProgress&) = delete;

    private:
        TQXList& FList;
        bool FWUD;
    };

    // After the store was replaced or cleared (Clear, a scan, a CSV import), also when the operation
    // failed part way; once per public call.
    TQXSignal<> StoreReplaced;

private:
    // Opened by each public call that replaces or clears the store; the outermost one notifies.
    auto ReplacingStore() {
        return TQXNotifyScope(FStoreReplacing, [this] { StoreReplaced.Emit(); });
    }
    int FStoreReplacing = 0;

    void OptionsChange(uint8_t Option, bool IsSave);
    void ApplyFilters(uint32_t ItemIndex, int FileIndex, bool OnlyNeigbor);
    void MarkNeighbours(const TQXFilterData& Filter, uint32_t ItemIndex, int FileIndex);
    // The option values of the scan loop, refreshed when the option model changed.
    const TQXScanOptions& ScanOptions();
    std::string_view TextOf(const uint8_t* Bytes, size_t Size);
    bool RejectedByPrefix(const uint8_t* Bytes, size_t Size);
    bool ReEncodesCandidate(const uint8_t* Bytes, uint64_t L, bool InChars) const;
    bool CharAllowed(const TQXScanOptions& O, uint32_t C) const;
    void DoProgress(int64_t Step) {
        if (OnProgress) OnProgress(Step);
    }

    std::vector<TQXData> FRecords;
    std::shared_ptr<const TQXEncoding> FEncoding;
    TQXCodePoints FTextBuf;
    int FMinCharSize = 1;
    std::vector<TQXBinFile> FBinFiles;
    TQXTextList FTextList;
    TQXCharList FCharList;
    TQXFilterList FFilterList;
    bool FFilterOn = false;
    std::string FPresetName;
    int FMaxPathCount = 10;
    TQXOptionData FOptions;
    std::string FScanDir;
    std::string FTmpFileName;
    std::string FImportedCsv;
    std::string FCfgFileName;
    TScanGetTextPredicate FScanGetText = &TQXList::ScanGetTextBytes;
    TScanCheckTextPredicate FScanCheckText = &TQXList::ScanCheckText;
    TQXFileBuffer FFileBuf;        // reused between files
    std::string FTextScratch;      // UTF-8 of the last candidate when the file is not UTF-8
    bool FTextPending = false;     // FTextScratch not yet made for the last candidate
    bool FPrefixCheck = false;     // the encoding decodes anything: judge long candidates by a prefix
    // Non-zero alignment bytes a scan read after a text (kept only where padding need not be zero),
    // written back while the text keeps its encoded length; items never move, so their address is
    // their key.
    std::unordered_map<const TQXText*, TQXPadding> FPadding;
    mutable int64_t FPaddingRewritten = 0;
    void RememberPadding(const TQXText& Item, const TQXMemoryStream& Stream, int64_t FieldAt);
    TQXScanOptions FScanOptions;
    uint64_t FScanOptionsVersion = ~uint64_t(0);
};
