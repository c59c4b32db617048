#pragma once
// The rows of a delimited text file, read as a stream: the file is decoded piece by piece and only
// a window of rows around the one asked for is held, so that reading a big CSV costs a few
// megabytes, not a string per cell. Rows are read in order; asking for a row before the window
// reads the file again from its start. Sorting holds the whole text instead (8 bytes a row more).
// Rows split as the CSV table splits them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/uStream.h"
#include "csv/uCsvRowParser.h"

class TQXEncoding;

class TCsvRows {
public:
    // A row's cells: views valid as long as the row is (see GetRow).
    using TRow = std::vector<std::string_view>;

    // Delimiter 0: the table's automatic choice for the code page read.
    TCsvRows(char32_t Delimiter, char32_t Quote);
    ~TCsvRows();
    TCsvRows(const TCsvRows&) = delete;
    TCsvRows& operator=(const TCsvRows&) = delete;

    // Reads FileName once through, as text in CodePage (its byte-order mark skipped; 0: the
    // encoding of a UTF mark, else UTF-8; bad UTF-8 bytes become U+FFFD), to count its rows and
    // cells, handing every row to EachRow when given; throws std::invalid_argument for an unknown
    // code page, std::system_error naming the file.
    void LoadFromFile(const std::string& FileName, uint32_t CodePage, const std::function<void(const TRow&)>& EachRow = {});
    // The delimiter in force (the automatic one resolved).
    char32_t Delimiter() const { return FDelimiter; }
    char32_t QuoteChar() const { return FQuote; }

    int Count() const { return FCount + FEmptyRows; }
    // The widest row's cell count.
    int ColCount() const { return FColCount; }
    // The cells of row Index; valid until the second call for another row after it. Throws the
    // table's index error; std::system_error when the file can no longer be read.
    const TRow& GetRow(int Index) const;
    // Appends an empty row.
    void AddEmptyRow() { ++FEmptyRows; }
    // Puts the file's rows in the order of Less on row indices (a strict weak order); the whole
    // text is held from then on.
    template <class TLess> void SortRows(TLess Less);

private:
    void HoldWholeText();
    void Rewind() const;
    // Decodes the next piece of the file onto the window's text; false at the end of the file.
    bool DecodeMore() const;
    // Finds the end of the row after the last known one (parsing it into Row); false at the end.
    bool ReadAhead(TCsvRowView& Row) const;
    void DropRowsBefore(int Index) const;
    struct TCached;
    TCached& CacheSlot(int Index) const;

    char32_t FDelimiter, FQuote;
    std::string FFileName;
    std::shared_ptr<const TQXEncoding> FEncoding;
    TCsvRowParser FParser{",", "\""};
    int FCount = 0, FColCount = 0, FEmptyRows = 0;

    // The stream: the file, where its next piece starts, bytes of a character cut by the last piece.
    mutable std::unique_ptr<TQXInputFile> FFile;
    mutable int64_t FFilePos = 0;
    mutable std::vector<uint8_t> FHeld;
    mutable TQXFileBuffer FPiece;
    mutable int64_t FFileSize = 0;
    // The window: text from the start of row FFirst on, the starts of the rows known (FFirst on),
    // and where the next row begins.
    mutable std::string FText;
    mutable int FFirst = 0;
    mutable std::vector<size_t> FStarts;
    mutable size_t FNext = 0;
    // After sorting: the whole text, and where each row (in sorted order) starts.
    bool FWhole = false;
    std::vector<uint64_t> FOrder;

    // The two rows parsed last, each with a copy of its text (the window moves on).
    struct TCached {
        int Index = -1;
        TCsvRowView View;
        std::string Text;
    };
    mutable TCached FCache[2];
    mutable int FOlder = 0;
};

#include <algorithm>

template <class TLess> void TCsvRows::SortRows(TLess Less) {
    HoldWholeText();
    std::vector<int> Order(static_cast<size_t>(FCount));
    for (size_t i = 0; i < Order.size(); ++i) Order[i] = int(i);
    std::stable_sort(Order.begin(), Order.end(), Less);
    std::vector<uint64_t> Starts(Order.size());
    for (size_t i = 0; i < Order.size(); ++i) Starts[i] = FOrder[size_t(Order[i])];
    FOrder = std::move(Starts);
    FCache[0].Index = FCache[1].Index = -1;
}
