// Export of the found texts to a CSV file, with every other byte of the files in a side file
// (or inline), so that CSV and side file together describe the data files completely.
#include <filesystem>
#include <map>
#include <memory>

#include "base/uHex.h"
#include "base/uOrderedWork.h"
#include "csv/uCsvFormat.h"
#include "csv/uCsvRawCell.h"
#include "csv/uEscSeq.h"
#include "engine/uBinFileHeader.h"
#include "engine/uCsvExportTargets.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t NoItem = 0xFFFFFFFF;
constexpr int32_t NoCount = -2, ContinuationCount = -1;

// One CSV row, kept small: millions of them are held until the table's width is known.
struct TRow {
    int32_t Record = -1;         // the file it belongs to, -1 for a continuation row
    int32_t CountField = NoCount; // the "C" field: none, alone, or with the array count
    int64_t SideLength = -1;     // the "L" field: bytes of the raw block in the side file
    uint32_t CellStart = 0;      // its text cells in the cell list
    uint32_t CellCount = 0;
    uint64_t InlineStart = 0;    // its inline raw bytes (as hex) in the inline text
    uint32_t InlineSize = 0;
};


} // namespace

// The export's working state; one instance per call.
class TQXCsvExport {
public:
    TQXCsvExport(TQXList& List, const std::string& FileName) : L(List), FFileName(FileName) {
        const TQXOptionData& O = L.Options();
        FExtBin = O.Bool(qxoCsvExtBin);
        FEscSeq = O.Bool(qxoCsvEscSeq);
        FMultiCol = O.Bool(qxoCsvMultiCol);
        FMultiColLen = O.Bool(qxoCsvMultiColLen);
        FIndexCol = O.Bool(qxoCsvIndexCol);
        FQuoteTexts = O.Bool(qxoCsvQuoteTexts);
        FS = int(O.Int(qxoStrLenSize));
        FFilterOn = L.FilterOn();
    }

    void Run();

private:
    bool Filtered(uint32_t i) const { return FFilterOn && L.TextList()[i].IsFiltered(); }
    bool Exported(uint32_t i) const { return !Filtered(i); }
    const TQXText& Item(uint32_t i) const { return L.TextList()[i]; }
    TRow& StartRow(int Record) {
        FRows.push_back(TRow{});
        FRows.back().Record = Record;
        FRows.back().CellStart = uint32_t(FCells.size());
        return FRows.back();
    }
    void AddCell(uint32_t ItemIndex) {
        FCells.push_back(ItemIndex);
        ++FRows.back().CellCount;
    }
    TQXInputFile* Source(int Record, uint32_t ItemIndex);
    void RawBlock(int Record, uint32_t From, uint32_t To, bool WithCount, int64_t& SideLength, std::string* Inline);
    void RowBlock(int Record, uint32_t From, uint32_t To, bool WithCount) {
        TRow& Row = FRows.back();
        std::string Bytes;
        RawBlock(Record, From, To, WithCount, Row.SideLength, FExtBin ? nullptr : &Bytes);
        if (!Bytes.empty()) {
            std::string HexText = BytesToHexStr(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), "0x");
            Row.InlineStart = FInline.size();
            Row.InlineSize = uint32_t(HexText.size());
            FInline += HexText;
        }
    }
    bool ArrayBlock(int Record, uint32_t& g, uint32_t& RunStart);
    void ExportFile(int Record);
    std::unique_ptr<TQXOutputFile> Write();
    // Appends rows From .. To-1 to Bytes in the CSV's encoding; runs on several threads at once.
    void FormatRows(size_t From, size_t To, std::string& Bytes) const;
    static constexpr size_t RowsPerPiece = 8192;
    void Progress() {
        L.Progress().Step(1);
        if ((++FSteps & 4095) == 0) CheckCancel();
    }
    // Nothing is renamed over a target before the end: a cancel drops the temporary files.
    void CheckCancel() {
        L.Progress().CheckCancel(QXStrings::SOpCsvExport);
    }

    TQXList& L;
    std::string FFileName;
    bool FExtBin, FEscSeq, FMultiCol, FMultiColLen, FIndexCol, FQuoteTexts, FFilterOn;
    int FS;
    std::vector<TRow> FRows;
    std::vector<uint32_t> FCells;   // item indices, NoItem for an empty cell
    std::string FInline;            // the hexadecimal texts of inline raw blocks
    std::map<size_t, std::string> FTails; // row -> tail cell
    std::unique_ptr<TQXOutputFile> FSide;
    std::unique_ptr<TQXInputFile> FDataFile;
    int FDataFileRecord = -1;
    std::map<int, std::unique_ptr<TQXInputFile>> FSideSources;
    int64_t FPendingTrail = -1, FPendingLead = -1;
    int64_t FSteps = 0;
    std::string FScratch;
    // What the rows are formatted with, set by Write.
    uint32_t FCodePage = 0;
    std::shared_ptr<const TQXEncoding> FEncoding;
    char32_t FDelimiter = 0, FQuote = 0;
    bool FUnicode = true;
    size_t FWidth = 0;
    std::vector<std::string> FShortNames;
    std::vector<size_t> FFirstRow, FTailRow;
    std::vector<uint64_t> FCellsBefore, FFileCells;
    uint64_t FTotalCells = 0;
};

