/*
 * Runs, row by row, the right-to-left search for the last text column that Detect runs over the
 * whole table, with one search per start column and searches merged once they meet. It also tracks
 * whether column 0 holds row numbers in every row, which columns carry a J field, and the first
 * row whose column-0 name comes back after another name. Every row goes through Row before Finish,
 * Marked or CheckRowsTogether read the results.
 */
#include "csv/uCsvLayoutScan.h"

#include <algorithm>

#include "base/uExceptions.h"
#include "csv/uCsvRawCell.h"
#include "strings/uStrings.h"

void TQXCsvLayoutScan::Row(const TRow& Cells) {
    auto CellAt = [&](int Col) { return Col >= 0 && size_t(Col) < Cells.size() ? Cells[size_t(Col)] : std::string_view(); };
    ++FRows;
    int64_t Number;
    FRowNumbers = FRowNumbers && TQXCsvLayout::IsRowNumber(CellAt(0), Number);
    // Columns new to this row were empty in every row before: their searches start here.
    for (int Col = FWidth; Col < int(Cells.size()); ++Col) {
        FActive.push_back({Col, {Col}});
        FStoppedAt.push_back(Running);
        FMarkedCol.push_back(false);
    }
    FWidth = std::max(FWidth, int(Cells.size()));
    for (size_t s = 0; s < FActive.size();) {
        TSearch& Search = FActive[s];
        bool Stopped = false;
        // An empty cell leaves the search at its column for the next row, as Detect moves to the
        // next row there; a raw-data cell moves it one column left within this row.
        while (Search.Col >= 0) {
            const std::string_view Text = CellAt(Search.Col);
            if (Text.empty()) break;
            if (!TQXCsvRawCell::Parse(Text).Any()) {
                Stopped = true;
                break;
            }
            --Search.Col;
        }
        // A text cell ends the search at its column, and running past column 0 ends it at -1;
        // every start that led here gets that answer.
        if (Stopped || Search.Col < 0) {
            for (int Start : Search.Starts) FStoppedAt[size_t(Start)] = Search.Col;
            FActive.erase(FActive.begin() + std::ptrdiff_t(s));
            continue;
        }
        // Searches that meet go on as one.
        auto Same = std::find_if(FActive.begin(), FActive.begin() + std::ptrdiff_t(s),
                                 [&](const TSearch& Other) { return Other.Col == Search.Col; });
        if (Same != FActive.begin() + std::ptrdiff_t(s)) {
            Same->Starts.insert(Same->Starts.end(), Search.Starts.begin(), Search.Starts.end());
            FActive.erase(FActive.begin() + std::ptrdiff_t(s));
            continue;
        }
        ++s;
    }
    // The cheap find for 'J' spares a parse of cells that cannot hold that field; a column once
    // marked stays marked.
    for (size_t Col = 0; Col < Cells.size(); ++Col)
        if (!FMarkedCol[Col] && Cells[Col].find('J') != std::string_view::npos) FMarkedCol[Col] = TQXCsvRawCell::Parse(Cells[Col]).Assigned[rkJ];
    const std::string_view Name = CellAt(0);
    // Only the first apart row is kept; rows with an empty name, or with the previous row's name
    // as written, add nothing. Backslashes count as slashes in the set of seen names.
    if (FApartRow >= 0 || Name.empty() || (FAny && Name == FPrevious)) return;
    std::string Key(Name);
    std::replace(Key.begin(), Key.end(), '\\', '/');
    if (!FSeen.insert(std::move(Key)).second) {
        FApartName = std::string(Name);
        FApartRow = FRows - 1;
    }
    FPrevious = std::string(Name);
    FAny = true;
}

// As Detect's search: from the last column down; a search that reaches the end of the file too
// close to the table's end starts again one column further left.
int TQXCsvLayoutScan::LastTextColumn() const {
    int Start = FWidth - 1;
    for (;;) {
        if (Start < 0) return -1;
        int Col = FStoppedAt[size_t(Start)];
        if (Col != Running) return Col;
        for (const TSearch& Search : FActive)
            if (std::find(Search.Starts.begin(), Search.Starts.end(), Start) != Search.Starts.end()) Col = Search.Col;
        // With FWidth 5, a search from column 4 still running at column 3 leaves 5 - 3 = 2 columns
        // to the end, too few, so the search that started from column 2 decides.
        if (FWidth - Col < 3 && Col >= 0) Start = Col - 1;
        else return Col;
    }
}

bool TQXCsvLayoutScan::Finish(TQXCsvLayout& Layout) const {
    if (FRowNumbers && FRows > 0) return false;
    Layout = TQXCsvLayout();
    if (!TQXCsvLayout::PlaceTexts(1, LastTextColumn(), FWidth, Layout)) throw EQuorixError(QXStrings::SCsvInvalid);
    return true;
}

bool TQXCsvLayoutScan::Marked(const TQXCsvLayout& Layout) const {
    auto At = [&](int Col) { return Col >= 0 && size_t(Col) < FMarkedCol.size() && FMarkedCol[size_t(Col)]; };
    return At(Layout.RawCol()) || At(Layout.TailCol());
}

void TQXCsvLayoutScan::CheckRowsTogether() const {
    if (FApartRow >= 0)
        throw EQuorixError(QXStrings::Format(QXStrings::SCsvRowsApart, {FApartName, std::to_string(FApartRow + 1)}));
}
