// Import of a (translated) CSV file: rebuilds the store from its rows, raw-data cells, the side
// file and the store's temporary file, without reading the data files.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <map>
#include <memory>
#include <set>

#include "base/uHex.h"
#include "base/uPaths.h"
#include "csv/uCsv.h"
#include "csv/uCsvDiagnosis.h"
#include "csv/uCsvLayout.h"
#include "csv/uCsvLayoutScan.h"
#include "csv/uCsvRows.h"
#include "csv/uCsvRawCell.h"
#include "csv/uEscSeq.h"
#include "csv/uRepeatedTexts.h"
#include "csv/uTextSlots.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

namespace {

// A file name from a CSV is only accepted as a relative path that stays inside the output folder.
bool ValidRelativeName(const std::string& Name) {
    if (Name.empty() || Name[0] == '/' || Name[0] == '\\') return false;
    size_t Start = 0;
    while (Start <= Name.size()) {
        size_t End = Name.find_first_of("/\\", Start);
        std::string_view Part(Name.data() + Start, (End == std::string::npos ? Name.size() : End) - Start);
        if (Part.empty() || Part == "." || Part == "..") return false;
        for (char C : Part)
            if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F || std::string_view("<>:\"|?*").find(C) != std::string_view::npos)
                return false;
        if (End == std::string::npos) break;
        Start = End + 1;
    }
    return true;
}

// A side file comes with a CSV from outside: a link beside it could copy any readable file of
// the system into the packed files, and a FIFO would block. Only a regular file itself is used.
void CheckSideFile(const std::string& Name) {
    int Handle = ::open(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Handle < 0) {
        if (errno == ELOOP) throw EQuorixError(QXStrings::Format(QXStrings::SSideFileLink, {Name}));
        if (errno == ENOENT) throw EQuorixError(QXStrings::Format(QXStrings::SSideFileMissing, {Name}));
        throw std::system_error(errno, std::generic_category(), Name);
    }
    struct stat Info;
    const bool Regular = ::fstat(Handle, &Info) == 0 && S_ISREG(Info.st_mode);
    ::close(Handle);
    if (!Regular) throw EQuorixError(QXStrings::Format(QXStrings::SSideFileNotRegular, {Name}));
}

// A side file read through a window that moves along it: its blocks follow one another, so one
// read serves many of them, and the file is never in memory as a whole.
class TQXSideFileWindow {
public:
    explicit TQXSideFileWindow(const std::string& Name) : FFile(Name), FSize(FFile.Size()) {}
    int64_t Size() const { return FSize; }
    const std::string& FileName() const { return FFile.FileName(); }
    // The Length bytes at Offset (inside the file), valid until the next call.
    const uint8_t* View(int64_t Offset, int64_t Length) {
        if (Offset < FStart || Offset + Length > FStart + int64_t(FBuffer.size())) {
            const int64_t Want = std::min(std::max<int64_t>(Length, int64_t(1) << 20), FSize - Offset);
            FBuffer.resize(size_t(Want));
            FFile.ReadAt(Offset, FBuffer.data(), FBuffer.size());
            FStart = Offset;
        }
        return FBuffer.data() + (Offset - FStart);
    }

private:
    TQXInputFile FFile;
    int64_t FSize;
    int64_t FStart = 0;
    std::vector<uint8_t> FBuffer;
};

} // namespace

