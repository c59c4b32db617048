/*
 * Keeps a CSV table in memory as rows of UTF-8 cell strings and converts it to and from delimited
 * text and encoded bytes. Loading skips or detects a byte order mark, decodes to UTF-8, then
 * SetText splits the text into rows with TCsvRowParser; saving renders Text() with CRLF between
 * rows and encodes it in 1 MiB pieces behind the mark. With headers on, raw row 0 is the header
 * and data-row methods map their numbers through RawRow. FColCount is the widest row seen, and
 * rendered rows are padded to it. Editing methods call Changing before and Changed after the edit,
 * and both stay silent while an update is open.
 */
#include "csv/uCsv.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "base/uAscii.h"
#include "base/uEncoding.h"
#include "base/uStream.h"
#include "base/uUtf8.h"
#include "csv/uCsvFormat.h"
#include "csv/uCsvRowParser.h"
#include "csv/uEscSeq.h"

namespace {

// Thrown for any bad row or column index; the message carries the index.
[[noreturn]] void ListIndexError(long long Index) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

// Drops bytes up to 0x20 (space and ASCII controls) at both ends. Bytes of multi-byte UTF-8
// characters are all above 0x7F, so they are never cut; e.g. " \tab\r" gives "ab".
std::string_view TrimControls(std::string_view S) {
    size_t Begin = 0, End = S.size();
    while (Begin < End && static_cast<unsigned char>(S[Begin]) <= 0x20) ++Begin;
    while (End > Begin && static_cast<unsigned char>(S[End - 1]) <= 0x20) --End;
    return S.substr(Begin, End - Begin);
}

// The delimiter or quote character as the text CsvAppendChar writes for it, so multi-byte
// characters can be matched as substrings.
std::string CharText(char32_t C) {
    std::string Text;
    CsvAppendChar(Text, C);
    return Text;
}

// Rethrows an unknown code page as std::invalid_argument carrying its number; the save and load
// paths call it first to fail before any work.
std::shared_ptr<const TQXEncoding> EncodingOf(uint32_t CodePage) {
    try {
        return TQXEncoding::ForCodePage(CodePage);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("Unknown code page " + std::to_string(CodePage));
    }
}

// Decodes the code point at Text[i] (a stray byte gives itself) and advances i.
char32_t NextChar(std::string_view Text, size_t& i) {
    const auto* Start = reinterpret_cast<const uint8_t*>(Text.data());
    const uint8_t* P = Start + i;
    uint32_t C = Utf8Next(P, Start + Text.size());
    if (C == kUtf8Invalid) C = *P++;
    i = size_t(P - Start);
    return C;
}

} // namespace

TCsvStrings::TCsvStrings(bool Trim) : FTrim(Trim) {}

// Goes through SetDelimiter so that a non-zero delimiter switches the automatic choice off, while
// a zero one leaves it as it is.
TCsvStrings::TCsvStrings(char32_t Delimeter, char32_t QuoteChar, bool Trim) : FTrim(Trim) {
    SetDelimiter(Delimeter);
    FQuoteChar = QuoteChar;
}

// Changing and Changed are silent while FUpdateCount is non-zero, so nested edits inside
// BeginUpdate and EndUpdate add no notifications.
void TCsvStrings::Changing() {
    if (FUpdateCount == 0 && OnChanging) OnChanging(*this);
}

void TCsvStrings::Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange(*this);
}

// Checks a raw index into FCells, header row included; CheckDataRow checks data-row numbers, which
// exclude it.
void TCsvStrings::CheckRow(int Row) const {
    if (Row < 0 || Row >= Count()) ListIndexError(Row);
}

void TCsvStrings::CheckDataRow(int Row) const {
    if (Row < 0 || Row >= RowCount()) ListIndexError(Row);
}

// The header row is not counted; max keeps an empty table at 0 rather than -1.
int TCsvStrings::RowCount() const { return std::max(0, Count() - (FHasHeaders ? 1 : 0)); }

