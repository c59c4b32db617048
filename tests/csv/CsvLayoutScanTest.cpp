// The layout found while a CSV streams past once is the layout the whole table gives, on tables
// made to trip the column search: raw-looking texts, ragged rows, a width that grows late.
#include <gtest/gtest.h>

#include <random>

#include "TestUtil.h"
#include "csv/uCsvLayout.h"
#include "csv/uCsvLayoutScan.h"
#include "csv/uCsvRawCell.h"
#include "csv/uCsvRows.h"
#include "strings/uStrings.h"

using namespace QXTest;

namespace {

// What a search gives: the layout, or the message it failed with.
struct TFound {
    TQXCsvLayout Layout;
    std::string Error;
    bool Marked = false;
};

void ExpectSame(const TFound& Scan, const TFound& Whole) {
    EXPECT_EQ(Scan.Error, Whole.Error);
    if (!Whole.Error.empty()) return;
    EXPECT_EQ(Scan.Layout.FirstTextCol, Whole.Layout.FirstTextCol);
    EXPECT_EQ(Scan.Layout.LastTextCol, Whole.Layout.LastTextCol);
    EXPECT_EQ(Scan.Layout.TextCols, Whole.Layout.TextCols);
    EXPECT_EQ(Scan.Marked, Whole.Marked);
}

class CsvLayoutScan : public ::testing::Test {
protected:
    // Loads Text once with the scan watching; false when the scan leaves the file to Detect.
    bool Compare(const std::string& Text) {
        WriteFile(Dir / "t.csv", TBytes(Text.begin(), Text.end()));
        TCsvRows Rows(U'\t', U'"');
        TQXCsvLayoutScan Scan;
        Rows.LoadFromFile(Dir / "t.csv", 65001, [&](const TCsvRows::TRow& Row) { Scan.Row(Row); });
        TFound ByScan, ByTable;
        try {
            if (!Scan.Finish(ByScan.Layout)) return false;
            ByScan.Marked = Scan.Marked(ByScan.Layout);
        } catch (const std::exception& E) {
            ByScan.Error = E.what();
        }
        try {
            ByTable.Layout = TQXCsvLayout::Detect(Rows);
            for (int r = 0; r < Rows.Count(); ++r)
                for (int Col : {ByTable.Layout.RawCol(), ByTable.Layout.TailCol()}) {
                    const TCsvRows::TRow& Row = Rows.GetRow(r);
                    if (Col >= 0 && size_t(Col) < Row.size())
                        ByTable.Marked = ByTable.Marked || TQXCsvRawCell::Parse(Row[size_t(Col)]).Assigned[rkJ];
                }
        } catch (const std::exception& E) {
            ByTable.Error = E.what();
        }
        ExpectSame(ByScan, ByTable);
        return true;
    }
    TTempDir Dir;
};

TEST_F(CsvLayoutScan, FindsTheLayoutTheWholeTableGives) {
    const std::vector<std::string> Cases = {
        "",
        "f\ta\tL:10|J:0/2/2\t\r\nf\tb\t\tL:4\r\n",                 // an export
        "f\ta\tb\tC:2|L:4\t\r\nf\tc\t\t\tL:8\r\n",                 // two text columns
        "f\tO:1\tL:2\tL:3\r\n",                                     // texts that look raw, 3 columns right
        "f\tO:1\tL:2\r\n",                                          // ... too few: invalid
        "L:1\tL:2\r\n",                                             // everything raw
        "f\r\nf\ta\tL:1\t\r\n",                                     // the width grows after the first row
        "f\ta\t\t\r\nf\tb\t\t\r\nf\tc\tL:1\tL:2\r\n",               // the tail column is empty until the end
        "f\ta\r\ng\tb\r\n",                                         // no raw column
        "1\tf\ta\tL:1\t\r\n2\tf\tb\t\tL:2\r\n",                     // an index column: Detect's part
        "01\tf\ta\tL:1\t\r\n",                                      // a file named like a number
        "f\ta\t0x0001\t\r\nf\tb\tJ:1/1/2|0x\t0x00\r\n",              // inline bytes, a marker on a later row
    };
    for (size_t c = 0; c < Cases.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        Compare(Cases[c]);
    }
}

TEST_F(CsvLayoutScan, RandomRaggedTablesAgreeWithTheWholeTable) {
    const std::vector<std::string> Cells = {"", "", "text", "f", "g", "L:1C", "C:2|L:4", "0x00", "J:0/1/1", "O:1|L:2", "7"};
    std::mt19937 Random(15);
    int Streamed = 0;
    for (int t = 0; t < 400; ++t) {
        std::string Text;
        const int Rows = 1 + int(Random() % 6);
        for (int r = 0; r < Rows; ++r) {
            const int Width = 1 + int(Random() % 6);
            for (int c = 0; c < Width; ++c) Text += (c ? "\t" : "") + Cells[Random() % Cells.size()];
            Text += "\r\n";
        }
        SCOPED_TRACE(Text);
        Streamed += Compare(Text);
    }
    EXPECT_GT(Streamed, 300); // the cases Detect keeps are few
}

} // namespace
