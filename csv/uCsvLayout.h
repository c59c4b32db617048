#pragma once
// Where the columns of a CSV written by the export lie: an optional index column, the file
// column, the text columns, then the raw and tail cells.
#include <cstdint>
#include <string_view>

class TCsvRows;

struct TQXCsvLayout {
    bool Indexed = false;
    int FirstTextCol = 1, LastTextCol = 0, TextCols = 0;
    int FileCol() const { return FirstTextCol - 1; }
    int RawCol() const { return LastTextCol + 1; }
    int TailCol() const { return LastTextCol + 2; }

    // Finds the layout of Table's rows; throws EQuorixError (SCsvInvalid) when no raw column can
    // be told apart from the texts.
    static TQXCsvLayout Detect(const TCsvRows& Table);
    // A row number as the export writes it: decimal digits without sign or leading zero.
    static bool IsRowNumber(std::string_view Text, int64_t& Value);
    // Places the text columns from First up to the raw column, given the last text column found;
    // false when none remain.
    static bool PlaceTexts(int First, int LastText, int Width, TQXCsvLayout& Layout);
};

// Puts the rows back into the order of their index column (the translator may have sorted them).
void SortByIndexColumn(TCsvRows& Table);