// Raw is an FCells index. A column past the end of a short row reads as empty, so rows narrower
// than FColCount behave as padded. The view points into the stored string and lasts only until
// that row changes.
std::string_view TCsvStrings::CellView(int Raw, int Col) const {
    const TRow& Row = FCells[size_t(Raw)];
    if (size_t(Col) >= Row.size()) return {};
    return FTrim ? TrimControls(Row[size_t(Col)]) : std::string_view(Row[size_t(Col)]);
}

// FColCount only grows here; deleting rows or cells never narrows it.
void TCsvStrings::Widen(size_t Width) {
    if (Width > size_t(FColCount)) FColCount = int(Width);
}

// Row slots grow by a quarter above 64, by 16 above 8, else by 4.
void TCsvStrings::GrowFor(size_t Rows) {
    while (Rows > size_t(FCapacity)) FCapacity += FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    // Worked: from 0, room for 10 rows takes the capacity to 4, 8, then 12; from 60 the next steps
    // are 76 and 95. FCapacity is the count that SetCapacity and Clear manage, and reserve runs
    // only when the vector holds less.
    if (FCells.capacity() < size_t(FCapacity)) FCells.reserve(size_t(FCapacity));
}

// Returns the stored row so ParseText can fill it in place; the reference lasts until the next
// append.
TCsvStrings::TRow& TCsvStrings::AppendRow(TRow&& Row) {
    GrowFor(FCells.size() + 1);
    Widen(Row.size());
    return FCells.emplace_back(std::move(Row));
}

// Row is a raw index already checked by the caller; nothing is notified here.
void TCsvStrings::InsertRaw(int Row, TRow&& Cells) {
    GrowFor(FCells.size() + 1);
    Widen(Cells.size());
    FCells.insert(FCells.begin() + Row, std::move(Cells));
}

// Refuses a capacity below the current row count; reserve never shrinks the vector.
void TCsvStrings::SetCapacity(int Value) {
    if (Value < Count()) throw std::out_of_range("List capacity out of bounds (" + std::to_string(Value) + ")");
    FCapacity = Value;
    if (FCells.capacity() < size_t(Value)) FCells.reserve(size_t(Value));
}

// Automatic mode gives the locale list separator when no encoding is set, for code page 65001 and
// for single-byte code pages, and a tab for multi-byte ones. The choice is cached until
// SetEncoding changes the code page. Without automatic mode a zero delimiter means a comma.
char32_t TCsvStrings::Delimiter() const {
    if (!FAutoDelimiter) return FDelimiter ? FDelimiter : U',';
    if (!FAutoDelimiterCache) {
        const bool ListSeparator =
            FEncoding == 0 || FEncoding == 65001 || EncodingOf(FEncoding)->MaxCharSize() == 1;
        FAutoDelimiterCache = ListSeparator ? LocaleListSeparator() : U'\t';
    }
    return FAutoDelimiterCache;
}

// Zero stores no delimiter and leaves the automatic mode as it was; any other value turns it off.
void TCsvStrings::SetDelimiter(char32_t Value) {
    FDelimiter = Value;
    if (Value) FAutoDelimiter = false;
}

// A different code page drops the cached automatic delimiter, which depends on the encoding.
void TCsvStrings::SetEncoding(uint32_t CodePage) {
    if (CodePage != FEncoding) FAutoDelimiterCache = 0;
    FEncoding = CodePage;
}

// Turning headers on for an empty table adds an empty header row so that RowCount stays 0; turning
// them off makes row 0 a data row.
void TCsvStrings::SetHasHeaders(bool Value) {
    if (Value == FHasHeaders) return;
    Changing();
    FHasHeaders = Value;
    if (Value && FCells.empty()) AppendRow({});
    Changed();
}

