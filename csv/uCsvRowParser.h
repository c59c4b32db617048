#pragma once
// Reads one row of delimited text: the one parser of the CSV table and of the row store, so that
// both split a text into the same rows and cells.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Whether Text holds What at i.
bool CsvAt(std::string_view Text, size_t i, std::string_view What);
// Reads a quoted part whose opening quote ends before i: up to the closing quote, a doubled quote
// giving one, the rest of Text when the closing quote is missing. Returns the position after it.
size_t CsvReadQuoted(std::string_view Text, size_t i, std::string_view Quote, std::string& Out);

// The cells of one row as views: most are slices of the parsed text; a cell that is not (a quoted
// part with a doubled quote, text after a closing quote) is held in Own.
struct TCsvRowView {
    std::vector<std::string_view> Cells;
    std::string Own;
};

class TCsvRowParser {
public:
    // Delimiter and quote as UTF-8 text (one code point each).
    TCsvRowParser(std::string Delimiter, std::string Quote);
    // Reads the row that starts at Pos (below Text's size) into Row, reusing the strings Row holds:
    // cells split at the delimiter outside a leading quoted part, a quoted part up to its closing
    // quote (a doubled quote gives one; line breaks inside it belong to the cell). Returns the
    // position after the row's line break (CR, LF or CR LF), or Text's size. A delimiter that ends
    // the text ends one more, empty cell. Never fails.
    size_t Parse(std::string_view Text, size_t Pos, std::vector<std::string>& Row) const;
    // As Parse, into views of Text (valid while Text is) and of Row.Own.
    size_t Parse(std::string_view Text, size_t Pos, TCsvRowView& Row) const;

private:
    // Where the cell that starts at i ends (the delimiter, CR, LF or the end of Text).
    size_t CellEnd(std::string_view Text, size_t i) const;
    std::string FDelim, FQuote;
    bool FStop[256] = {};
    unsigned long long FDelimBytes = 0; // the delimiter's first byte in every byte
};
