#pragma once
// An in-memory table of text cells that reads and writes delimited text (CSV and tab-separated).
// Cells are UTF-8; the delimiter and quote character are code points. Rows are numbered two ways:
// raw rows (the header row included) and data rows (raw row minus 1 when HasHeaders).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The position of a cell or row that an add operation made, in raw rows.
struct TCellCoord {
    int32_t Row = 0;
    int32_t Col = 0;
};

class TCsvStrings;
// Orders the raw rows A and B of a table by Column: below zero, zero or above zero.
using TCellstSortCompare = std::function<int(const TCsvStrings& List, int Column, int RowA, int RowB)>;
// A notification of a change; Sender is the table.
using TCsvNotifyEvent = std::function<void(TCsvStrings& Sender)>;

// Index errors throw std::out_of_range "List index out of bounds (N)"; an unknown code page
// throws std::invalid_argument; file errors throw std::system_error naming the file.
class TCsvStrings {
public:
    using TRow = std::vector<std::string>;

    // An empty table with the automatic delimiter; Trim strips characters <= U+0020 around cells read.
    explicit TCsvStrings(bool Trim = false);
    // An empty table with a fixed delimiter (a non-zero one switches AutoDelimiter off) and quote character.
    TCsvStrings(char32_t Delimeter, char32_t QuoteChar, bool Trim = false);
    TCsvStrings(const TCsvStrings&) = delete;
    TCsvStrings& operator=(const TCsvStrings&) = delete;
    TCsvStrings(TCsvStrings&&) = default;
    TCsvStrings& operator=(TCsvStrings&&) = default;

    // Replaces the content with Source's lines (padded to its width, trimmed as it reads them) and
    // copies its delimiter, quote, encoding, AlwaysQuote, AutoDelimiter, BytesPrefix and HasHeaders.
    void Assign(const TCsvStrings& Source);
    // Replaces the content with the lines, each parsed as ParseLine does.
    void Assign(const std::vector<std::string>& Lines);

    // The raw row count, header row included.
    int Count() const { return int(FCells.size()); }
    // Raw row Index rendered as a line; throws the index error.
    std::string Get(int Index) const;
    // Replaces raw row Index with S parsed as one line; throws the index error.
    void Put(int Index, std::string_view S);
    // Inserts S parsed as one line before raw row Row (0..Count); throws the index error.
    void Insert(int Row, std::string_view Value);
    // Inserts a cell into raw row Row: Col < 0 appends, inside the row shifts the rest right, beyond
    // the row pads with empty cells; throws the index error for Row.
    void Insert(int Row, int Col, std::string_view Value);
    // Deletes raw row Row; throws the index error.
    void Delete(int Row);
    // Drops every row and resets ColCount to 0; no notification when already empty.
    void Clear();

    // Appends Value as the last cell of raw row Row; throws the index error.
    TCellCoord Add(int Row, std::string_view Value);
    // Appends a cell to the last raw row (an empty table gets a row first); never fails.
    TCellCoord AddCell(std::string_view Value);
    // As AddCell(string), with the number written as "%g" does (3 gives "3").
    TCellCoord AddCell(double Value);
    // As AddCell(string), with the bytes written as BytesPrefix and hexadecimal digits.
    TCellCoord AddCell(const std::vector<uint8_t>& Value);
    // Appends the bytes as a hexadecimal cell to the last raw row; Row is not used (see AddCell).
    TCellCoord AddBytes(int Row, const std::vector<uint8_t>& Value);
    // Extends the last raw row by CellCount empty cells; returns the last cell of that row.
    TCellCoord AddCells(int CellCount);
    // Appends a row of CellCount empty cells; the column is 0, or -1 for no cells.
    TCellCoord AddRow(int CellCount = 0);
    // Appends a row parsed from one line (see ParseLine); the column is 0.
    TCellCoord AddRow(std::string_view Value);
    // Appends a row holding Cells; the column is 0, or -1 for no cells.
    TCellCoord AddRow(TRow Cells);
    TCellCoord AddRow(std::initializer_list<std::string> Cells) { return AddRow(TRow(Cells)); }

