#pragma once
// The engine object: options, character table, filters, and the store of files, raw chunks and
// strings that scanning, packing, filtering and CSV exchange work on.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/uEncoding.h"
#include "base/uExceptions.h"
#include "base/uProgress.h"
#include "base/uQXString.h"
#include "base/uQuorixOptions.h"
#include "base/uSignal.h"
#include "base/uStream.h"
#include "charset/uCharList.h"
#include "engine/uScanOptions.h"
#include "engine/uStore.h"
#include "engine/uTextForm.h"
#include "filters/uFilters.h"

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

class TQXScanner;

// Threads. The store (records, items, side files, padding) is read by the thread that owns it
// (a window's UI thread); the operations below say what they touch:
// - ScanPath, LoadFromCsv: read the options, the encoding, the character table and the filter
//   list (the run-time filter and the filter run at the end write its work state); build a new
//   store aside (ScanPathInto, LoadFromCsvInto on a store from NewStore) and swap it in at the
//   end. While a worker builds, another thread may read the present store, but must change
//   neither it nor the options, character table or filter list. SwapStore runs on the owning
//   thread. An import also writes the layout options its side file's header carries
//   (firing OnOptionsChange on its thread): the options are not to be read while it runs.
// - SaveToBin, SaveToCsv: read the store; write files (and the pack's counters of this object).
// - Filter: writes the marks of the store's items and the filter list's work state.
// - LoadDataFromWeb: writes the character table and the caches.
// - The public scan helpers (ScanNextText, ScanGetTextBytes, TextBuf, ...) use one scanner owned
//   by this object: call them from one thread.
// Progress listeners and option-change events are called on the thread that runs the operation.
// Cancel (CancelFlag().Set()) may be asked from any thread or a signal handler.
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
    int Count() const { return int(FStore->Records.size()); }
    TQXData& operator[](int Index) { return FStore->Records[size_t(Index)]; }
    const TQXData& operator[](int Index) const { return FStore->Records[size_t(Index)]; }
    void AddRecord(TQXData Record) { FStore->Records.push_back(std::move(Record)); }
    // The slot of a side file (names compared ignoring case), or -1.
    int FindBinFile(const std::string& FullName) const { return FindBinFile(*FStore, FullName); }
    static int FindBinFile(const TQXStore& Store, const std::string& FullName);
    // Sets the name and first-block offset of an existing slot; appends a slot without reading a header.
    void SetBinFileSlot(int Slot, std::string Name, int64_t Value) { FStore->BinFiles.at(size_t(Slot)) = {std::move(Name), Value}; }
    int AddBinFileSlot(std::string Name, int64_t Value) {
        FStore->BinFiles.push_back({std::move(Name), Value});
        return int(FStore->BinFiles.size() - 1);
    }
    TQXTextList& TextList() { return FStore->Texts; }
    const TQXTextList& TextList() const { return FStore->Texts; }
    const TQXStore& Store() const { return *FStore; }
    // A store for an operation to build aside: empty, or with Append a copy of the present one.
    std::unique_ptr<TQXStore> NewStore(bool Append) const;
    // Makes Store the present store and gives the previous one back; on the thread that owns the
    // store (a window does it between a model reset's begin and end).
    std::unique_ptr<TQXStore> SwapStore(std::unique_ptr<TQXStore> Store);

    // The item Index of file FileIndex; throws std::out_of_range outside either list.
    TQXText& GetTextData(int FileIndex, int Index);
    // The record's file name relative to the scanned folder.
    std::string GetShortFileName(int Index) const;
    // Whether item Index of the file counts as filtered (only while the filter is on).
    bool GetIsFiltred(int FileIndex, int Index) const;
    // True when no record was scanned without error.
    bool IsEmty() const;
    // The number of string items of all records (of the error-free ones with OnlyValid).
    int64_t GetTextCount(bool OnlyValid) const { return TextCount(*FStore, OnlyValid); }
    // The file an item's raw chunk is read from; throws EQuorixError outside the file's range.
    const std::string& GetSourceFileName(int FileIndex, int64_t TextIndex) const;
    // The side-file slot of FileName, registering it (and reading its header) when new.
    int AddBinFile(const std::string& FileName) { return AddBinFile(*FStore, FileName); }
    int AddBinFile(TQXStore& Store, const std::string& FileName);
    int64_t GetBinFileInfo(int Index) const { return FStore->BinFiles.at(size_t(Index)).Value; }
    const std::vector<TQXBinFile>& BinFiles() const { return FStore->BinFiles; }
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
    const TQXCodePoints& TextBuf() const;
    // Strings the last pack wrote with zero padding where they had been read with other bytes.
    int64_t PaddingRewritten() const { return FPaddingRewritten; }
    using TQXPadding = ::TQXPadding;
    // The padding kept for an item of the store, or null; the CSV exchange carries it.
    const TQXPadding* KeptPadding(const TQXText& Item) const {
        auto Kept = FStore->Padding.find(&Item);
        return Kept == FStore->Padding.end() ? nullptr : &Kept->second;
    }
    void KeepPadding(const TQXText& Item, TQXPadding Padding) { FStore->Padding[&Item] = std::move(Padding); }

    TQXOptionData& Options() { return FOptions; }
    const TQXOptionData& Options() const { return FOptions; }
    TQXCharList& CharList() { return FCharList; }
    const TQXCharList& CharList() const { return FCharList; }
    TQXFilterList& FilterList() { return FFilterList; }
    const std::string& ScanDir() const { return FStore->ScanDir; }
    void SetScanDir(std::string Value) { FStore->ScanDir = std::move(Value); }
    const std::string& CfgFileName() const { return FCfgFileName; }
    const std::string& TmpFileName() const { return FTmpFileName; }
    // The CSV file the store was last imported from (absolute); empty after a scan or Clear.
    const std::string& ImportedCsvFileName() const { return FStore->ImportedCsv; }
    void SetImportedCsvFileName(std::string Value) { FStore->ImportedCsv = std::move(Value); }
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
    // Scans one file into the store (replacing it unless Append); std::system_error when the file
    // cannot be opened or read (the store then holds what was built), EQuorixCancelled (store unchanged).
    void ScanFile(const std::string& FileName, bool Append);
    // Scans every file a path with masks names into a new store (added to the present one with
    // Append); EQuorix when the folder cannot be listed, no file matches ("File(s) not found.") or no
    // text is found (the store keeps what was scanned); EQuorixCancelled leaves the store unchanged.
    void ScanPath(const std::string& Path, bool Append);
    // ScanPath's work on a store built aside (from NewStore); the present store is not touched.
    // On EQuorix the store holds what was scanned; on EQuorixCancelled it is to be dropped.
    void ScanPathInto(TQXStore& Store, const std::string& Path);
    // Threads ScanPath scans files on, SaveToBin writes files on and SaveToCsv formats rows on: 0 (the
    // default) as many as the machine has cores, 1 none but the caller's. The result is the same whatever the number.
    void SetScanWorkers(int Count) { FScanWorkers = Count; }
    // Lists the files a path with masks names (sorted); on return Path is the full folder.
    void GetFileList(std::string& Path, TQXFileList& FileList, const TQXFileSizePredicate& Predicate) const;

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
    // Writes every error-free file into Folder, each at its relative path. Every item is checked
    // before anything is written: EQuorixError for a text too long for its field, an unsafe file name,
    // a source that is no regular file or an output folder holding a source; std::system_error for
    // I/O; EQuorixCancelled after the file being written, naming how many were written.
    void SaveToBin(const std::string& Folder);
    // Appends Item's raw chunk (from Source) and its binary form to Dest.
    void WriteText(TQXOutputFile& Dest, TQXInputFile* Source, const TQXText& Item);
    // The binary form of string items under the present options, read once for a whole run.
    TQXTextForm TextForm() const;
    // Appends the binary form of Item's string (count, empty fields, length, data, padding); the
    // padding kept for PaddingOf (Item when null) is the one written back.
    void WriteTextBinary(std::string& Dest, const TQXText& Item, const TQXText* PaddingOf = nullptr) const;
    // Appends one length-sized field (a length or an array count) in the configured byte order.
    void WriteField(std::string& Dest, uint64_t Value) const;
    // What the length field would hold for Value when packed with the present options (bytes, or
    // UTF-16 units when lengths count characters), and the most the field can hold.
    struct TQXTextBudget {
        uint64_t Length = 0;
        uint64_t Limit = 0;
        bool InChars = false;
        bool Fits() const { return Length <= Limit; }
    };
    TQXTextBudget TextBudget(std::string_view Value) const;
    // TextBudget(Value).Fits(), without encoding where no encoding could make Value too long.
    bool TextFits(std::string_view Value) const;

    // --- Filtering ---
    // Recomputes every filter mark; OnlyNeigbor applies only neighbour filters. A regular-expression
    // error ends it (later items stay cleared).
    void Filter(bool OnlyNeigbor) { FilterStore(*FStore, OnlyNeigbor); }
    // Filter on a store built aside; EQuorixCancelled leaves the marks as they were.
    void FilterStore(TQXStore& Store, bool OnlyNeigbor);

    // --- Unicode data and presets (defined with their subsystems) ---
    // Loads the cached Unicode data into the character table (seeding the caches from the shipped
    // data when there are none) and fits the table; throws EXmlError or std::system_error.
    void LoadData();
    // Downloads the chosen Unicode data and rewrites its caches; false when a request got no 2xx
    // answer; EXmlError or std::system_error while writing a cache; EQuorixCancelled between two
    // requests (table and caches unchanged).
    bool LoadDataFromWeb(bool Blocks, bool C0Block, bool Chars, bool Category, bool Alphabets);
    // Presets in the configuration file (engine/uPresets.h says each one's behaviour). The loaders
    // return false when there is no such preset; all throw EXmlError for a malformed file and
    // std::system_error when it cannot be read or written (a file being saved then keeps its content).
    bool LoadPresetFromXml(const std::string& Name, bool NameIsPath, const std::string& XmlPath);
    void SavePresetToXml(const std::string& Name, bool NameIsPath, const std::string& XmlPath);
    void SaveOptionsToXml(const std::string& XmlPath);
    // The clipboard form of the current preset; never fails.
    std::string GetPresetAsXml() const;
    // Loads a preset (and filter list) from clipboard text; false when it holds none; ERegExError when
    // a pasted pattern does not compile.
    bool LoadPresetFromText(const std::string& Xml);

    // --- CSV exchange ---
    // Writes the texts to a CSV file and everything else to its ".bin" side file (or inline), each
    // through a temporary file renamed over the target; EQuorixError when the target is the imported
    // CSV, its side file, a scanned source or a side file of another CSV, or a text does not encode in
    // the CSV's code page; std::system_error for I/O; EQuorixCancelled leaves no file behind.
    void SaveToCsv(const std::string& FileName);
    // Rebuilds the store from a CSV file and its side file, as if the files had been scanned with
    // the texts of the CSV. Append keeps the present store and adds the CSV's files to it.
    // Throws EQuorixError on a CSV it refuses (naming the file and what is wrong: encoding, delimiter,
    // missing side file, cut rows), std::system_error for I/O; the store then holds what was read.
    // EQuorixCancelled leaves the store unchanged.
    void LoadFromCsv(const std::string& FileName, bool Append);
    // LoadFromCsv's work on a store from NewStore(Append); the present store is not touched.
    // Began (when given) tells, also after a failure, whether the import got past reading the CSV
    // (LoadFromCsv then puts the store in place, before that it keeps the present one).
    void LoadFromCsvInto(TQXStore& Store, const std::string& FileName, bool Append, bool* Began = nullptr);

    // Events, each called only when assigned.
    // OnOptionsChange follows the engine's own reaction to an option change; a preset load keeps it
    // quiet (it stands for edits by the user). Further listeners connect to Options().Changed.
    TQXOptionChangeEvent OnOptionsChange;
    TQXProgressEvent OnProgress;
    TQXProgressTextEvent OnProgressText;
    TQXProgressEvent OnStartProgress;
    TQXProgressEvent OnStopProgress;
    TQXProgressEvent OnStopProgressWUD;

    // The progress of every long operation; the events above are one listener of it.
    TQXProgress& Progress() { return FProgress; }
    // Set from any thread (or a signal handler) to cancel the running operation.
    TQXCancelFlag& CancelFlag() { return FProgress.CancelFlag(); }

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
    // WorkMarks: the item mark of each filter of the work list.
    void ApplyFilters(TQXStore& Store, uint32_t ItemIndex, const TQXData& Record, bool OnlyNeigbor,
                      const std::vector<uint16_t>& WorkMarks);
    void MarkNeighbours(TQXStore& Store, const TQXFilterData& Filter, uint16_t FilterMark, uint32_t ItemIndex,
                        const TQXData& Record);
    static int64_t TextCount(const TQXStore& Store, bool OnlyValid);
    friend class TQXScanner;
    friend class TQXCsvExport;
    // The option values of packing, refreshed when the option model changed.
    const TQXScanOptions& ScanOptions();
    TQXScanner& Scanner();
    void ScanPathWork(TQXStore& Store, const std::string& Path);
    // Threads for Jobs independent pieces of work (files): the worker setting, at most Jobs.
    int WorkersFor(size_t Jobs) const;
    int ScanWorkersFor(size_t Files) const;
    int FScanWorkers = 0;
    // Began (when given) tells whether the import got past reading the CSV, also when it failed.
    void LoadFromCsvWork(TQXStore& Store, const std::string& FileName, bool Append, bool* Began = nullptr);
    void SaveToBinCheck(const std::filesystem::path& Output) const;
    void SaveToBinCheckRecords(const std::filesystem::path& Output, int From, int To) const;
    void SaveToBinWrite(const std::filesystem::path& Output);
    // The events as one listener of the progress.
    struct TEventAdapter : IQXProgressListener {
        explicit TEventAdapter(TQXList& AList) : List(AList) {}
        void Start(int64_t Total) override;
        void Step(int64_t Step) override;
        void Text(const std::string& Text) override;
        void Stop(bool WUD, int64_t Count) override;
        TQXList& List;
    };

    std::unique_ptr<TQXStore> FStore;
    std::shared_ptr<const TQXEncoding> FEncoding;
    int FMinCharSize = 1;
    TQXCharList FCharList;
    TQXFilterList FFilterList;
    bool FFilterOn = false;
    std::string FPresetName;
    int FMaxPathCount = 10;
    TQXOptionData FOptions;
    std::string FTmpFileName;
    std::string FCfgFileName;
    TScanGetTextPredicate FScanGetText = &TQXList::ScanGetTextBytes;
    TScanCheckTextPredicate FScanCheckText = &TQXList::ScanCheckText;
    mutable std::atomic<int64_t> FPaddingRewritten{0}; // counted by the pack's writers
    TQXScanOptions FScanOptions;
    uint64_t FScanOptionsVersion = ~uint64_t(0);
    TQXProgress FProgress;
    TEventAdapter FEventAdapter{*this};
    std::unique_ptr<TQXScanner> FScanner; // the one behind the public scan helpers
};
