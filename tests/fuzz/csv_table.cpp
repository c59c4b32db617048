// The CSV table on arbitrary bytes, read from a file as the import does. The first byte picks the
// delimiter, the quote character, Trim and the code page to read in. A table with a quote
// character must survive being rendered and parsed again, and being saved as UTF-16 and loaded
// again, cell for cell.

#include "FuzzUtil.h"
#include "csv/uCsv.h"

using namespace QXFuzz;

namespace {

// The cells of every row as read (trimmed when Trim), each row padded to the table's width.
std::vector<TCsvStrings::TRow> Cells(const TCsvStrings& Table) {
    std::vector<TCsvStrings::TRow> Rows;
    for (int r = 0; r < Table.Count(); ++r) {
        TCsvStrings::TRow& Row = Rows.emplace_back();
        for (int c = 0; c < Table.ColCount(); ++c) Row.push_back(Table.GetCell(r, c));
    }
    return Rows;
}

std::string Quoted(const TCsvStrings::TRow& Row) {
    std::string Text;
    for (const std::string& Cell : Row) Text += "[" + Cell + "]";
    return Text;
}

void ExpectSameCells(const TCsvStrings& Want, const TCsvStrings& Got, const char* How) {
    const std::vector<TCsvStrings::TRow> A = Cells(Want), B = Cells(Got);
    if (A == B) return;
    size_t Row = 0;
    while (Row < A.size() && Row < B.size() && A[Row] == B[Row]) ++Row;
    Fail(std::string(How) + ": " + std::to_string(A.size()) + " rows became " + std::to_string(B.size()) +
         "; first difference in raw row " + std::to_string(Row) + ": " + (Row < A.size() ? Quoted(A[Row]) : "none") +
         " became " + (Row < B.size() ? Quoted(B[Row]) : "none"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFuzzInput Input(Data, Size);
    const uint8_t Mode = Input.Byte();
    static const char32_t Delimiters[] = {0, U'\t', U',', U';'};
    static const char32_t Quotes[] = {U'"', U'\'', 0, U'\u00AB'};
    static const uint32_t CodePages[] = {0, 65001, 1200, 1201, 1252, 932, 54936, 65001};
    const char32_t Quote = Quotes[(Mode >> 2) & 3];
    const bool Trim = (Mode & 16) != 0;

    // Files, not streams: a stream read zero-fills a megabyte buffer twice, which would cost most of
    // the run's time on inputs this small.
    static const QXTest::TTempDir Dir;
    const std::string Name = Dir / "table.csv", Saved = Dir / "saved.csv";
    const std::string_view Body = Input.Rest();
    QXTest::WriteFile(Name, QXTest::TBytes(Body.begin(), Body.end()));

    TCsvStrings Table(Delimiters[Mode & 3], Quote, Trim);
    Table.LoadFromFile(Name, CodePages[Mode >> 5]);

    // Rendering every row must stay inside the table.
    for (int r = 0; r < Table.Count(); ++r) (void)Table.Get(r);
    if (Quote == 0) return 0; // without quoting, a cell holding the delimiter cannot come back

    TCsvStrings Reparsed(Table.Delimiter(), Quote, Trim);
    Reparsed.SetText(Table.Text());
    ExpectSameCells(Table, Reparsed, "render and parse");

    Table.SaveToFile(Saved, 1200);
    TCsvStrings Reloaded(Table.Delimiter(), Quote, Trim);
    Reloaded.LoadFromFile(Saved, 0);
    ExpectSameCells(Table, Reloaded, "save as UTF-16 and load");

    if (Table.ColCount() > 0) Table.Sort(0);
    return 0;
}