// Cells are copied through Source's CellView, so they arrive trimmed when Source trims, and each
// row is padded to Source's FColCount. This list's FTrim is kept. SetEncoding drops the cached
// automatic delimiter when the code page differs.
void TCsvStrings::Assign(const TCsvStrings& Source) {
    if (&Source == this) return;
    Changing();
    FCells.clear();
    FColCount = 0;
    GrowFor(Source.FCells.size());
    for (int r = 0; r < Source.Count(); ++r) {
        TRow Row(size_t(Source.FColCount));
        for (int c = 0; c < Source.FColCount; ++c) Row[size_t(c)] = Source.CellView(r, c);
        AppendRow(std::move(Row));
    }
    Widen(size_t(Source.FColCount));
    FDelimiter = Source.FDelimiter;
    FQuoteChar = Source.FQuoteChar;
    SetEncoding(Source.FEncoding);
    FAlwaysQuote = Source.FAlwaysQuote;
    FAutoDelimiter = Source.FAutoDelimiter;
    FBytesPrefix = Source.FBytesPrefix;
    FHasHeaders = Source.FHasHeaders;
    Changed();
}

// Each line is split with ParseLine under the current delimiter and quote; an empty line gives a
// one-cell row. Row can be reused after the move because ParseLine clears it first.
void TCsvStrings::Assign(const std::vector<std::string>& Lines) {
    Changing();
    FCells.clear();
    FColCount = 0;
    GrowFor(Lines.size());
    TRow Row;
    for (const std::string& Line : Lines) {
        ParseLine(Line, Row);
        AppendRow(std::move(Row));
    }
    Changed();
}

// Index is raw, so row 0 is the header when headers are on; the row is rendered with FColCount
// cells, quoted as Text does it.
std::string TCsvStrings::Get(int Index) const {
    CheckRow(Index);
    const char32_t Delim = Delimiter();
    std::string Line;
    RenderRow(Line, FCells[size_t(Index)], Delim, CharText(Delim));
    return Line;
}

// The row is replaced whole by the parsed cells; FColCount may grow but never shrinks.
void TCsvStrings::Put(int Index, std::string_view S) {
    CheckRow(Index);
    TRow Row;
    ParseLine(S, Row);
    Changing();
    Widen(Row.size());
    FCells[size_t(Index)] = std::move(Row);
    Changed();
}

// Row is raw and may equal Count() to append.
void TCsvStrings::Insert(int Row, std::string_view Value) {
    if (Row < 0 || Row > Count()) ListIndexError(Row);
    TRow Cells;
    ParseLine(Value, Cells);
    Changing();
    InsertRaw(Row, std::move(Cells));
    Changed();
}

// Col below 0 or equal to the row's length appends; inside the row it inserts and shifts later
// cells; beyond it pads with empty cells. E.g. a 2-cell row with Col 4 becomes 5 cells with Value
// at index 4.
void TCsvStrings::Insert(int Row, int Col, std::string_view Value) {
    CheckRow(Row);
    Changing();
    TRow& Cells = FCells[size_t(Row)];
    if (Col < 0 || size_t(Col) == Cells.size()) {
        Cells.emplace_back(Value);
    } else if (size_t(Col) < Cells.size()) {
        Cells.emplace(Cells.begin() + Col, Value);
    } else {
        Cells.resize(size_t(Col));
        Cells.emplace_back(Value);
    }
    Widen(Cells.size());
    Changed();
}

// Row is a data-row number and may equal RowCount() to append after the last data row.
void TCsvStrings::InsertRow(int Row, std::string_view Value) {
    if (Row < 0 || Row > RowCount() || RawRow(Row) > Count()) ListIndexError(Row);
    Insert(RawRow(Row), Value);
}

// Row is a data-row number, mapped to its raw row before inserting.
void TCsvStrings::InsertCell(int Row, int Col, std::string_view Value) {
    CheckDataRow(Row);
    Insert(RawRow(Row), Col, Value);
}

// FColCount stays as it was.
void TCsvStrings::Delete(int Row) {
    CheckRow(Row);
    Changing();
    FCells.erase(FCells.begin() + Row);
    Changed();
}