// The import's working state; one instance per call.
class TQXCsvImport {
public:
    TQXCsvImport(TQXList& List, TQXStore& Store, const std::string& FileName, bool Append)
        : L(List), S(Store), FFileName(FileName), FAppend(Append),
          FTable(char32_t(List.Options().Int(qxoCsvDelim)), char32_t(List.Options().Int(qxoCsvQuote))) {}
    void Run();
    // Whether the import got past reading the CSV itself: from there on a failed import has
    // emptied the store; before, the store is left as it was.
    bool Began() const { return FBegan; }

private:
    std::string_view Cell(int Row, int Col) const {
        if (Col < 0) return {};
        const TCsvRows::TRow& R = FTable.GetRow(Row);
        return size_t(Col) < R.size() ? R[size_t(Col)] : std::string_view();
    }
    int Unit() const { return int(L.Options().Int(qxoStrLenSize)); }
    uint64_t ReadUnit(const uint8_t* Bytes) const {
        const int S = Unit();
        const bool BigEndian = L.Options().Bool(qxoBigEndian);
        uint64_t V = 0;
        for (int i = 0; i < S; ++i) V |= uint64_t(Bytes[i]) << (BigEndian ? 8 * (S - 1 - i) : 8 * i);
        return V;
    }
    static int64_t ZerosAtEnd(const uint8_t* B, int64_t Size) {
        int64_t n = 0;
        while (n < Size && B[Size - 1 - n] == 0) ++n;
        return n;
    }
    // Gives the empty fields at the end of a raw block (and an array count before them) back to
    // Item, and those at its start to Previous, cutting them from [Begin, End).
    void SplitBlock(const uint8_t* B, int64_t& Begin, int64_t& End, TQXText& Item, bool Detect, TQXText* Previous) const {
        const int S = Unit();
        if (Detect && Item.MultiCount == 0) {
            int64_t Units = ZerosAtEnd(B, End) / S;
            Item.LeadNull += int32_t(Units);
            End -= Units * S;
            if (End >= S) {
                uint64_t Count = ReadUnit(B + End - S);
                if (Count >= 2 && Count <= 101) {
                    Item.MultiCount = uint16_t(Count);
                    End -= S;
                }
            }
        }
        if (Previous) {
            int64_t Units = ZerosAtStart(B, End) / S;
            Previous->TrailNull += int32_t(Units);
            Begin = Units * S;
        }
    }
    static int64_t ZerosAtStart(const uint8_t* B, int64_t Size) {
        int64_t n = 0;
        while (n < Size && B[n] == 0) ++n;
        return n;
    }
    TQXText NewItem(int16_t BinFileIndex) const {
        TQXText T;
        T.Offset = -1;
        T.BinFileIndex = BinFileIndex;
        return T;
    }
    // The text as an item keeps it; repeated texts share their bytes.
    TQXString KeepText(std::string_view Text) {
        if (Text.empty()) return TQXString();
        if (std::string_view Kept = FRepeats.Find(Text); !Kept.empty()) return TQXString::Borrow(Kept);
        TQXString Kept = S.Texts.StoreText(Text);
        FRepeats.Remember(Kept.View());
        return Kept;
    }
    int RegisterSideFile(const std::string& Name);
    int RegisterSideFilePath(const std::string& FullName);
    void Apply(const TQXCsvRawCell& Raw, TQXText& Item, int Row);
    void StoreInline(TQXText& Item, std::vector<uint8_t> B, bool Detect, bool TakeLeading);
    void ReadRow(int Row, bool Array, int C, int R, int Declared, TQXTextSlots& Slots);
    using TPaddings = std::map<size_t, TQXList::TQXPadding>; // by slot
    void ReadPadding(const TQXCsvRawCell& Raw, int Row, size_t FirstSlot, size_t RowCells, TPaddings& Paddings) const;
    void OffsetPass(const TQXData& Record);
    void CheckComplete(const TQXCsvRawCell& FirstRaw, const std::string& FileName, uint64_t Cells);
    void SideFilePass(const TQXData& Record);
    // The passes of Run, in order.
    std::string LoadTable();
    void OpenSideFile(const std::string& Dir);
    void DetectLayout();
    void CheckRowsTogether(const TQXCsvLayout& Layout);
    void ReadRecords();
    TQXData ReadRecord();
    bool ReadRowGroup(TQXData& Record, TQXText& Current, bool& HasItems, uint64_t& FileCells);
    void ReadTail(TQXData& Record, TQXText& Current, bool HasItems, int GroupRow);
    void CheckNothingLeftOver();
    void Step() {
        L.Progress().Step(1);
        if ((++FSteps & 4095) == 0) CheckCancel();
    }
    void CheckCancel() { L.Progress().CheckCancel(QXStrings::SOpCsvImport); }

