/*
 * Implements the engine object. Operations that replace the store build a new one aside with
 * NewStore and install it with SwapStore, each inside a ReplacingStore scope, so StoreReplaced
 * fires when the outermost scope closes. The public scan helpers share one scanner, created lazily
 * over the present store and dropped whenever that store is cleared or swapped. The remaining
 * methods look up records, items and side files. Option changes switch the encoding and the reader
 * and checker member pointers.
 */
#include "engine/uQuorix.h"

#include <filesystem>
#include <system_error>

#include "base/uPaths.h"
#include "charset/uUcdCache.h"
#include "engine/uBinFileHeader.h"
#include "engine/uScanner.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

TQXList::TQXList(std::string CfgFileName) {
    // The first listener: everyone else sees the encoding already switched.
    FOptions.Changed.Connect([this](uint8_t Option, bool IsSave) { OptionsChange(Option, IsSave); });
    // The listener is already connected, so if SetEncoding writes the code page back into the
    // options, that write goes through OptionsChange.
    SetEncoding(TQXEncoding::ForCodePage(uint32_t(FOptions.Int(qxoEncoding))));
    FCfgFileName = CfgFileName.empty() ? DefaultCfgFileName() : std::move(CfgFileName);
    FFilterList.FCfgFileName = FCfgFileName;
    // This path is handed to every cleared store and is deleted again by the destructor.
    FTmpFileName = CreateProcessTmpFile();
    FStore = std::make_unique<TQXStore>();
    FProgress.AddListener(&FEventAdapter);
    Clear();
}

// The scanner goes first because it was built holding a reference to *FStore; the error_code
// overload of remove keeps a failed delete from throwing.
TQXList::~TQXList() {
    FScanner.reset();
    FStore.reset();
    std::error_code Error;
    fs::remove(FTmpFileName, Error);
}

void TQXList::Clear() {
    // The scope emits StoreReplaced on return, after the store is cleared and the helper scanner
    // dropped.
    auto Replacing = ReplacingStore();
    FStore->Clear(FTmpFileName);
    FScanner.reset();
}

std::unique_ptr<TQXStore> TQXList::NewStore(bool Append) const {
    auto Store = std::make_unique<TQXStore>();
    if (Append) {
        Store->CopyFrom(*FStore);
    } else {
        Store->Clear(FTmpFileName);
        Store->ScanDir = FStore->ScanDir; // as Clear keeps it
    }
    return Store;
}

std::unique_ptr<TQXStore> TQXList::SwapStore(std::unique_ptr<TQXStore> Store) {
    // A null store changes nothing, notifies nobody and is handed back as given.
    if (!Store) return Store;
    auto Replacing = ReplacingStore();
    // The incoming store's temporary file is committed before it becomes the present store; after
    // the swap Store holds the previous one, which is returned.
    Store->CommitTmpFile();
    std::swap(FStore, Store);
    FScanner.reset(); // its store was the old one
    return Store;
}

void TQXList::TEventAdapter::Start(int64_t Total) {
    if (List.OnStartProgress) List.OnStartProgress(Total);
}
void TQXList::TEventAdapter::Step(int64_t Step) {
    if (List.OnProgress) List.OnProgress(Step);
}
void TQXList::TEventAdapter::Text(const std::string& Text) {
    if (List.OnProgressText) List.OnProgressText(Text);
}
void TQXList::TEventAdapter::Stop(bool WUD, int64_t Count) {
    const TQXProgressEvent& Event = WUD ? List.OnStopProgressWUD : List.OnStopProgress;
    if (Event) Event(Count);
}

TQXScanner& TQXList::Scanner() {
    // Built over whichever store is present at the first call after a reset.
    if (!FScanner) FScanner = std::make_unique<TQXScanner>(*this, *FStore);
    return *FScanner;
}

// The const_cast lets this const accessor create the scanner on demand.
const TQXCodePoints& TQXList::TextBuf() const { return const_cast<TQXList*>(this)->Scanner().TextBuf(); }

