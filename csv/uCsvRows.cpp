#include "csv/uCsvRows.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "base/uEncoding.h"
#include "base/uStream.h"
#include "csv/uCsvFormat.h"

namespace {

std::string CharText(char32_t C) {
    std::string Text;
    CsvAppendChar(Text, C);
    return Text;
}

// The bytes at the end of Data that may be the start of a character the next piece completes.
size_t IncompleteTail(const uint8_t* Data, size_t Size, const TQXEncoding& Encoding) {
    if (Encoding.MinCharSize() == 2) {
        size_t Held = Size % 2;
        if (Size - Held >= 2) {
            const uint8_t* Last = Data + Size - Held - 2;
            const unsigned Unit = Encoding.CodePage() == 1201 ? unsigned(Last[0]) << 8 | Last[1] : unsigned(Last[1]) << 8 | Last[0];
            if (Unit >= 0xD800 && Unit <= 0xDBFF) Held += 2; // the first half of a pair
        }
        return Held;
    }
    if (Encoding.CodePage() != 65001) return 0;
    for (size_t Back = 1; Back <= 3 && Back <= Size; ++Back) {
        const uint8_t B = Data[Size - Back];
        if ((B & 0xC0) == 0x80) continue; // a continuation byte: look further back
        const size_t Needed = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC0 ? 2 : 1;
        return Needed > Back ? Back : 0;
    }
    return 0;
}

// The rows kept behind the one asked for, for readers that look back a little (a file's last rows).
constexpr int KeepBehind = 1024;
constexpr size_t PieceSize = size_t(1) << 20;

} // namespace

TCsvRows::TCsvRows(char32_t Delimiter, char32_t Quote) : FDelimiter(Delimiter), FQuote(Quote) {}

TCsvRows::~TCsvRows() = default;

void TCsvRows::LoadFromFile(const std::string& FileName, uint32_t CodePage, const std::function<void(const TRow&)>& EachRow) {
    if (!CodePage) { // as the table reads: the encoding of a byte-order mark, else UTF-8
        TQXInputFile File(FileName);
        char Start[4] = {};
        const size_t Got = size_t(std::min<int64_t>(File.Size(), 4));
        File.ReadAt(0, Start, Got);
        size_t MarkSize = 0;
        CodePage = CsvDetectByteOrderMark(std::string_view(Start, Got), MarkSize);
        if (!CodePage) CodePage = 65001;
    }
    try {
        FEncoding = TQXEncoding::ForCodePage(CodePage);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("Unknown code page " + std::to_string(CodePage));
    }
    if (!FDelimiter) // as the table chooses: the list separator for 8-bit text, else a tab
        FDelimiter = CodePage == 65001 || FEncoding->MaxCharSize() == 1 ? LocaleListSeparator() : U'\t';
    FParser = TCsvRowParser(CharText(FDelimiter), CharText(FQuote));
    FFileName = FileName;
    FFile.reset();
    FWhole = false;
    FCount = FColCount = FEmptyRows = 0;
    Rewind();
    TCsvRowView Scratch;
    while (ReadAhead(Scratch)) {
        ++FCount;
        FColCount = std::max(FColCount, int(Scratch.Cells.size()));
        if (EachRow) EachRow(Scratch.Cells);
        DropRowsBefore(FFirst + int(FStarts.size()));
    }
    FCache[0].Index = FCache[1].Index = -1;
}

void TCsvRows::Rewind() const {
    if (!FFile) {
        FFile = std::make_unique<TQXInputFile>(FFileName);
        FFileSize = FFile->Size();
    }
    FFilePos = 0;
    FHeld.clear();
    FText.clear();
    FFirst = 0;
    FStarts.clear();
    FNext = 0;
}

bool TCsvRows::DecodeMore() const {
    const int64_t Size = FFileSize;
    if (FFilePos >= Size) return false;
    const size_t Want = size_t(std::min<int64_t>(Size - FFilePos, int64_t(PieceSize)));
    // The buffer is kept: a fresh one each time would cost its pages again.
    const size_t PieceBytes = FHeld.size() + Want;
    uint8_t* Piece = FPiece.Resize(PieceBytes);
    std::copy(FHeld.begin(), FHeld.end(), Piece);
    FFile->ReadAt(FFilePos, Piece + FHeld.size(), Want);
    size_t Begin = 0;
    if (FFilePos == 0) {
        const std::string_view Mark = CsvByteOrderMark(FEncoding->CodePage());
        if (!Mark.empty() && std::string_view(reinterpret_cast<const char*>(Piece), PieceBytes).substr(0, Mark.size()) == Mark)
            Begin = Mark.size();
    }
    FFilePos += int64_t(Want);
    const size_t End = PieceBytes - (FFilePos < Size ? IncompleteTail(Piece + Begin, PieceBytes - Begin, *FEncoding) : 0);
    CsvDecodeToUtf8(*FEncoding, Piece + Begin, End - Begin, FText);
    FHeld.assign(Piece + End, Piece + PieceBytes);
    return true;
}