TQXInputFile* TQXCsvExport::Source(int Record, uint32_t ItemIndex) {
    int Slot = Item(ItemIndex).BinFileIndex;
    const std::string& Name = L.GetSourceFileName(Record, ItemIndex);
    if (Slot < 0 || size_t(Slot) >= L.BinFiles().size()) {
        if (FDataFileRecord != Record) {
            FDataFile = std::make_unique<TQXInputFile>(Name);
            FDataFileRecord = Record;
        }
        return FDataFile.get();
    }
    auto& Side = FSideSources[Slot];
    if (!Side) Side = std::make_unique<TQXInputFile>(Name, false);
    return Side.get();
}

void TQXCsvExport::RawBlock(int Record, uint32_t From, uint32_t To, bool WithCount, int64_t& SideLength,
                            std::string* Inline) {
    std::string& B = FScratch;
    B.clear();
    auto Zeros = [&](int64_t Fields) {
        if (Fields > 0) B.append(size_t(Fields) * size_t(FS), '\0');
    };
    auto Chunk = [&](uint32_t i) {
        const TQXText& T = Item(i);
        if (T.Length <= 0) return;
        TQXInputFile* Src = Source(Record, i);
        size_t At = B.size();
        B.resize(At + size_t(T.Length));
        Src->CopyTo(T.Offset, B.data() + At, size_t(T.Length));
    };
    if (FPendingTrail >= 0) {
        Zeros(FPendingTrail);
        FPendingTrail = -1;
    } else {
        Zeros(Item(From - 1).TrailNull);
    }
    for (uint32_t i = From; i < To; ++i) {
        Chunk(i);
        if (FPendingLead >= 0 && i == From) {
            TQXText Copy(TQXString::Borrow(Item(i).Value), 0, 0, int32_t(FPendingLead), Item(i).MultiCount,
                         Item(i).TrailNull, 0);
            FPendingLead = -1;
            L.WriteTextBinary(B, Copy, &Item(i));
        } else {
            L.WriteTextBinary(B, Item(i));
        }
    }
    Chunk(To);
    if (WithCount) {
        const TQXText& T = Item(To);
        if (T.MultiCount > 0) L.WriteField(B, uint64_t(T.MultiCount));
        if (FPendingLead >= 0) {
            Zeros(FPendingLead);
            FPendingLead = -1;
        } else {
            Zeros(T.LeadNull);
        }
    }
    if (B.empty()) return;
    if (Inline) {
        *Inline = B;
    } else {
        FSide->Write(B);
        SideLength = int64_t(B.size());
    }
}

bool TQXCsvExport::ArrayBlock(int Record, uint32_t& g, uint32_t& RunStart) {
    const TQXData& R = L[Record];
    const uint32_t First = g;
    const int64_t M = Item(First).MultiCount;
    uint32_t Last = First;
    int64_t Slots = Item(First).LeadNull + 1;
    while (Last + 1 < R.FStopIndex && Item(Last + 1).Length == 0 && Item(Last + 1).MultiCount == 0) {
        ++Last;
        Slots += Item(Last).LeadNull + 1;
    }
    const int64_t F = ((Slots + Item(Last).TrailNull) / M) * M;
    if (F == 0 || F <= Item(First).LeadNull) return false;

    std::vector<uint32_t> Array(size_t(F), NoItem);
    int64_t p = Item(First).LeadNull;
    bool AllFiltered = true;
    bool ReachedLast = false;
    while (p < F) {
        Array[size_t(p)] = g;
        AllFiltered = AllFiltered && Filtered(g);
        ++p;
        ++g;
        Progress();
        if (g - 1 == Last) {
            ReachedLast = true;
            break;
        }
        p += Item(g).LeadNull;
    }
    if (!Filtered(First - 1)) RunStart = First;
    if (FFilterOn && AllFiltered) return true; // consumed; its items travel in the run

    StartRow(Record).CountField = int32_t(M);
    RowBlock(Record, RunStart, First, false);
    RunStart = g;
    if (ReachedLast && p < F && Item(g - 1).TrailNull > 0) FPendingTrail = Item(g - 1).TrailNull + p - F;
    if (!ReachedLast && p - Item(g).LeadNull < F) FPendingLead = p - F;

    const int64_t n = F / M;
    for (int64_t k = 0; k < n; ++k) {
        for (int64_t t = 0; t < M; ++t) AddCell(Array[size_t(k + t * n)]);
        if (k < n - 1) StartRow(-1).CountField = ContinuationCount;
    }
    if (g < R.FStopIndex && Exported(g) && Item(g).Length == 0 && Item(g).LeadNull == 0 &&
               Item(g).MultiCount == 0) {
        StartRow(Record);
    }
    return true;
}