// Swapping with an empty vector frees storage that clear would keep; an already empty list sends
// no notification.
void TCsvStrings::Clear() {
    if (FCells.empty() && FColCount == 0) return;
    Changing();
    std::vector<TRow>().swap(FCells);
    FCapacity = 0;
    FColCount = 0;
    Changed();
}

// A value not above FColCount is ignored without notification.
void TCsvStrings::SetColCount(int Value) {
    if (Value <= FColCount) return;
    Changing();
    FColCount = Value;
    Changed();
}

// Row is raw; the result is the raw row and the new cell's column.
TCellCoord TCsvStrings::Add(int Row, std::string_view Value) {
    CheckRow(Row);
    Changing();
    TRow& Cells = FCells[size_t(Row)];
    Cells.emplace_back(Value);
    Widen(Cells.size());
    Changed();
    return {Row, int32_t(Cells.size()) - 1};
}

// Appends to the last raw row, creating one when the list is empty; the coordinate is raw.
TCellCoord TCsvStrings::AddCell(std::string_view Value) {
    Changing();
    if (FCells.empty()) AppendRow({});
    TRow& Cells = FCells.back();
    Cells.emplace_back(Value);
    Widen(Cells.size());
    Changed();
    return {Count() - 1, int32_t(Cells.size()) - 1};
}

// "%g" keeps six significant digits, so 1234567.0 is stored as "1.23457e+06".
TCellCoord TCsvStrings::AddCell(double Value) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "%g", Value);
    return AddCell(std::string_view(Text));
}

// Stored as hex text by BytesToHexStr with the FBytesPrefix setting; GetBytes reverses it.
TCellCoord TCsvStrings::AddCell(const std::vector<uint8_t>& Value) { return AddCell(BytesToHexStr(Value, FBytesPrefix)); }

// Row is ignored; the bytes go to the last row as with AddCell.
TCellCoord TCsvStrings::AddBytes(int /*Row*/, const std::vector<uint8_t>& Value) { return AddCell(Value); }

// A negative count adds nothing; the column returned is the row's last cell, or -1 when that row
// is still empty.
TCellCoord TCsvStrings::AddCells(int CellCount) {
    Changing();
    if (FCells.empty()) AppendRow({});
    TRow& Cells = FCells.back();
    Cells.resize(Cells.size() + size_t(std::max(0, CellCount)));
    Widen(Cells.size());
    Changed();
    return {Count() - 1, int32_t(Cells.size()) - 1};
}

// The column is 0 when the row got cells, -1 for an empty row.
TCellCoord TCsvStrings::AddRow(int CellCount) {
    Changing();
    AppendRow(TRow(size_t(std::max(0, CellCount))));
    Changed();
    return {Count() - 1, CellCount > 0 ? 0 : -1};
}

TCellCoord TCsvStrings::AddRow(std::string_view Value) {
    TRow Cells;
    ParseLine(Value, Cells);
    return AddRow(std::move(Cells));
}

// Empty is taken before the move, since Cells is moved-from afterwards.
TCellCoord TCsvStrings::AddRow(TRow Cells) {
    Changing();
    const bool Empty = Cells.empty();
    AppendRow(std::move(Cells));
    Changed();
    return {Count() - 1, Empty ? -1 : 0};
}

// Row is a data-row number; a Col past the row's width gives an empty string rather than an error.
std::string TCsvStrings::GetCell(int Row, int Col) const {
    CheckDataRow(Row);
    if (Col < 0) ListIndexError(Col);
    return std::string(CellView(RawRow(Row), Col));
}

// Unlike GetCell, Col must be below FColCount; a shorter row is padded with empty cells up to Col.
void TCsvStrings::PutCell(int Row, int Col, std::string_view Value) {
    CheckDataRow(Row);
    if (Col < 0 || Col >= FColCount) ListIndexError(Col);
    Changing();
    TRow& Cells = FCells[size_t(RawRow(Row))];
    if (size_t(Col) >= Cells.size()) Cells.resize(size_t(Col) + 1);
    Cells[size_t(Col)] = Value;
    Changed();
}