int64_t TQXList::ScanNextText(TQXMemoryStream* Stream, std::string_view& ScanText, int32_t& LeadNull,
                              int32_t& TrailNull, int32_t& MultiCount) {
    return Scanner().ScanNextText(Stream, ScanText, LeadNull, TrailNull, MultiCount);
}
bool TQXList::ScanGetTextBytes(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align) {
    return Scanner().ScanGetTextBytes(Stream, L, Text, Align);
}
bool TQXList::ScanGetTextChars(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align) {
    return Scanner().ScanGetTextChars(Stream, L, Text, Align);
}
bool TQXList::ScanCheckText(std::string_view Text, bool& Skip) { return Scanner().ScanCheckText(Text, Skip); }
bool TQXList::ScanCheckTestText(std::string_view Text, bool& Skip) { return Scanner().ScanCheckTestText(Text, Skip); }
std::string_view TQXList::CandidateText() { return Scanner().CandidateText(); }

void TQXList::ScanFile(const std::string& FileName, bool Append) {
    std::unique_ptr<TQXStore> Store = NewStore(Append);
    try {
        // A separate scanner fills the store built aside, so the helper scanner and the present
        // store stay untouched while it runs.
        TQXScanner(*this, *Store).ScanFile(FileName);
    } catch (const EQuorixCancelled&) {
        throw;
    } catch (...) {
        SwapStore(std::move(Store)); // as before: a failed read still cleared the store
        throw;
    }
    SwapStore(std::move(Store));
}

const TQXScanOptions& TQXList::ScanOptions() {
    // The version starts at the largest value, so the first call loads; later calls copy again
    // only after the model's version moves, for example from 2 to 3 after an edit.
    if (FScanOptionsVersion != FOptions.Version()) {
        FScanOptions.Load(FOptions);
        FScanOptionsVersion = FOptions.Version();
    }
    return FScanOptions;
}

TQXText& TQXList::GetTextData(int FileIndex, int Index) {
    const TQXData& Record = FStore->Records.at(size_t(FileIndex));
    // A file's items are contiguous from FStartIndex: with FStartIndex 40 and Index 2 this is
    // store item 42, summed in 64 bits.
    return FStore->Texts.At(size_t(int64_t(Record.FStartIndex) + Index));
}

std::string TQXList::GetShortFileName(int Index) const {
    const std::string& Name = FStore->Records.at(size_t(Index)).FileName;
    const std::string& ScanDir = FStore->ScanDir;
    // Skip is ScanDir plus the slash: ScanDir "/data/in" and Name "/data/in/a/b.bin" give Skip 9
    // and "a/b.bin"; "/data/input.bin" fails the slash test and becomes "../input.bin".
    size_t Skip = ScanDir.size() + 1;
    if (Name.size() > Skip && Name.compare(0, ScanDir.size(), ScanDir) == 0 && Name[ScanDir.size()] == '/')
        return Name.substr(Skip);
    // A record from another folder (an earlier scan appended to): relative, with "..", which packing refuses.
    return fs::path(Name).lexically_relative(ScanDir).string();
}

bool TQXList::GetIsFiltred(int FileIndex, int Index) const {
    if (!FFilterOn) return false;
    const TQXData& Record = FStore->Records.at(size_t(FileIndex));
    // A record without items has no range to index, so it reports false.
    if (Record.TextCount() == 0) return false;
    return FStore->Texts.At(size_t(int64_t(Record.FStartIndex) + Index)).IsFiltered();
}

bool TQXList::IsEmty() const {
    for (const TQXData& Record : FStore->Records)
        if (Record.Error == qxeNone) return false;
    return true;
}

int64_t TQXList::TextCount(const TQXStore& Store, bool OnlyValid) {
    int64_t Count = 0;
    for (const TQXData& Record : Store.Records)
        if (!OnlyValid || Record.Error == qxeNone) Count += Record.TextCount();
    return Count;
}

const std::string& TQXList::GetSourceFileName(int FileIndex, int64_t TextIndex) const {
    const TQXData& Record = FStore->Records.at(size_t(FileIndex));
    // TextIndex is an absolute store index and must lie in the record's inclusive
    // FStartIndex..FStopIndex range.
    if (TextIndex < 0 || TextIndex < Record.FStartIndex || TextIndex > Record.FStopIndex)
        throw EQuorixError(QXStrings::STextItemNotInRange);
    int BinFileIndex = FStore->Texts.At(size_t(TextIndex)).BinFileIndex;
    const std::vector<TQXBinFile>& BinFiles = FStore->BinFiles;
    // An item without a valid slot, such as -1, is read from the scanned file itself.
    if (BinFileIndex >= 0 && size_t(BinFileIndex) < BinFiles.size()) return BinFiles[size_t(BinFileIndex)].Name;
    return Record.FileName;
}

