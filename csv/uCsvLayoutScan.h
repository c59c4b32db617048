#pragma once
// Finds the layout of a CSV while its rows stream past once, so that the import need not read the
// file again to find its columns. It gives the layout TQXCsvLayout::Detect finds, for files
// without an index column; a file whose first column holds row numbers is left to Detect (which
// then sorts it), and so is what only the whole table can tell.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "csv/uCsvLayout.h"

class TQXCsvLayoutScan {
public:
    using TRow = std::vector<std::string_view>;
    // Takes the next row of the file.
    void Row(const TRow& Cells);
    // False when the file's first column holds row numbers (then Detect decides). Otherwise
    // Layout is the file's layout; throws EQuorixError (SCsvInvalid) when there is none.
    bool Finish(TQXCsvLayout& Layout) const;
    // Whether a raw or tail cell of Layout carries a completeness marker.
    bool Marked(const TQXCsvLayout& Layout) const;
    // Throws EQuorixError (SCsvRowsApart) when the rows of a file were not together, for the file
    // column of a layout without an index column.
    void CheckRowsTogether() const;

private:
    // The search for the last text column, run from every start column at once: a state is the
    // column the search stands at, with the start columns that lead there.
    struct TSearch {
        int Col;
        std::vector<int> Starts;
    };
    int LastTextColumn() const;

    int FRows = 0, FWidth = 0;
    bool FRowNumbers = true;
    std::vector<TSearch> FActive;
    std::vector<int> FStoppedAt;  // by start column: where its search stopped, or Running
    std::vector<char> FMarkedCol; // by column: a cell with a completeness marker
    // The rows-together check of the file column.
    std::set<std::string> FSeen;
    std::string FPrevious;
    bool FAny = false;
    std::string FApartName;
    int FApartRow = -1;
    static constexpr int Running = -2;
};