    TQXList& L;
    TQXStore& S;
    std::string FFileName;
    bool FAppend;
    TCsvRows FTable; // the CSV's text; a row's cells are parsed when the row is read
    TQXCsvLayoutScan FLayoutScan; // the layout, found while the CSV is first read
    TQXRepeatedTexts FRepeats;
    TQXTextSlots FSlots; // of the row group being read
    std::unique_ptr<TQXOutputFile> FTmp;
    std::map<int, std::unique_ptr<TQXSideFileWindow>> FSources; // side files by slot, as the blocks need them
    std::vector<int64_t> FRunning; // per slot: where the next sequential raw block starts
    int FSideSlot = 1;             // the slot of this CSV's own side file
    bool FExplicitOffsets = false; // an O field placed a block: blocks need not follow each other
    std::string FCsvFolder;
    int FirstTextCol = 1, LastTextCol = 0, TextCols = 0;
    // Completeness markers: present in CSV files of newer exports; the cells the files so far
    // declared, and the CSV's total.
    bool FMarked = false;
    uint64_t FMarkedCells = 0, FMarkedTotal = 0;
    std::string FLastFileName; // as the CSV names it
    // The row reader: the current row and its parsed raw cell, the sentinel row after the last.
    int FRow = 0, FSentinel = 0, FRawCol = 0, FTailCol = 0;
    TQXCsvRawCell FRaw;
    bool FEscSeq = false;
    int64_t FSteps = 0;
    bool FBegan = false;
};

int TQXCsvImport::RegisterSideFile(const std::string& Name) {
    // A CSV comes from outside: its side files are names inside its own folder, never any file
    // of the system (which would be copied into the packed files).
    if (!ValidRelativeName(Name)) throw EQuorixError(QXStrings::Format(QXStrings::SCsvBadSideFile, {Name}));
    return RegisterSideFilePath((fs::path(FCsvFolder) / Name).lexically_normal().string());
}

int TQXCsvImport::RegisterSideFilePath(const std::string& Full) {
    int Slot = TQXList::FindBinFile(S, Full);
    if (Slot < 0) {
        CheckSideFile(Full);
        Slot = L.AddBinFile(S, Full);
    }
    if (size_t(Slot) >= FRunning.size()) FRunning.resize(size_t(Slot) + 1, 0);
    if (FRunning[size_t(Slot)] == 0) FRunning[size_t(Slot)] = S.BinFiles.at(size_t(Slot)).Value;
    return Slot;
}

void TQXCsvImport::Apply(const TQXCsvRawCell& Raw, TQXText& Item, int Row) {
    if (Raw.Assigned[rkF]) Item.BinFileIndex = int16_t(RegisterSideFile(Raw.Value[rkF]));
    else if (Raw.Assigned[rkO] || Raw.Assigned[rkL]) Item.BinFileIndex = int16_t(FSideSlot);
    // A value read as 0 would place or size a block silently wrong: name the row instead.
    auto HexValue = [&](TQXCsvRawKind Kind, uint64_t Max) {
        uint64_t V;
        if (!TryHexToUInt(Raw.Value[Kind], V, Max))
            throw EQuorixError(QXStrings::Format(QXStrings::SCsvBadHexField,
                                                 {std::to_string(Row + 1), std::string(1, "OJCLFS"[Kind]) + ":" + Raw.Value[Kind]}));
        return V;
    };
    if (Raw.Assigned[rkO]) {
        Item.Offset = int64_t(HexValue(rkO, uint64_t(INT64_MAX) / 2));
        FExplicitOffsets = true;
    }
    if (Raw.Assigned[rkL]) {
        uint64_t V = HexValue(rkL, UINT64_MAX);
        if (V > uint64_t(INT32_MAX))
            throw EQuorixError(QXStrings::Format(QXStrings::SCsvBadLength, {std::to_string(Row + 1), Raw.Value[rkL]}));
        Item.Length = int32_t(V);
    }
}

void TQXCsvImport::StoreInline(TQXText& Item, std::vector<uint8_t> B, bool Detect, bool TakeLeading) {
    TQXTextList& Items = S.Texts;
    Item.BinFileIndex = 0;
    Item.Offset = FTmp->Position();
    int64_t Begin = 0, End = int64_t(B.size());
    SplitBlock(B.data(), Begin, End, Item, Detect, TakeLeading ? &Items[Items.Count() - 1] : nullptr);
    Item.Offset = FTmp->Position();
    Item.Length = int32_t(End - Begin);
    FTmp->Write(B.data() + Begin, size_t(End - Begin));
}