int TQXList::FindBinFile(const TQXStore& Store, const std::string& FullName) {
    // Names differing in case are different files here.
    for (size_t i = 0; i < Store.BinFiles.size(); ++i)
        if (Store.BinFiles[i].Name == FullName) return int(i);
    return -1;
}

int TQXList::AddBinFile(TQXStore& Store, const std::string& FileName) {
    fs::path Name(FileName);
    std::error_code Error;
    // An existing path, or any path when no folder was scanned, is made absolute from the working
    // directory; otherwise it is taken from the scanned folder's parent: ScanDir "/data/in" and
    // "pack.bin" give "/data/pack.bin".
    if (fs::exists(Name, Error) || Store.ScanDir.empty())
        Name = fs::absolute(Name, Error);
    else
        Name = fs::path(Store.ScanDir).parent_path() / Name;
    std::string Full = Name.lexically_normal().string();
    // A registered name returns its slot without reading the header again, so its options are not
    // reapplied.
    if (int Slot = FindBinFile(Store, Full); Slot >= 0) return Slot;
    int64_t Value = ReadBinFileHeader(Full);
    Store.BinFiles.push_back({Full, Value});
    return int(Store.BinFiles.size() - 1);
}

int64_t TQXList::ReadBinFileHeader(const std::string& FileName) {
    TQXInputFile File(FileName);
    TQXBinFileHeader Header;
    // A file whose header does not read leaves the options untouched and yields 0.
    if (!Header.Read(File)) return 0;
    Header.ApplyTo(FOptions);
    return Header.FirstBlock;
}

void TQXList::SetFilterOn(bool Value) {
    if (Value == FFilterOn) return;
    if (Value) Filter(false); // an error leaves the switch off
    FFilterOn = Value;
}

void TQXList::SetEncoding(std::shared_ptr<const TQXEncoding> Encoding) {
    if (!Encoding) return;
    FEncoding = std::move(Encoding);
    FMinCharSize = FEncoding->MinCharSize();
    // Written only when it differs; if the write comes back through OptionsChange, SetCodePage
    // finds this code page already in use and returns, so the two do not recurse.
    if (FOptions.Int(qxoEncoding) != int64_t(FEncoding->CodePage()))
        FOptions.StoreValue(qxoEncoding, int64_t(FEncoding->CodePage()));
}

void TQXList::SetCodePage(uint32_t CodePage) {
    if (FEncoding && FEncoding->CodePage() == CodePage) return;
    try {
        SetEncoding(TQXEncoding::ForCodePage(CodePage));
    } catch (const std::exception&) {
        // An unknown code page: keep decoding with the previous encoding.
    }
}

void TQXList::OptionsChange(uint8_t Option, bool IsSave) {
    // Saves skip the engine's reaction but still reach OnOptionsChange.
    if (!IsSave) {
        switch (Option) {
        case qxoEncoding: SetCodePage(uint32_t(FOptions.Int(qxoEncoding))); break;
        // Either length option picks the reader by qxoStrLenInChars: characters when set, bytes
        // otherwise.
        case qxoStrLenSize:
        case qxoStrLenInChars:
            FScanGetText = FOptions.Bool(qxoStrLenInChars) ? &TQXList::ScanGetTextChars : &TQXList::ScanGetTextBytes;
            break;
        case qxoTestScan:
            FScanCheckText = FOptions.Bool(qxoTestScan) ? &TQXList::ScanCheckTestText : &TQXList::ScanCheckText;
            break;
        default: break;
        }
    }
    if (OnOptionsChange) OnOptionsChange(Option, IsSave);
}

void TQXList::LoadData() { LoadUcdData(FCharList, FCfgFileName, UcdDataDir()); }

bool TQXList::LoadDataFromWeb(bool Blocks, bool C0Block, bool Chars, bool Category, bool Alphabets) {
    TQXProgressScope Stop(FProgress, true, [this] { return int64_t(Count()); });
    return LoadUcdDataFromWeb(FCharList, FCfgFileName, TQXUcdDownload{Blocks, C0Block, Chars, Category, Alphabets},
                              &FProgress);
}
