#include "engine/uQuorix.h"

#include <filesystem>
#include <system_error>

#include "base/uPaths.h"
#include "charset/uUcdCache.h"
#include "engine/uBinFileHeader.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

const char* ScanErrorText(TQXScanError Error) {
    switch (Error) {
    case qxeNone: return "";
    case qxeRead: return QXStrings::SErrRead;
    case qxeEmpty: return QXStrings::SErrEmpty;
    case qxeMaxSize: return QXStrings::SErrMaxSize;
    case qxeIncorectName: return QXStrings::SErrIncorrectName;
    }
    return "";
}

void TQXTextList::Release() {
    for (size_t i = 0; i < FCount; ++i) (*this)[i].~TQXText();
    FCount = 0;
    FBlocks.clear();
    FArena.Clear();
}

void TQXTextList::Clear() {
    Release();
    Add().BinFileIndex = -1;
}

void TQXTextList::CheckIndex(size_t Index) const {
    if (Index >= FCount)
        throw std::out_of_range("text item " + std::to_string(Index) + " of " + std::to_string(FCount));
}

TQXData::TQXData(std::string AFileName, uint32_t StartIndex, uint32_t StopIndex, TQXScanError AError)
    : FileName(std::move(AFileName)), Error(AError) {
    if (StopIndex == 0) StopIndex = StartIndex;
    FStartIndex = std::min(StartIndex, StopIndex);
    FStopIndex = std::max(StartIndex, StopIndex);
}

TQXList::TQXList(std::string CfgFileName) {
    // The first listener: everyone else sees the encoding already switched.
    FOptions.Changed.Connect([this](uint8_t Option, bool IsSave) { OptionsChange(Option, IsSave); });
    SetEncoding(TQXEncoding::ForCodePage(uint32_t(FOptions.Int(qxoEncoding))));
    FCfgFileName = CfgFileName.empty() ? DefaultCfgFileName() : std::move(CfgFileName);
    FFilterList.FCfgFileName = FCfgFileName;
    FTmpFileName = CreateProcessTmpFile();
    Clear();
}

TQXList::~TQXList() {
    std::error_code Error;
    fs::remove(FTmpFileName, Error);
}

void TQXList::Clear() {
    auto Replacing = ReplacingStore();
    FRecords.clear();
    FTextList.Clear();
    FPadding.clear();
    FTextBuf.clear();
    FBinFiles.assign({{FTmpFileName, 0}, {std::string(), 0}});
    FImportedCsv.clear();
}

TQXText& TQXList::GetTextData(int FileIndex, int Index) {
    const TQXData& Record = FRecords.at(size_t(FileIndex));
    return FTextList.At(size_t(int64_t(Record.FStartIndex) + Index));
}

std::string TQXList::GetShortFileName(int Index) const {
    const std::string& Name = FRecords.at(size_t(Index)).FileName;
    size_t Skip = FScanDir.size() + 1;
    if (Name.size() > Skip && Name.compare(0, FScanDir.size(), FScanDir) == 0 && Name[FScanDir.size()] == '/')
        return Name.substr(Skip);
    // A record from another folder (an earlier scan appended to): relative, with "..", which packing refuses.
    return fs::path(Name).lexically_relative(FScanDir).string();
}

bool TQXList::GetIsFiltred(int FileIndex, int Index) const {
    if (!FFilterOn) return false;
    const TQXData& Record = FRecords.at(size_t(FileIndex));
    if (Record.TextCount() == 0) return false;
    return FTextList.At(size_t(int64_t(Record.FStartIndex) + Index)).IsFiltered();
}

bool TQXList::IsEmty() const {
    for (const TQXData& Record : FRecords)
        if (Record.Error == qxeNone) return false;
    return true;
}

int64_t TQXList::GetTextCount(bool OnlyValid) const {
    int64_t Count = 0;
    for (const TQXData& Record : FRecords)
        if (!OnlyValid || Record.Error == qxeNone) Count += Record.TextCount();
    return Count;
}

const std::string& TQXList::GetSourceFileName(int FileIndex, int64_t TextIndex) const {
    const TQXData& Record = FRecords.at(size_t(FileIndex));
    if (TextIndex < 0 || TextIndex < Record.FStartIndex || TextIndex > Record.FStopIndex)
        throw EQuorixError(QXStrings::STextItemNotInRange);
    int BinFileIndex = FTextList.At(size_t(TextIndex)).BinFileIndex;
    if (BinFileIndex >= 0 && size_t(BinFileIndex) < FBinFiles.size()) return FBinFiles[size_t(BinFileIndex)].Name;
    return Record.FileName;
}

int TQXList::FindBinFile(const std::string& FullName) const {
    // Names differing in case are different files here.
    for (size_t i = 0; i < FBinFiles.size(); ++i)
        if (FBinFiles[i].Name == FullName) return int(i);
    return -1;
}

int TQXList::AddBinFile(const std::string& FileName) {
    fs::path Name(FileName);
    std::error_code Error;
    if (fs::exists(Name, Error) || FScanDir.empty())
        Name = fs::absolute(Name, Error);
    else
        Name = fs::path(FScanDir).parent_path() / Name;
    std::string Full = Name.lexically_normal().string();
    if (int Slot = FindBinFile(Full); Slot >= 0) return Slot;
    int64_t Value = ReadBinFileHeader(Full);
    FBinFiles.push_back({Full, Value});
    return int(FBinFiles.size() - 1);
}

int64_t TQXList::ReadBinFileHeader(const std::string& FileName) {
    TQXInputFile File(FileName);
    TQXBinFileHeader Header;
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
    FPrefixCheck = FMinCharSize == 2 || FEncoding->MaxCharSize() == 1; // UTF-16 or a single-byte page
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
    if (!IsSave) {
        switch (Option) {
        case qxoEncoding: SetCodePage(uint32_t(FOptions.Int(qxoEncoding))); break;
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
    return LoadUcdDataFromWeb(FCharList, FCfgFileName, TQXUcdDownload{Blocks, C0Block, Chars, Category, Alphabets});
}