// The raw row as stored: untrimmed and not padded to FColCount.
const TCsvStrings::TRow& TCsvStrings::GetRow(int Index) const {
    CheckRow(Index);
    return FCells[size_t(Index)];
}

// Overwrites the first cells only; cells past NewCells' length keep their values, so the stored
// row never shrinks.
void TCsvStrings::SetRow(int Index, const TRow& NewCells) {
    CheckRow(Index);
    Changing();
    TRow& Cells = FCells[size_t(Index)];
    if (NewCells.size() > Cells.size()) Cells.resize(NewCells.size());
    std::copy(NewCells.begin(), NewCells.end(), Cells.begin());
    Widen(Cells.size());
    Changed();
}

// One entry per data row, header excluded; cells missing from short rows come out empty, and
// trimmed when FTrim is set.
TCsvStrings::TRow TCsvStrings::GetColumn(int Index) const {
    if (Index < 0) ListIndexError(Index);
    TRow Column;
    Column.reserve(size_t(RowCount()));
    for (int r = 0; r < RowCount(); ++r) Column.emplace_back(CellView(RawRow(r), Index));
    return Column;
}

// Empty data rows are added until NewCells fits; rows beyond it keep their cells. The PutCell
// calls between BeginUpdate and EndUpdate notify nothing of their own, so one outer Changing and
// Changed pair covers the edit.
void TCsvStrings::SetColumn(int Index, const TRow& NewCells) {
    if (Index < 0 || Index >= FColCount) ListIndexError(Index);
    Changing();
    BeginUpdate();
    while (size_t(RowCount()) < NewCells.size()) AppendRow({});
    for (size_t r = 0; r < NewCells.size(); ++r) PutCell(int(r), Index, NewCells[r]);
    EndUpdate();
    Changed();
}

// Empty when headers are off, so a data row is never read as a header.
std::string TCsvStrings::GetHeader(int Index) const {
    if (Index < 0) ListIndexError(Index);
    if (!FHasHeaders || FCells.empty()) return {};
    return std::string(CellView(0, Index));
}

// Turning headers on makes an existing row 0 the header row, or adds an empty one; SetHasHeaders'
// own notifications fall inside the update and stay silent.
void TCsvStrings::SetHeader(int Index, std::string_view Value) {
    if (Index < 0) ListIndexError(Index);
    Changing();
    BeginUpdate();
    SetHasHeaders(true);
    if (FCells.empty()) AppendRow({});
    TRow& Cells = FCells.front();
    if (size_t(Index) >= Cells.size()) Cells.resize(size_t(Index) + 1);
    Cells[size_t(Index)] = Value;
    Widen(Cells.size());
    EndUpdate();
    Changed();
}

// Reads a data cell as hex text and turns it back into bytes with the same FBytesPrefix setting.
std::vector<uint8_t> TCsvStrings::GetBytes(int Row, int Col) const { return HexStrToBytes(GetCell(Row, Col), FBytesPrefix); }

// Row is raw, unlike GetCell; this is the last stored cell, not the cell at FColCount - 1.
std::string TCsvStrings::GetLastRowCell(int Row) const {
    CheckRow(Row);
    const TRow& Cells = FCells[size_t(Row)];
    return Cells.empty() ? std::string() : std::string(CellView(Row, int(Cells.size()) - 1));
}

// Takes a data-row number and returns Get of its raw row.
std::string TCsvStrings::GetRowText(int Index) const {
    CheckDataRow(Index);
    return Get(RawRow(Index));
}

// Case-insensitive match through CompareCells over the first FColCount columns of the data row; -1
// when none matches.
int TCsvStrings::ColumnOf(int Row, std::string_view S) const {
    CheckDataRow(Row);
    for (int c = 0; c < FColCount; ++c)
        if (CompareCells(CellView(RawRow(Row), c), S) == 0) return c;
    return -1;
}