void TQXCsvImport::ReadRow(int Row, bool Array, int C, int R, int Declared, TQXTextSlots& Slots) {
    const TCsvRows::TRow& Cells = FTable.GetRow(Row);
    const int End = std::min(LastTextCol + 1, int(Cells.size())); // cells beyond a row's end are empty
    if (Array) { // row by row here; the group's end puts the cells into their column-major slots
        for (int t = 0; t < C && FirstTextCol + t < End; ++t) Slots[size_t((R - 1) * C + t)] = Cells[size_t(FirstTextCol + t)];
        return;
    }
    // Every cell up to the count the export recorded is a text, empty or not; without one (an
    // older CSV), trailing empty cells cannot be told from padding and end the row.
    int Count = std::max(1, std::min(Declared, TextCols));
    for (int Col = FirstTextCol; Col < End; ++Col)
        if (!Cells[size_t(Col)].empty()) Count = std::max(Count, Col - FirstTextCol + 1);
    Slots.Resize(size_t(Count));
    for (int t = 0; t < Count && FirstTextCol + t < End; ++t) Slots[size_t(t)] += Cells[size_t(FirstTextCol + t)];
}

// The P field gives the padding of some of the row's RowCells text cells, whose first is slot
// FirstSlot. A field that names no cell of the row would lose bytes unseen: it is refused.
void TQXCsvImport::ReadPadding(const TQXCsvRawCell& Raw, int Row, size_t FirstSlot, size_t RowCells,
                               TPaddings& Paddings) const {
    if (!Raw.Assigned[rkP]) return;
    std::vector<TQXCsvPadding> Entries;
    bool Valid = Raw.Paddings(Entries);
    for (const TQXCsvPadding& Entry : Entries) Valid = Valid && Entry.Cell < RowCells;
    if (!Valid) {
        std::string Field = Raw.Value[rkP].empty() ? "P" : "P:" + Raw.Value[rkP];
        throw EQuorixError(QXStrings::Format(QXStrings::SCsvBadPaddingField, {std::to_string(Row + 1), Field}));
    }
    for (TQXCsvPadding& Entry : Entries)
        Paddings.emplace(FirstSlot + Entry.Cell, TQXList::TQXPadding{Entry.Length, std::move(Entry.Bytes)});
}

// Each file's first row says which text cells it holds: rows lost from the file, or whole files
// lost before it, show as a difference.
void TQXCsvImport::CheckComplete(const TQXCsvRawCell& FirstRaw, const std::string& FileName, uint64_t Cells) {
    uint64_t Before, Count, Total;
    if (!FirstRaw.Completeness(Before, Count, Total))
        throw EQuorixError(QXStrings::Format(QXStrings::SCsvFirstRowMissing, {FFileName, FileName}));
    if (FMarkedCells == 0) FMarkedTotal = Total;
    if (Before != FMarkedCells || Total != FMarkedTotal)
        throw EQuorixError(QXStrings::Format(QXStrings::SCsvRowsMissingBefore, {FFileName, FileName}));
    // More cells than declared are texts typed into padding cells: read as before.
    if (Cells < Count)
        throw EQuorixError(QXStrings::Format(QXStrings::SCsvRowsMissingIn,
                                             {FFileName, FileName, std::to_string(Cells), std::to_string(Count)}));
    FMarkedCells = Before + Count;
}

// Blocks without an explicit offset follow one another in their source.
void TQXCsvImport::OffsetPass(const TQXData& Record) {
    TQXTextList& Items = S.Texts;
    std::vector<bool> Explicit(Record.FStopIndex - Record.FStartIndex + 1);
    for (uint32_t k = Record.FStartIndex; k <= Record.FStopIndex; ++k) {
        TQXText& T = Items[k];
        if (T.BinFileIndex == 0 || (T.Offset == -1 && T.Length == 0)) continue;
        size_t Slot = size_t(T.BinFileIndex);
        if (Slot >= FRunning.size()) FRunning.resize(Slot + 1, 0);
        Explicit[k - Record.FStartIndex] = T.Offset != -1;
        if (T.Offset == -1) T.Offset = FRunning[Slot];
        else FRunning[Slot] = T.Offset;
        if (T.Length > 0) {
            FRunning[Slot] += T.Length;
        } else if (Explicit[k - Record.FStartIndex]) {
            int64_t Next = k < Record.FStopIndex ? Items[k + 1].Offset : -1;
            T.Length = Next > T.Offset ? int32_t(std::min<int64_t>(Next - T.Offset, INT32_MAX)) : 0;
        }
    }
}