void TQXCsvExport::ExportFile(int Record) {
    const TQXData& R = L[Record];
    uint32_t g = R.FStartIndex, RunStart = R.FStartIndex;
    const size_t RowsBefore = FRows.size();
    while (g != R.FStopIndex) {
        if (!FMultiCol) {
            if (FFilterOn) {
                if (!Filtered(g - 1)) RunStart = g;
                if (Exported(g)) {
                    StartRow(Record);
                    RowBlock(Record, RunStart, g, true);
                    AddCell(g);
                }
            } else {
                StartRow(Record);
                RowBlock(Record, g, g, true);
                AddCell(g);
            }
            ++g;
            Progress();
            continue;
        }
        if (FMultiColLen && Item(g).MultiCount > 0 && ArrayBlock(Record, g, RunStart)) continue;
        do {
            if (FFilterOn && !Filtered(g - 1)) RunStart = g;
            if (Exported(g)) {
                const TQXText& T = Item(g);
                bool NewRow = (FFilterOn && Filtered(g - 1)) || T.Length != 0 || T.LeadNull != 0 ||
                              T.MultiCount > 0 || g == R.FStartIndex || FRows.size() == RowsBefore;
                if (NewRow) {
                    // The row an array block opened for the texts after it may still be empty:
                    // use it, for an empty row would read back as an empty length field.
                    const TRow* Last = FRows.size() > RowsBefore ? &FRows.back() : nullptr;
                    bool Reuse = Last && Last->Record == Record && Last->CellCount == 0 && Last->SideLength < 0 &&
                                 Last->InlineSize == 0 && Last->CountField == NoCount;
                    if (!Reuse) StartRow(Record);
                    RowBlock(Record, FFilterOn ? RunStart : g, g, true);
                }
                AddCell(g);
            }
            ++g;
            Progress();
        } while (g != R.FStopIndex && Item(g).MultiCount == 0);
    }
    // The file's tail goes to the first row of its last row group (continuation rows carry no
    // file name): the row the import reads it from. Filtered texts after a final array block
    // would otherwise leave it in a continuation row, where it is not read.
    if (FRows.size() == RowsBefore) return; // nothing of this file was exported
    size_t TailRow = FRows.size() - 1;
    while (TailRow > RowsBefore && FRows[TailRow].Record != Record) --TailRow;
    int64_t SideLength = -1;
    std::string Bytes;
    if (FFilterOn) {
        if (!Filtered(g - 1)) RunStart = g;
        RawBlock(Record, RunStart, R.FStopIndex, true, SideLength, FExtBin ? nullptr : &Bytes);
    } else {
        RawBlock(Record, R.FStopIndex, R.FStopIndex, true, SideLength, FExtBin ? nullptr : &Bytes);
    }
    if (SideLength >= 0) FTails[TailRow] = "L:" + UIntToHex(uint64_t(SideLength), 2);
    else if (!Bytes.empty()) FTails[TailRow] = BytesToHexStr(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), "0x");
}