bool TCsvRows::ReadAhead(TCsvRowView& Row) const {
    for (;;) {
        const bool AtEnd = FFilePos >= FFileSize;
        if (FNext < FText.size()) {
            // A row that runs to the end of the text read so far may go on in the next piece.
            const size_t End = FParser.Parse(FText, FNext, Row);
            if (End < FText.size() || AtEnd) {
                FStarts.push_back(FNext);
                FNext = End;
                return true;
            }
        } else if (AtEnd) {
            return false;
        }
        DecodeMore();
    }
}

void TCsvRows::DropRowsBefore(int Index) const {
    if (Index <= FFirst) return;
    const size_t Rows = size_t(std::min(Index - FFirst, int(FStarts.size())));
    const size_t Cut = Rows < FStarts.size() ? FStarts[Rows] : FNext;
    // Moving the rest of the window costs its size: done once a good part of it can go.
    if (Cut < (size_t(1) << 20) && Cut < FText.size() / 2) return;
    FText.erase(0, Cut);
    FStarts.erase(FStarts.begin(), FStarts.begin() + std::ptrdiff_t(Rows));
    for (size_t& Start : FStarts) Start -= Cut;
    FNext -= Cut;
    FFirst += int(Rows);
}

void TCsvRows::HoldWholeText() {
    if (FWhole) return;
    Rewind();
    while (DecodeMore()) {
    }
    FFile.reset();
    FOrder.clear();
    FOrder.reserve(size_t(FCount));
    TCsvRowView Scratch;
    for (size_t i = 0; i < FText.size();) {
        FOrder.push_back(i);
        i = FParser.Parse(FText, i, Scratch);
    }
    FCount = int(FOrder.size());
    FWhole = true;
    FCache[0].Index = FCache[1].Index = -1;
}

TCsvRows::TCached& TCsvRows::CacheSlot(int Index) const {
    TCached& Slot = FCache[FOlder];
    FOlder ^= 1;
    Slot.Index = Index;
    return Slot;
}

const TCsvRows::TRow& TCsvRows::GetRow(int Index) const {
    if (Index < 0 || Index >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    for (int k = 0; k < 2; ++k)
        if (FCache[k].Index == Index) {
            FOlder = k ^ 1; // the other row goes first
            return FCache[k].View.Cells;
        }
    if (Index >= FCount) { // an empty row added after the file's
        TCached& Slot = CacheSlot(Index);
        Slot.View.Cells.clear();
        return Slot.View.Cells;
    }
    if (FWhole) { // the text stays as it is: views of it serve
        TCached& Slot = CacheSlot(Index);
        FParser.Parse(FText, size_t(FOrder[size_t(Index)]), Slot.View);
        return Slot.View.Cells;
    }
    TCached& Slot = CacheSlot(-1);
    if (Index < FFirst) Rewind();
    bool Parsed = false;
    while (Index >= FFirst + int(FStarts.size())) {
        if (!ReadAhead(Slot.View)) throw std::system_error(EIO, std::generic_category(), FFileName + " (changed while read)");
        Parsed = true;
    }
    const size_t Start = FStarts[size_t(Index - FFirst)];
    const size_t End = Parsed ? FNext : FParser.Parse(FText, Start, Slot.View);
    // The window moves on: the row keeps a copy of its text, and its views move onto it.
    Slot.Text.assign(FText, Start, End - Start);
    const char* Window = FText.data();
    for (std::string_view& Cell : Slot.View.Cells)
        if (Cell.data() >= Window + Start && Cell.data() <= Window + End)
            Cell = std::string_view(Slot.Text.data() + (Cell.data() - Window - Start), Cell.size());
    DropRowsBefore(Index - KeepBehind);
    FCache[FOlder ^ 1].Index = Index;
    return Slot.View.Cells;
}