// The first data row, header excluded, whose cell matches case-insensitively; -1 when none does.
int TCsvStrings::RowOf(int Column, std::string_view S) const {
    if (Column < 0) ListIndexError(Column);
    for (int r = 0; r < RowCount(); ++r)
        if (CompareCells(CellView(RawRow(r), Column), S) == 0) return r;
    return -1;
}

// Emits exactly FColCount cells joined by DelimText, missing ones empty. Text computes Delim and
// DelimText once and passes them for every row.
void TCsvStrings::RenderRow(std::string& Out, const TRow& Row, char32_t Delim, std::string_view DelimText) const {
    for (size_t c = 0; c < size_t(FColCount); ++c) {
        if (c) Out += DelimText;
        std::string_view Cell = c < Row.size() ? std::string_view(Row[c]) : std::string_view();
        if (FTrim) Cell = TrimControls(Cell);
        CsvQuoteCell(Out, Cell, Delim, FQuoteChar, FAlwaysQuote);
    }
}

// The estimate counts CRLF, delimiters and raw cell bytes per row; the extra sixteenth leaves room
// for quotes CsvQuoteCell adds.
std::string TCsvStrings::Text() const {
    const char32_t Delim = Delimiter();
    const std::string DelimText = CharText(Delim);
    size_t Estimate = 0;
    for (const TRow& Row : FCells) {
        Estimate += 2 + size_t(FColCount) * DelimText.size();
        for (const std::string& Cell : Row) Estimate += Cell.size();
    }
    std::string Out;
    Out.reserve(Estimate + Estimate / 16);
    for (size_t r = 0; r < FCells.size(); ++r) {
        if (r) Out += "\r\n";
        const size_t RowStart = Out.size();
        RenderRow(Out, FCells[r], Delim, DelimText);
        // A last row that renders to nothing would read back as a trailing line break, not a row.
        if (r + 1 == FCells.size() && Out.size() == RowStart && FQuoteChar != 0) {
            // E.g. with one column and a last row whose empty cell CsvQuoteCell writes as nothing,
            // the text ends in two quote characters instead of a bare line break.
            CsvAppendChar(Out, FQuoteChar);
            CsvAppendChar(Out, FQuoteChar);
        }
    }
    return Out;
}