void TQXCsvExport::Run() {
    std::string SideName = FFileName;
    size_t Dot = SideName.find_last_of("./");
    if (Dot != std::string::npos && SideName[Dot] == '.') SideName.resize(Dot);
    SideName += ".bin";
    CheckCsvExportTargets(L, FFileName, SideName, FExtBin);
    if (FExtBin) {
        const TQXBinFileHeader Header = TQXBinFileHeader::FromOptions(L.Options());
        FSide = std::make_unique<TQXOutputFile>(SideName, TQXOutputFile::Whole);
        Header.Write(*FSide);
    }
    // A row per string at most: reserved, so that millions of rows are never copied to grow.
    FRows.reserve(size_t(L.GetTextCount(true)));
    FCells.reserve(size_t(L.GetTextCount(true)));
    for (int f = 0; f < L.Count(); ++f)
        if (L[f].Error == qxeNone) {
            CheckCancel();
            ExportFile(f);
        }
    CheckCancel();
    // Both files are written in full before either replaces an old one; the side file goes first,
    // so that a CSV never names blocks its side file lacks.
    std::unique_ptr<TQXOutputFile> Csv = Write();
    CheckCancel();
    if (FSide) FSide->Close();
    Csv->Close();
    std::error_code Error;
    // An inline CSV must not find a side file of an earlier export beside it; any other file of
    // that name is left alone.
    if (!FExtBin && IsStaleSideFile(L, SideName)) fs::remove(SideName, Error);
}

std::unique_ptr<TQXOutputFile> TQXCsvExport::Write() {
    const TQXOptionData& O = L.Options();
    FCodePage = uint32_t(O.Int(qxoCsvEncod));
    FEncoding = TQXEncoding::ForCodePage(FCodePage); // an unknown code page ends the export here
    FDelimiter = char32_t(O.Int(qxoCsvDelim));
    FQuote = char32_t(O.Int(qxoCsvQuote));
    if (FDelimiter == 0) // the table's automatic rule
        FDelimiter = FCodePage == 65001 || FEncoding->MaxCharSize() == 1 ? LocaleListSeparator() : U'\t';
    FUnicode = FCodePage == 65001 || FCodePage == 1200 || FCodePage == 1201;

    FWidth = 0;
    for (const TRow& Row : FRows) FWidth = std::max<size_t>(FWidth, (FIndexCol ? 2 : 1) + Row.CellCount);

    auto File = std::make_unique<TQXOutputFile>(FFileName, TQXOutputFile::Whole);
    TQXOutputFile& Out = *File;
    Out.Write(std::string(CsvByteOrderMark(FCodePage)));
    FShortNames.resize(size_t(L.Count()));
    for (int f = 0; f < L.Count(); ++f) FShortNames[size_t(f)] = L.GetShortFileName(f);
    // The completeness marker: the first row of each file gives the text cells before the file,
    // the file's own and the CSV's total, so that an import notices rows deleted or cut off.
    // The tail cell (in the file's last row with a name) carries a bare J, so that a file whose
    // first row was deleted still shows that the CSV has markers.
    FFirstRow.assign(size_t(L.Count()), SIZE_MAX);
    FTailRow.assign(size_t(L.Count()), SIZE_MAX);
    FCellsBefore.assign(size_t(L.Count()), 0);
    FFileCells.assign(size_t(L.Count()), 0);
    FTotalCells = 0;
    for (size_t r = 0, File = 0; r < FRows.size(); ++r) {
        if (FRows[r].Record >= 0 && FFirstRow[size_t(FRows[r].Record)] == SIZE_MAX) {
            File = size_t(FRows[r].Record);
            FFirstRow[File] = r;
            FCellsBefore[File] = FTotalCells;
        }
        if (FRows[r].Record >= 0) FTailRow[size_t(FRows[r].Record)] = r;
        // A plain row is read as one cell at least, an array row as its count.
        uint64_t Cells = FRows[r].CountField == NoCount ? std::max<uint32_t>(1, FRows[r].CellCount) : FRows[r].CellCount;
        FFileCells[File] += Cells;
        FTotalCells += Cells;
    }
    // Pieces of rows are formatted on worker threads while this one writes the pieces before.
    const size_t Pieces = (FRows.size() + RowsPerPiece - 1) / RowsPerPiece;
    TQXOrderedWork::Run(
        Pieces, L.WorkersFor(Pieces),
        [this](size_t Piece, std::string& Bytes) {
            FormatRows(Piece * RowsPerPiece, std::min(FRows.size(), (Piece + 1) * RowsPerPiece), Bytes);
        },
        [&](size_t, std::string& Bytes) {
            CheckCancel();
            Out.Write(Bytes);
        });
    return File;
}