// Empty fields and array counts at the ends of a block become counts again.
void TQXCsvImport::SideFilePass(const TQXData& Record) {
    TQXTextList& Items = S.Texts;
    for (uint32_t k = Record.FStartIndex; k <= Record.FStopIndex; ++k) {
        TQXText& T = Items[k];
        if (T.BinFileIndex == 0 || T.Length <= 0) continue;
        auto& Source = FSources[T.BinFileIndex];
        if (!Source) {
            const std::string& Name = S.BinFiles.at(size_t(T.BinFileIndex)).Name;
            std::error_code Error;
            if (!fs::exists(fs::symlink_status(Name, Error)))
                throw EQuorixError(QXStrings::Format(QXStrings::SSideFileMissing, {Name}));
            Source = std::make_unique<TQXSideFileWindow>(Name);
        }
        if (T.Offset < 0 || T.Offset + T.Length > Source->Size())
            throw EQuorixError(QXStrings::Format(QXStrings::SSideFileShort,
                                                 {Source->FileName(), std::to_string(T.Offset),
                                                  std::to_string(T.Offset + T.Length), std::to_string(Source->Size())}));
        const uint8_t* B = Source->View(T.Offset, T.Length);
        int64_t Begin = 0, End = T.Length;
        SplitBlock(B, Begin, End, T, k != Record.FStopIndex, k > Record.FStartIndex ? &Items[k - 1] : nullptr);
        T.Offset += Begin;
        T.Length = int32_t(End - Begin);
    }
    for (uint32_t k = Record.FStartIndex + 1; k < Record.FStopIndex; ++k) {
        TQXText &Prev = Items[k - 1], &T = Items[k];
        if (Prev.TrailNull > 0 && T.Length == 0 && T.MultiCount == 0) {
            T.LeadNull += Prev.TrailNull;
            Prev.TrailNull = 0;
        }
    }
}

void TQXCsvImport::Run() {
    OpenSideFile(LoadTable());
    DetectLayout();
    L.Progress().Start(FTable.Count());
    ReadRecords();
    CheckNothingLeftOver();
    CheckCancel();
    FTmp->Close();
    if (L.FilterOn()) L.FilterStore(S, false);
}

// Reads the table; returns the CSV's name without extension, which names its side file and the
// folder its files are packed into.
std::string TQXCsvImport::LoadTable() {
    const std::string Absolute = fs::absolute(FFileName).lexically_normal().string();
    CheckCsvEncoding(Absolute, uint32_t(L.Options().Int(qxoCsvEncod)));
    FTable.LoadFromFile(Absolute, uint32_t(L.Options().Int(qxoCsvEncod)),
                        [this](const TCsvRows::TRow& Row) { FLayoutScan.Row(Row); });
    if (FTable.ColCount() < 4 && FTable.Count() > 0) {
        // Too narrow for an export: the first rows tell whether another delimiter was used.
        TCsvStrings Start(FTable.Delimiter(), FTable.QuoteChar(), false);
        for (int r = 0; r < std::min(FTable.Count(), 20); ++r) {
            const TCsvRows::TRow& Row = FTable.GetRow(r);
            Start.AddRow(std::vector<std::string>(Row.begin(), Row.end()));
        }
        CheckCsvDelimiter(Absolute, Start, FTable.Delimiter());
    }
    std::string Dir = Absolute;
    size_t Dot = Dir.find_last_of("./");
    if (Dot != std::string::npos && Dir[Dot] == '.') Dir.resize(Dot);
    FCsvFolder = fs::path(Absolute).parent_path().string();
    return Dir;
}