// Changing fires once before the update. On a parse error EndUpdate still runs and the exception
// propagates without Changed, leaving the rows parsed so far.
void TCsvStrings::SetText(std::string_view Value) {
    Changing();
    BeginUpdate();
    try {
        FCells.clear();
        FColCount = 0;
        ParseText(Value);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    Changed();
}

// Empty text gives no rows. Each pass appends a row, the parser fills it from position i and
// returns where the next row starts.
void TCsvStrings::ParseText(std::string_view Text) {
    if (Text.empty()) return;
    const TCsvRowParser Parser(CharText(Delimiter()), CharText(FQuoteChar));
    size_t Previous = 0;
    for (size_t i = 0; i < Text.size();) {
        // Rows tend to be as wide as the one before; reserving the table's width instead would
        // cost width x rows for one wide row.
        TRow& Row = AppendRow({});
        Row.reserve(Previous);
        i = Parser.Parse(Text, i, Row);
        Widen(Row.size());
        Previous = Row.size();
    }
}

// Splits on the delimiter outside quote pairs and handles no line breaks. A part that starts with
// the quote is decoded by CsvReadQuoted, a part without quotes is taken as it is; an empty line
// gives one empty cell.
void TCsvStrings::ParseLine(std::string_view Line, std::vector<std::string>& Cells) const {
    Cells.clear();
    if (Line.empty()) {
        Cells.emplace_back();
        return;
    }
    const std::string Delim = CharText(Delimiter()), Quote = CharText(FQuoteChar);
    auto AddPart = [&](std::string_view Part, bool HasQuote) {
        std::string& Cell = Cells.emplace_back();
        if (!HasQuote) Cell = Part;
        else if (CsvAt(Part, 0, Quote)) CsvReadQuoted(Part, Quote.size(), Quote, Cell);
    };
    size_t Start = 0;
    bool InQuote = false, HasQuote = false;
    for (size_t i = 0; i < Line.size();) {
        if (CsvAt(Line, i, Quote)) {
            InQuote = !InQuote;
            HasQuote = true;
            i += Quote.size();
        } else if (!InQuote && CsvAt(Line, i, Delim)) {
            AddPart(Line.substr(Start, i - Start), HasQuote);
            i += Delim.size();
            Start = i;
            HasQuote = false;
        } else {
            ++i;
        }
    }
    AddPart(Line.substr(Start), HasQuote);
}

// SetEncoding comes before Text so that an automatic delimiter is chosen for the target code page.
// Each piece of about 1 MiB has its end pushed past UTF-8 continuation bytes, so no character is
// split between Encode calls.
template <class TSink> void TCsvStrings::WriteEncoded(uint32_t CodePage, TSink&& Sink) {
    auto Encoding = EncodingOf(CodePage);
    SetEncoding(CodePage);
    const std::string Text = this->Text();
    Sink(CsvByteOrderMark(CodePage));
    std::string Bytes;
    for (size_t Pos = 0; Pos < Text.size();) {
        size_t End = std::min(Text.size(), Pos + (size_t(1) << 20));
        while (End < Text.size() && IsUtf8Continuation(uint8_t(Text[End]))) ++End; // whole characters
        Bytes.clear();
        Encoding->Encode(std::string_view(Text).substr(Pos, End - Pos), Bytes);
        Sink(std::string_view(Bytes));
        Pos = End;
    }
}

// Code page 0 means 1200 here, whatever FEncoding holds; the stream is checked after every piece.
void TCsvStrings::SaveToStream(std::ostream& Stream, uint32_t CodePage) {
    WriteEncoded(CodePage ? CodePage : 1200, [&](std::string_view Bytes) {
        Stream.write(Bytes.data(), std::streamsize(Bytes.size()));
        if (!Stream) throw std::system_error(std::make_error_code(std::errc::io_error), "Cannot write the CSV stream");
    });
}

// Code page 0 means the list's FEncoding, or 1200 when that is unset.
void TCsvStrings::SaveToFile(const std::string& FileName, uint32_t CodePage) {
    if (!CodePage) CodePage = FEncoding ? FEncoding : 1200;
    EncodingOf(CodePage); // an unknown code page fails before the file is touched
    TQXOutputFile Out(FileName, TQXOutputFile::Whole);
    WriteEncoded(CodePage, [&](std::string_view Bytes) { Out.Write(Bytes.data(), Bytes.size()); });
    Out.Close();
}

// With a given code page its own byte order mark is skipped when present; with 0 the mark chooses
// the code page and the bytes to skip, and no mark means 65001. SetEncoding precedes SetText so
// that parsing uses this encoding's automatic delimiter.
void TCsvStrings::LoadFromBytes(const uint8_t* Data, size_t Size, uint32_t CodePage) {
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    size_t Skip = 0;
    if (CodePage) {
        const std::string_view Mark = CsvByteOrderMark(CodePage);
        if (!Mark.empty() && Bytes.substr(0, Mark.size()) == Mark) Skip = Mark.size();
    } else {
        CodePage = CsvDetectByteOrderMark(Bytes, Skip);
        if (!CodePage) CodePage = 65001; // the system's ANSI code page on this platform
    }
    auto Encoding = EncodingOf(CodePage);
    SetEncoding(CodePage);
    std::string Text;
    CsvDecodeToUtf8(*Encoding, Data + Skip, Size - Skip, Text);
    SetText(Text);
}

// An unknown code page fails before any reading. The buffer is drained in 1 MiB reads until sgetn
// returns nothing; the stream's state flags are not consulted.
void TCsvStrings::LoadFromStream(std::istream& Stream, uint32_t CodePage) {
    if (CodePage) EncodingOf(CodePage);
    std::string Bytes;
    std::streambuf* Buffer = Stream.rdbuf();
    if (!Buffer) throw std::system_error(std::make_error_code(std::errc::io_error), "Cannot read the CSV stream");
    for (;;) {
        const size_t Old = Bytes.size();
        Bytes.resize(Old + (size_t(1) << 20));
        const std::streamsize Got = Buffer->sgetn(Bytes.data() + Old, std::streamsize(size_t(1) << 20));
        Bytes.resize(Old + size_t(std::max<std::streamsize>(Got, 0)));
        if (Got <= 0) break;
    }
    LoadFromBytes(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), CodePage);
}