    // The cell of data row Row (trimmed when Trim); "" beyond the row's end; throws the index
    // error for a missing row or a negative column.
    std::string GetCell(int Row, int Col) const;
    // Writes a cell of data row Row, lengthening a short row; throws the index error unless the
    // row exists and Col is below ColCount.
    void PutCell(int Row, int Col, std::string_view Value);
    // The stored cells of raw row Index, valid until the next change; throws the index error.
    const TRow& GetRow(int Index) const;
    // Overwrites the first cells of raw row Index, lengthening it when NewCells is longer; throws
    // the index error.
    void SetRow(int Index, const TRow& NewCells);
    // One cell per data row; throws the index error for a negative column.
    TRow GetColumn(int Index) const;
    // Writes one cell per data row, adding rows when NewCells is longer than RowCount; throws the
    // index error unless Index is below ColCount.
    void SetColumn(int Index, const TRow& NewCells);
    // The header cell; "" without a header row; throws the index error for a negative index.
    std::string GetHeader(int Index) const;
    // Writes a header cell, switching HasHeaders on and lengthening the header row as needed;
    // throws the index error for a negative index.
    void SetHeader(int Index, std::string_view Value);
    // The cell read back as bytes after BytesPrefix (empty without it); throws as GetCell.
    std::vector<uint8_t> GetBytes(int Row, int Col) const;
    // The last cell of raw row Row ("" for an empty row); throws the index error.
    std::string GetLastRowCell(int Row) const;
    // Data row Index rendered as a line; throws the index error.
    std::string GetRowText(int Index) const;
    // The first column whose cell in data row Row equals S ignoring case, else -1; throws the
    // index error for a missing row.
    int ColumnOf(int Row, std::string_view S) const;
    // The first data row whose cell in Column equals S ignoring case, else -1; throws the index
    // error for a negative column.
    int RowOf(int Column, std::string_view S) const;
    // Insert(Row, Value) by data row (0..RowCount); throws the index error.
    void InsertRow(int Row, std::string_view Value);
    // Insert(Row, Col, Value) by data row; throws the index error for Row.
    void InsertCell(int Row, int Col, std::string_view Value);
    // Raises ColCount to Value; a smaller value changes nothing.
    void SetColCount(int Value);

    // Every raw row rendered as a line, joined by CR LF, no line break after the last.
    std::string Text() const;
    // Replaces the content with the rows and cells parsed from a whole text.
    void SetText(std::string_view Value);
    // Always "" (the table is written through Text).
    std::string DelimitedText() const { return {}; }
    // As SetText.
    void SetDelimitedText(std::string_view Value) { SetText(Value); }
    // Splits one line at the delimiter (not inside quotes) into Cells; a part holding the quote
    // character becomes its quoted part, so one that does not start with it becomes empty; an
    // empty line gives one empty cell.
    void ParseLine(std::string_view Line, std::vector<std::string>& Cells) const;

    // Writes the byte-order mark and Text in code page CodePage (0: UTF-16 LE, 1200), which
    // becomes the table's encoding; throws std::invalid_argument or std::system_error.
    void SaveToStream(std::ostream& Stream, uint32_t CodePage = 0);
    // As SaveToStream into a temporary file renamed over FileName (0: the table's encoding, else
    // 1200); throws std::invalid_argument or std::system_error naming the file.
    void SaveToFile(const std::string& FileName, uint32_t CodePage = 0);
    // Reads the whole stream as text in CodePage (its byte-order mark skipped), or with 0 in the
    // encoding of a UTF-8/UTF-16 byte-order mark, else UTF-8; bad UTF-8 bytes become U+FFFD.
    // Throws std::invalid_argument for an unknown code page, std::system_error for a read error.
    void LoadFromStream(std::istream& Stream, uint32_t CodePage = 0);
    // As LoadFromStream from a file; throws std::system_error naming the file.
    void LoadFromFile(const std::string& FileName, uint32_t CodePage = 0);