// Slot 0: the temporary file, rewritten by every import (continued when appending); slot 1 (or a
// new one when appending): the CSV's own side file.
void TQXCsvImport::OpenSideFile(const std::string& Dir) {
    FBegan = true;
    // Appended files join the folder of the files already there, so that one pack writes them all.
    if (!FAppend || S.Records.empty()) S.ScanDir = Dir;
    if (FAppend) {
        // Only bytes after those the present store reads are written.
        FTmp = std::make_unique<TQXOutputFile>(L.TmpFileName(), TQXOutputFile::Append);
    } else {
        S.Clear(L.TmpFileName());
        // The present store still reads the temporary file: the new one is staged beside it, made
        // anew and private like the first (a name next to it could have been planted).
        if (L.TmpFileName().empty()) throw std::system_error(ENOENT, std::generic_category(), L.TmpFileName());
        std::string Staged;
        ::close(CreateUniqueFile(L.TmpFileName() + ".", ".next", 0600, Staged));
        S.StagedTmpFile = Staged;
        FTmp = std::make_unique<TQXOutputFile>(S.StagedTmpFile, TQXOutputFile::Direct);
    }
    FRunning.assign(S.BinFiles.size(), 0);
    const std::string SideName = Dir + ".bin";
    std::error_code Error;
    // A dangling link counts as there: it is refused, not taken for a missing side file.
    const bool SideFileThere = fs::exists(fs::symlink_status(SideName, Error));
    if (SideFileThere) CheckSideFile(SideName);
    if (!FAppend) {
        S.BinFiles.at(1) = {SideName, SideFileThere ? L.ReadBinFileHeader(SideName) : 0};
        FSideSlot = 1;
        FRunning[1] = S.BinFiles[1].Value;
    } else if (SideFileThere) {
        FSideSlot = RegisterSideFilePath(SideName);
    } else {
        S.BinFiles.push_back({SideName, 0});
        FSideSlot = int(S.BinFiles.size() - 1);
        FRunning.resize(S.BinFiles.size(), 0);
    }
}

void TQXCsvImport::DetectLayout() {
    TQXCsvLayout Layout;
    if (FLayoutScan.Finish(Layout)) {
        FMarked = FLayoutScan.Marked(Layout);
        FLayoutScan.CheckRowsTogether();
    } else { // row numbers in the first column: the whole table tells, sorted by them if they are
        Layout = TQXCsvLayout::Detect(FTable);
        if (Layout.Indexed) SortByIndexColumn(FTable);
        CheckRowsTogether(Layout);
    }
    FirstTextCol = Layout.FirstTextCol;
    LastTextCol = Layout.LastTextCol;
    TextCols = Layout.TextCols;
    FRawCol = LastTextCol + 1;
    FTailCol = LastTextCol + 2;
}

// The rows of a file must be together; a file name met again after another file says where.
void TQXCsvImport::CheckRowsTogether(const TQXCsvLayout& Layout) {
    std::set<std::string> Seen;
    std::string Previous;
    bool Any = false;
    for (int r = 0; r < FTable.Count(); ++r) {
        for (int Col : {Layout.RawCol(), Layout.TailCol()}) {
            const std::string_view Text = Cell(r, Col);
            FMarked = FMarked || (Text.find('J') != std::string_view::npos && TQXCsvRawCell::Parse(Text).Assigned[rkJ]);
        }
        const std::string_view Name = Cell(r, Layout.FileCol());
        if (Name.empty() || (Any && Name == Previous)) continue;
        std::string Key(Name);
        for (char& Ch : Key)
            if (Ch == '\\') Ch = '/';
        if (!Seen.insert(std::move(Key)).second)
            throw EQuorixError(QXStrings::Format(QXStrings::SCsvRowsApart, {std::string(Name), std::to_string(r + 1)}));
        Previous = Name;
        Any = true;
    }
}

void TQXCsvImport::ReadRecords() {
    FSentinel = FTable.Count();
    FTable.AddEmptyRow(); // the sentinel
    FRow = 0;
    FRaw = TQXCsvRawCell::Parse(Cell(0, FRawCol));
    FEscSeq = L.Options().Bool(qxoCsvEscSeq);
    while (FRow < FSentinel) {
        CheckCancel();
        TQXData Record = ReadRecord();
        S.Records.push_back(std::move(Record));
    }
}

// Reads the rows of one file, from the current row to the first row of the next file.
TQXData TQXCsvImport::ReadRecord() {
    TQXData Record(std::string(Cell(FRow, FirstTextCol - 1)), uint32_t(S.Texts.Count()), 0, qxeNone);
    const TQXCsvRawCell FirstRaw = FRaw;
    uint64_t FileCells = 0;
    TQXText Current = NewItem(0);
    bool HasItems = false;
    int GroupRow;
    do GroupRow = FRow;
    while (ReadRowGroup(Record, Current, HasItems, FileCells));
    ReadTail(Record, Current, HasItems, GroupRow);
    // The offsets advance also for a refused record: the files after it read their own blocks.
    if (FMarked) CheckComplete(FirstRaw, Record.FileName, FileCells);
    FLastFileName = Record.FileName;
    OffsetPass(Record);
    if (!ValidRelativeName(Record.FileName)) {
        Record.Error = qxeIncorectName;
        Record.FStartIndex = Record.FStopIndex = 0;
    } else {
        SideFilePass(Record);
        std::string Name = Record.FileName;
        for (char& Ch : Name)
            if (Ch == '\\') Ch = '/';
        Record.FileName = S.ScanDir + "/" + Name;
    }
    return Record;
}

