/*
 * Empties and rebuilds the text list, builds per-file records, deep-copies a store and commits its
 * staged temporary file. Texts.Clear always leaves placeholder item 0, so both store Clear and
 * CopyFrom start from a list that holds only that item. Padding is keyed by item address, so
 * CopyFrom rekeys it to the new items. CommitTmpFile belongs to the moment a store becomes the
 * present one; the destructor removes a staging file that was never committed.
 */
#include "engine/uStore.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "strings/uStrings.h"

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
    // Items were placement-constructed in raw blocks, so each destructor runs by hand before clear
    // deallocates the blocks.
    for (size_t i = 0; i < FCount; ++i) (*this)[i].~TQXText();
    FCount = 0;
    FBlocks.clear();
    FArena.Clear();
}

void TQXTextList::Clear() {
    Release();
    // The placeholder points at the record's data file (-1), not at a side-file slot.
    Add().BinFileIndex = -1;
}

void TQXTextList::CheckIndex(size_t Index) const {
    if (Index >= FCount)
        throw std::out_of_range("text item " + std::to_string(Index) + " of " + std::to_string(FCount));
}

TQXData::TQXData(std::string AFileName, uint32_t StartIndex, uint32_t StopIndex, TQXScanError AError)
    : FileName(std::move(AFileName)), Error(AError) {
    // Examples: (5, 0) gives the range 5..5 with no texts; (9, 3) gives 3..9.
    if (StopIndex == 0) StopIndex = StartIndex;
    FStartIndex = std::min(StartIndex, StopIndex);
    FStopIndex = std::max(StartIndex, StopIndex);
}

void TQXStore::Clear(const std::string& TmpFileName) {
    Records.clear();
    Texts.Clear();
    Padding.clear();
    FilterMarks.clear();
    BinFiles.assign({{TmpFileName, 0}, {std::string(), 0}});
    ImportedCsv.clear();
}

void TQXStore::CopyFrom(const TQXStore& Other) {
    Records = Other.Records;
    Texts.Clear();
    Texts[0] = Other.Texts[0];
    Padding.clear();
    for (size_t i = 1; i < Other.Texts.Count(); ++i) {
        const TQXText& From = Other.Texts[i];
        TQXText& To = Texts.Add();
        To = From;
        // The text is stored again in this list's arena, so its bytes live as long as this list
        // does.
        To.Value = Texts.StoreText(From.Value.View());
        // Padding kept for the source item is filed under the new item's address.
        if (auto Kept = Other.Padding.find(&From); Kept != Other.Padding.end()) Padding.emplace(&To, Kept->second);
    }
    BinFiles = Other.BinFiles;
    FilterMarks = Other.FilterMarks;
    ScanDir = Other.ScanDir;
    ImportedCsv = Other.ImportedCsv;
}

void TQXStore::CommitTmpFile() {
    if (StagedTmpFile.empty()) return;
    // If the rename fails, the staging file is removed and forgotten, so the destructor does not
    // try to remove it again.
    if (std::rename(StagedTmpFile.c_str(), BinFiles.at(0).Name.c_str()) != 0) {
        std::remove(StagedTmpFile.c_str());
        StagedTmpFile.clear();
        throw std::system_error(errno, std::generic_category(), BinFiles.at(0).Name);
    }
    StagedTmpFile.clear();
}

TQXStore::~TQXStore() {
    if (!StagedTmpFile.empty()) std::remove(StagedTmpFile.c_str());
}