void TQXCsvExport::FormatRows(size_t From, size_t To, std::string& Bytes) const {
    thread_local std::string Line, Cell, Encoded, Back, Padding;
    thread_local TQXCodePoints Points;
    Line.clear();
    const TQXEncoding& Encoding = *FEncoding;
    std::string Delim;
    CsvAppendChar(Delim, FDelimiter);
    auto Put = [&](std::string_view Text, bool Last) {
        CsvQuoteCell(Line, Text, FDelimiter, FQuote, false);
        if (!Last) Line += Delim;
    };
    for (size_t r = From; r < To; ++r) {
        const TRow& Row = FRows[r];
        size_t Column = 0;
        if (FIndexCol) {
            Put(std::to_string(r + 1), false);
            ++Column;
        }
        Put(Row.Record >= 0 ? std::string_view(FShortNames[size_t(Row.Record)]) : std::string_view(), false);
        ++Column;
        for (uint32_t c = 0; c < Row.CellCount; ++c, ++Column) {
            uint32_t ItemIndex = FCells[Row.CellStart + c];
            std::string_view Text = ItemIndex == NoItem ? std::string_view() : Item(ItemIndex).Value.View();
            if (FEscSeq && !Text.empty()) {
                Cell = StrToEscSeq(Text);
                Text = Cell;
            }
            // A spreadsheet reads a quoted cell as text, never as a number, date or formula.
            CsvQuoteCell(Line, Text, FDelimiter, FQuote, FQuoteTexts && ItemIndex != NoItem);
            Line += Delim;
        }
        for (; Column < FWidth; ++Column) Put({}, false);
        // The raw cell: the C and L fields, and the inline bytes.
        Cell.clear();
        if (Row.CountField == ContinuationCount) {
            Cell += 'C';
        } else if (Row.CountField > 0) {
            Cell += "C:";
            Cell += std::to_string(Row.CountField);
        }
        if (Row.SideLength >= 0) {
            if (!Cell.empty()) Cell += '|';
            Cell += "L:";
            Cell += UIntToHex(uint64_t(Row.SideLength), 2);
        }
        if (Row.Record >= 0 && FFirstRow[size_t(Row.Record)] == r) {
            if (!Cell.empty()) Cell += '|';
            Cell += "J:" + std::to_string(FCellsBefore[size_t(Row.Record)]) + "/" +
                    std::to_string(FFileCells[size_t(Row.Record)]) + "/" + std::to_string(FTotalCells);
        }
        // The number of text cells of a row that may be padded: its empty last texts are texts.
        if (FMultiCol && Row.CountField == NoCount && FWidth - (FIndexCol ? 2 : 1) > 1) {
            if (!Cell.empty()) Cell += '|';
            Cell += "S:";
            Cell += std::to_string(Row.CellCount);
        }
        // Padding bytes other than zeros of the row's texts, so that a pack can write them back.
        Padding.clear();
        for (uint32_t c = 0; c < Row.CellCount; ++c) {
            uint32_t ItemIndex = FCells[Row.CellStart + c];
            const TQXList::TQXPadding* Kept = ItemIndex == NoItem ? nullptr : L.KeptPadding(Item(ItemIndex));
            if (Kept) TQXCsvRawCell::AppendPadding(Padding, TQXCsvPadding{c, Kept->Length, Kept->Bytes});
        }
        if (!Padding.empty()) {
            if (!Cell.empty()) Cell += '|';
            Cell += "P:" + Padding;
        }
        if (Row.InlineSize) {
            if (!Cell.empty()) Cell += '|';
            Cell.append(FInline, Row.InlineStart, Row.InlineSize);
        }
        Put(Cell, false);
        auto Tail = FTails.find(r);
        Cell = Tail == FTails.end() ? std::string() : Tail->second;
        if (Row.Record >= 0 && FTailRow[size_t(Row.Record)] == r) Cell += Cell.empty() ? "J" : "|J";
        Put(Cell, true);
        if (r + 1 < FRows.size()) Line += "\r\n";
        if (!FUnicode) { // a code page that lacks a character would turn it into '?' for good
            Encoded.clear();
            Encoding.Encode(Line, Encoded);
            Encoding.Decode(reinterpret_cast<const uint8_t*>(Encoded.data()), Encoded.size(), Points);
            Back = TQXEncoding::CodePointsToUtf8(Points.data(), Points.size());
            if (Back != Line)
                throw EQuorixError(QXStrings::Format(QXStrings::SCsvEncodingLoss,
                                                     {std::to_string(r + 1), Encoding.DisplayName()}));
            Bytes += Encoded;
            Line.clear();
        }
    }
    if (!FUnicode) return;
    if (FCodePage == 65001) Bytes += Line;
    else CsvEncodeFromUtf8(Encoding, Line, Bytes);
}

void TQXList::SaveToCsv(const std::string& FileName) {
    TQXProgressScope Stop(FProgress, true, [this] { return int64_t(Count()); });
    FProgress.Start(GetTextCount(true));
    TQXCsvExport(*this, FileName).Run();
}