// Reads one row group (a row with a file name and the rows after it without one) into items;
// true when the next row group belongs to the same file.
bool TQXCsvImport::ReadRowGroup(TQXData& Record, TQXText& Current, bool& HasItems, uint64_t& FileCells) {
    TQXTextList& Items = S.Texts;
    std::vector<uint8_t> Gathered;
    Apply(FRaw, Current, FRow);
    int64_t CountValue;
    int C = 0;
    // An item holds array counts up to 65535.
    bool Array = FRaw.Assigned[rkC] && TryStrToInt64(FRaw.Value[rkC], CountValue) && CountValue >= 1 &&
                 CountValue <= std::min(TextCols, 0xFFFF);
    TQXTextSlots& Slots = FSlots;
    Slots.Reset();
    TPaddings Paddings;
    if (Array) {
        C = int(CountValue);
        Current.MultiCount = uint16_t(C);
        Slots.Resize(size_t(C));
    }
    int R = 1;
    ReadRow(FRow, Array, C, R, FRaw.DeclaredCells(), Slots);
    ReadPadding(FRaw, FRow, 0, Array ? size_t(C) : Slots.size(), Paddings);
    auto Gather = [&](const TQXCsvRawCell& Cellv) {
        if (!Cellv.Assigned[rkInline]) return;
        std::vector<uint8_t> Bytes = HexStrToBytes(Cellv.Value[rkInline], "0x");
        Gathered.insert(Gathered.end(), Bytes.begin(), Bytes.end());
    };
    Gather(FRaw);
    for (;;) {
        ++FRow;
        Step();
        FRaw = TQXCsvRawCell::Parse(Cell(FRow, FRawCol));
        if (FRow >= FSentinel || !Cell(FRow, FirstTextCol - 1).empty()) break;
        if (Array && FRaw.Assigned[rkC]) {
            ++R;
            Slots.Resize(size_t(C * R));
        }
        ReadRow(FRow, Array, C, R, FRaw.DeclaredCells(), Slots);
        ReadPadding(FRaw, FRow, Array ? size_t((R - 1) * C) : 0, Array ? size_t(C) : Slots.size(), Paddings);
        Gather(FRaw);
    }
    if (Array && R > 1) { // slot t * R + r holds the cell of column t in row r
        Slots.ToColumnOrder(size_t(R), size_t(C));
        TPaddings PaddingsByColumn;
        for (auto& [Slot, Padding] : Paddings)
            PaddingsByColumn.emplace(Slot % size_t(C) * size_t(R) + Slot / size_t(C), std::move(Padding));
        Paddings = std::move(PaddingsByColumn);
    }
    if (!Gathered.empty()) StoreInline(Current, std::move(Gathered), true, HasItems);
    FileCells += Slots.size();
    for (size_t k = 0; k < Slots.size(); ++k) {
        const std::string& Slot = Slots[k];
        // An empty cell of an array is an empty length field (the export writes them so);
        // elsewhere it is an empty text, which keeps its own length field.
        if (Slot.empty() && Array) {
            ++Current.LeadNull;
            continue;
        }
        Current.Value = KeepText(FEscSeq ? std::string_view(EscSeqToStr(Slot)) : std::string_view(Slot));
        int16_t Bin = Current.BinFileIndex;
        const TQXText& Added = Items.Add(std::move(Current));
        if (auto Padding = Paddings.find(k); Padding != Paddings.end()) S.Padding[&Added] = std::move(Padding->second);
        HasItems = true;
        Current = NewItem(Bin);
    }
    if (Current.LeadNull > 0) {
        const bool HoldsData = Current.Length > 0 || Current.Offset != -1 || Current.MultiCount > 0;
        if (HoldsData || !HasItems) {
            // An array of empty fields only: an item with an empty string keeps the raw
            // data of its row (and the order of the empty fields) in its place.
            --Current.LeadNull;
            int16_t Bin = Current.BinFileIndex;
            Items.Add(std::move(Current));
            HasItems = true;
            Current = NewItem(Bin);
        } else {
            Items[Items.Count() - 1].TrailNull += Current.LeadNull;
            Current.LeadNull = 0;
        }
    }
    return FRow < FSentinel && Cell(FRow, FirstTextCol - 1) == Record.FileName;
}

