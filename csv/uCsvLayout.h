#pragma once
// Where the columns of a CSV written by the export lie: an optional index column, the file
// column, the text columns, then the raw and tail cells.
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
};

// Puts the rows back into the order of their index column (the translator may have sorted them).
void SortByIndexColumn(TCsvRows& Table);