// The code page is checked before the whole file is read into Buffer.
void TCsvStrings::LoadFromFile(const std::string& FileName, uint32_t CodePage) {
    if (CodePage) EncodingOf(CodePage);
    TQXFileBuffer Buffer;
    ReadWholeFile(FileName, Buffer);
    LoadFromBytes(Buffer.data(), Buffer.size(), CodePage);
}

// Case folding is ICU's simple default folding per code point; no locale collation (punctuation
// and accents order by code point).
int TCsvStrings::CompareCells(std::string_view A, std::string_view B) {
    // Compares folded code points, so "ABC" equals "abc"; when one side runs out first it sorts
    // lower, e.g. "ab" before "abc". Stray bytes compare by their byte value.
    size_t i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        char32_t Ca = NextChar(A, i), Cb = NextChar(B, j);
        Ca = Ca < 0x80 ? AsciiLower(Ca) : char32_t(u_foldCase(UChar32(Ca), U_FOLD_CASE_DEFAULT));
        Cb = Cb < 0x80 ? AsciiLower(Cb) : char32_t(u_foldCase(UChar32(Cb), U_FOLD_CASE_DEFAULT));
        if (Ca != Cb) return Ca < Cb ? -1 : 1;
    }
    if (i < A.size()) return 1;
    if (j < B.size()) return -1;
    return 0;
}

// QuickSort hands raw row indices to the comparator, which is why the lambda reads CellView
// directly.
void TCsvStrings::Sort(int Column) {
    if (Column < 0 || Column >= FColCount) ListIndexError(Column);
    CustomSort(Column, [](const TCsvStrings& List, int Col, int RowA, int RowB) {
        return CompareCells(List.CellView(RowA, Col), List.CellView(RowB, Col));
    });
}

// The header row stays first; fewer than two rows send no notification. Rows equal under Compare
// may change order.
void TCsvStrings::CustomSort(int Column, const TCellstSortCompare& Compare) {
    if (Count() < 2) return;
    Changing();
    const int First = FHasHeaders ? 1 : 0;
    QuickSort(First, Count() - 1, Column, Compare);
    Changed();
}

// Hoare partition around the middle row, the pivot index following its row through the swaps;
// the smaller side recurses so that the depth stays logarithmic.
void TCsvStrings::QuickSort(int L, int R, int Column, const TCellstSortCompare& Compare) {
    for (;;) {
        // P is an index, not a copy of the pivot cell, so it must follow its row through swaps;
        // otherwise later comparisons would read another row.
        int I = L, J = R, P = L + (R - L) / 2;
        do {
            while (Compare(*this, Column, I, P) < 0) ++I;
            while (Compare(*this, Column, J, P) > 0) --J;
            if (I <= J) {
                if (I != J) std::swap(FCells[size_t(I)], FCells[size_t(J)]);
                if (P == I) P = J;
                else if (P == J) P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        // E.g. when partitioning rows 1..10 leaves 1..3 and 5..10, rows 1..3 recurse and the loop
        // goes on with L = 5.
        if (J - L < R - I) {
            if (L < J) QuickSort(L, J, Column, Compare);
            if (I >= R) return;
            L = I;
        } else {
            if (I < R) QuickSort(I, R, Column, Compare);
            if (L >= J) return;
            R = J;
        }
    }
}
