#include "csv/uCsvLayout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/uExceptions.h"
#include "base/uVariant.h"
#include "csv/uCsvRows.h"
#include "csv/uCsvRawCell.h"
#include "strings/uStrings.h"

namespace {

std::string_view CellOf(const TCsvRows& Table, int Row, int Col) {
    const TCsvRows::TRow& R = Table.GetRow(Row);
    return Col >= 0 && size_t(Col) < R.size() ? R[size_t(Col)] : std::string_view();
}

// Column 0 holds distinct row numbers. A file column repeats its names over a file's rows, and
// names such as "0001" are no row numbers as the export writes them.
bool HoldsRowNumbers(const TCsvRows& Table) {
    const int Rows = Table.Count();
    if (Rows == 0) return false;
    std::vector<int64_t> Numbers(static_cast<size_t>(Rows));
    for (int r = 0; r < Rows; ++r)
        if (!TQXCsvLayout::IsRowNumber(CellOf(Table, r, 0), Numbers[size_t(r)])) return false;
    std::sort(Numbers.begin(), Numbers.end());
    return std::adjacent_find(Numbers.begin(), Numbers.end()) == Numbers.end();
}

// The last text column: the first column from the right whose cells are not all raw-data cells,
// with at least three columns from it to the table's end.
int LastTextColumn(const TCsvRows& Table) {
    const int Rows = Table.Count(), Width = Table.ColCount();
    int c = Width - 1;
    for (int Row = 0; c >= 0;) {
        while (Row < Rows) {
            const std::string_view Text = CellOf(Table, Row, c);
            if (Text.empty()) ++Row;
            else if (TQXCsvRawCell::Parse(Text).Any()) {
                if (--c < 0) break;
            } else {
                break;
            }
        }
        if (Row == Rows && Width - c < 3 && c >= 0) {
            Row = 0;
            --c;
            continue;
        }
        break;
    }
    return c;
}

// The most text cells any row declares in its raw cell: an array's count or a row's cell count.
int64_t MostDeclaredCells(const TCsvRows& Table, int RawCol) {
    int64_t Most = 0, Count;
    for (int r = 0; r < Table.Count(); ++r) {
        const std::string_view Text = CellOf(Table, r, RawCol);
        if (Text.empty()) continue;
        TQXCsvRawCell Raw = TQXCsvRawCell::Parse(Text);
        Most = std::max<int64_t>(Most, Raw.DeclaredCells());
        if (Raw.Assigned[rkC] && TryStrToInt64(Raw.Value[rkC], Count)) Most = std::max(Most, Count);
    }
    return Most;
}

} // namespace

bool TQXCsvLayout::IsRowNumber(std::string_view Text, int64_t& Value) {
    if (Text.empty() || Text.size() > 18 || Text[0] == '0') return false;
    for (char C : Text)
        if (C < '0' || C > '9') return false;
    return TryStrToInt64(Text, Value);
}

bool TQXCsvLayout::PlaceTexts(int First, int LastText, int Width, TQXCsvLayout& Layout) {
    Layout.FirstTextCol = First;
    Layout.LastTextCol = LastText;
    Layout.TextCols = LastText - First + 1;
    if (Layout.TextCols >= 1) return true;
    if (Width - LastText - 1 <= 2) return false;
    // Texts that look like raw cells everywhere: the raw and tail columns are the last two.
    Layout.TextCols = Width - LastText - 3;
    Layout.LastTextCol = First + Layout.TextCols - 1;
    return true;
}

TQXCsvLayout TQXCsvLayout::Detect(const TCsvRows& Table) {
    const int Width = Table.ColCount();
    const int LastText = LastTextColumn(Table);
    TQXCsvLayout Layout;
    // With an index column the texts start one column later: the rows must still have room for
    // every text cell their raw cells declare.
    if (HoldsRowNumbers(Table) && PlaceTexts(2, LastText, Width, Layout) &&
        MostDeclaredCells(Table, Layout.RawCol()) <= Layout.TextCols) {
        Layout.Indexed = true;
        return Layout;
    }
    if (!PlaceTexts(1, LastText, Width, Layout)) throw EQuorixError(QXStrings::SCsvInvalid);
    return Layout;
}

void SortByIndexColumn(TCsvRows& Table) {
    // The keys once, not per comparison: a row's cells are parsed each time they are asked for.
    std::vector<int64_t> Keys(size_t(Table.Count()), 0);
    for (int r = 0; r < Table.Count(); ++r) TryStrToInt64(CellOf(Table, r, 0), Keys[size_t(r)]);
    Table.SortRows([&](int A, int B) { return Keys[size_t(A)] < Keys[size_t(B)]; });
}