    // Sorts the data rows by Column with CompareCells; throws the index error unless Column is
    // below ColCount.
    void Sort(int Column);
    // Sorts the data rows (the header row stays first) with Compare on raw row indices; nothing
    // happens for fewer than two raw rows.
    void CustomSort(int Column, const TCellstSortCompare& Compare);
    // Compares two cells ignoring case (simple Unicode case folding, then code point order).
    static int CompareCells(std::string_view A, std::string_view B);

    bool AlwaysQuote() const { return FAlwaysQuote; }
    void SetAlwaysQuote(bool Value) { FAlwaysQuote = Value; }
    bool AutoDelimiter() const { return FAutoDelimiter; }
    void SetAutoDelimiter(bool Value) { FAutoDelimiter = Value; }
    const std::string& BytesPrefix() const { return FBytesPrefix; }
    void SetBytesPrefix(std::string_view Value) { FBytesPrefix = Value; }
    // The table's width: the longest row since the last Clear.
    int ColCount() const { return FColCount; }
    // The delimiter in force: the fixed one, or with AutoDelimiter the locale's list separator
    // (no encoding, a single-byte code page or UTF-8) or a tab (other encodings).
    char32_t Delimiter() const;
    // Sets the delimiter; a non-zero one switches AutoDelimiter off, 0 leaves it as it is.
    void SetDelimiter(char32_t Value);
    char32_t QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char32_t Value) { FQuoteChar = Value; }
    bool HasHeaders() const { return FHasHeaders; }
    // Switching on in an empty table adds an empty header row.
    void SetHasHeaders(bool Value);
    // The data row count.
    int RowCount() const;
    bool Trim() const { return FTrim; }
    // The code page of the last load or save, 0 before any.
    uint32_t Encoding() const { return FEncoding; }
    int Capacity() const { return FCapacity; }
    // Reserves row slots; throws std::out_of_range "List capacity out of bounds (N)" below Count.
    void SetCapacity(int Value);

    // Suppresses OnChanging and OnChange until the matching EndUpdate.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() {
        if (FUpdateCount > 0) --FUpdateCount;
    }
    int UpdateCount() const { return FUpdateCount; }

    // Fired before and after every change while no update is in progress.
    TCsvNotifyEvent OnChanging;
    TCsvNotifyEvent OnChange;

private:
    void Changing();
    void Changed();
    void CheckRow(int Row) const;
    void CheckDataRow(int Row) const;
    int RawRow(int DataRow) const { return DataRow + (FHasHeaders ? 1 : 0); }
    std::string_view CellView(int RawRow, int Col) const;
    void Widen(size_t Width);
    void GrowFor(size_t Rows);
    TRow& AppendRow(TRow&& Row);
    void InsertRaw(int Row, TRow&& Cells);
    void RenderRow(std::string& Out, const TRow& Row, char32_t Delim, std::string_view DelimText) const;
    void ParseText(std::string_view Text);
    void SetEncoding(uint32_t CodePage);
    void LoadFromBytes(const uint8_t* Data, size_t Size, uint32_t CodePage);
    template <class TSink> void WriteEncoded(uint32_t CodePage, TSink&& Sink);
    void QuickSort(int L, int R, int Column, const TCellstSortCompare& Compare);

    bool FTrim;
    bool FAlwaysQuote = false;
    bool FAutoDelimiter = true;
    bool FHasHeaders = false;
    std::string FBytesPrefix = "0x";
    int FCapacity = 0;
    std::vector<TRow> FCells;
    int FColCount = 0;
    char32_t FDelimiter = 0;
    char32_t FQuoteChar = U'"';
    uint32_t FEncoding = 0;
    int FUpdateCount = 0;
    mutable char32_t FAutoDelimiterCache = 0; // the automatic delimiter of FEncoding, 0 = not yet known
};