// The file ends: the current item becomes its tail, read from the tail cells of its last row group.
void TQXCsvImport::ReadTail(TQXData& Record, TQXText& Current, bool HasItems, int GroupRow) {
    Current.Value = TQXString();
    Current.LeadNull = Current.MultiCount = 0;
    TQXCsvRawCell Tail = TQXCsvRawCell::Parse(Cell(GroupRow, FTailCol));
    Apply(Tail, Current, GroupRow);
    std::vector<uint8_t> Gathered;
    for (int r = GroupRow; r < FRow; ++r) {
        TQXCsvRawCell T = r == GroupRow ? Tail : TQXCsvRawCell::Parse(Cell(r, FTailCol));
        if (T.Assigned[rkInline]) {
            std::vector<uint8_t> Bytes = HexStrToBytes(T.Value[rkInline], "0x");
            Gathered.insert(Gathered.end(), Bytes.begin(), Bytes.end());
        }
    }
    if (!Gathered.empty()) StoreInline(Current, std::move(Gathered), false, HasItems);
    Record.FStopIndex = uint32_t(S.Texts.Count());
    S.Texts.Add(std::move(Current));
}

void TQXCsvImport::CheckNothingLeftOver() {
    if (FMarked && FMarkedCells != FMarkedTotal)
        throw EQuorixError(QXStrings::Format(QXStrings::SCsvRowsMissingAfter, {FLastFileName}));
    // Blocks of the side file follow one another: one left over means lost rows (a truncated or
    // cut CSV), whose data would silently be missing from the packed files.
    if (!FExplicitOffsets && size_t(FSideSlot) < FRunning.size() && FRunning[size_t(FSideSlot)] > 0) {
        const std::string& Side = S.BinFiles[size_t(FSideSlot)].Name;
        std::error_code SizeError;
        int64_t Size = int64_t(fs::file_size(Side, SizeError));
        if (!SizeError && Size != FRunning[size_t(FSideSlot)])
            throw EQuorixError(QXStrings::Format(QXStrings::SSideFileUnused,
                                                 {std::to_string(FRunning[size_t(FSideSlot)]), Side, std::to_string(Size)}));
    }
}

void TQXList::LoadFromCsv(const std::string& FileName, bool Append) {
    // Ends after the swap: a listener of the end reads the new store.
    TQXProgressScope Stop(FProgress, false, [this] { return int64_t(Count()); });
    std::unique_ptr<TQXStore> Store = NewStore(Append);
    bool Began = false;
    try {
        LoadFromCsvWork(*Store, FileName, Append, &Began);
    } catch (const EQuorixCancelled&) {
        throw;
    } catch (...) {
        // As before a failed import takes the place of the store once it began to build it (a CSV
        // refused before leaves the store); an export must not replace the file it may still read.
        if (Began) SwapStore(std::move(Store));
        else FStore->ImportedCsv = Store->ImportedCsv;
        throw;
    }
    SwapStore(std::move(Store));
}

void TQXList::LoadFromCsvInto(TQXStore& Store, const std::string& FileName, bool Append, bool* Began) {
    TQXProgressScope Stop(FProgress, false, [&Store] { return int64_t(Store.Records.size()); });
    LoadFromCsvWork(Store, FileName, Append, Began);
}

void TQXList::LoadFromCsvWork(TQXStore& Store, const std::string& FileName, bool Append, bool* Began) {
    FProgress.CheckCancel(QXStrings::SOpCsvImport);
    TQXCsvImport Import(*this, Store, FileName, Append);
    try {
        Import.Run();
        if (Began) *Began = true;
    } catch (const EQuorixCancelled&) {
        throw;
    } catch (...) {
        if (Began) *Began = Import.Began();
        Store.ImportedCsv = fs::absolute(FileName).lexically_normal().string();
        throw;
    }
    Store.ImportedCsv = fs::absolute(FileName).lexically_normal().string();
}
