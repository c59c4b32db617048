/*
 * Tests TCsvStrings, the in-memory CSV table: rendering rows to text and parsing them back,
 * single-line parsing, the out_of_range errors its accessors throw, header rows, sorting with the
 * built-in compare or a callback, loading and saving in several code pages, file replacement,
 * change notifications and Assign. The helpers in the anonymous namespace turn a table into nested
 * vectors, a code point into UTF-8, and check the exact message of an out_of_range error. Most
 * tests build or load a table, act on it, and compare RowsOf with an expected table, so one
 * EXPECT_EQ covers every cell.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "TestUtil.h"
#include "csv/uCsv.h"
#include "csv/uCsvFormat.h"

using namespace QXTest;

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Copies every raw row in order, the header row included when there is one, because GetRow takes
// raw indexes (see HeadersAndDataRows).
TRows RowsOf(const TCsvStrings& T) {
    TRows Rows;
    for (int r = 0; r < T.Count(); ++r) Rows.push_back(T.GetRow(r));
    return Rows;
}

std::string Bytes(const TBytes& B) { return std::string(B.begin(), B.end()); }

// Uses the same UTF-8 writer as the table, so multi-byte delimiters and quotes can be spliced into
// test text.
std::string Utf8Of(char32_t C) {
    std::string S;
    CsvAppendChar(S, C);
    return S;
}

// Passes only when Call throws std::out_of_range with exactly this what(). Returning normally is a
// failure, and any other exception type escapes and fails the test.
void ExpectListError(const std::function<void()>& Call, const std::string& Message) {
    try {
        Call();
        ADD_FAILURE() << "no error, expected " << Message;
    } catch (const std::out_of_range& E) {
        EXPECT_EQ(E.what(), Message);
    }
}

} // namespace

// The first case shows padding: row {"a"} renders as "a,," because the widest row has three cells.
// The last two cases differ: a lone empty cell is quoted so it stays a row, while an empty first
// row before "b" is just an empty line.
TEST(CsvRender, QuotesOnlyWhatNeedsIt) {
    struct TCase {
        TRows Cells;
        bool AlwaysQuote, Trim;
        std::string Text;
    } Cases[] = {
        {{{"a"}, {"x", "y", "z"}}, false, false, "a,,\r\nx,y,z"}, // every line has ColCount cells
        {{{"a,b", "say \"hi\"", "l1\r\nl2", "lf\n"}}, false, false, "\"a,b\",\"say \"\"hi\"\"\",\"l1\r\nl2\",\"lf\n\""},
        {{{" padded ", ";"}}, false, false, " padded ,;"}, // spaces and a foreign delimiter need no quotes
        {{{"a", ""}, {"b"}}, true, false, "\"a\",\"\"\r\n\"b\",\"\""},
        {{{" \ta\t ", "b "}}, false, true, "a,b"},
        {{{"a"}, {""}}, false, false, "a\r\n\"\""}, // a one-column last row that is empty stays a row
        {{{""}}, false, false, "\"\""},
        {{{""}, {"b"}}, false, false, "\r\nb"},
    };
    // Each case is rendered, then parsed by a second table with the same settings and rendered
    // again. A mismatch there means Text and SetText disagree on quoting, trimming or padding.
    for (const TCase& C : Cases) {
        TCsvStrings T(U',', U'"', C.Trim);
        T.SetAlwaysQuote(C.AlwaysQuote);
        for (const auto& Row : C.Cells) T.AddRow(Row);
        EXPECT_EQ(T.Text(), C.Text);
        TCsvStrings Back(U',', U'"', C.Trim);
        Back.SetAlwaysQuote(C.AlwaysQuote);
        Back.SetText(T.Text());
        EXPECT_EQ(Back.Text(), C.Text) << "the rendered text parses back to itself";
    }
}

// In "a\nb\rc\r\n\r\nd", LF, CR and CRLF each end a row, and the empty line becomes a row with one
// empty cell. A final line break adds no row.
TEST(CsvParse, WholeText) {
    struct TCase {
        std::string Text;
        TRows Rows;
    } Cases[] = {
        {"\"a\"\"b\",c\r\nd", {{"a\"b", "c"}, {"d"}}},
        {"\"ab\"cd,e", {{"abcd", "e"}}},            // text after the closing quote is kept
        {"x,\"abc", {{"x", "abc"}}},                // a missing closing quote takes the rest
        {"a\"b\",c", {{"a\"b\"", "c"}}},            // not starting with a quote: literal
        {"\"l1\r\nl2,\",z\r\nw", {{"l1\r\nl2,", "z"}, {"w"}}},
        {"a,b\r\n", {{"a", "b"}}},                  // no empty last row
        {"", {}},
        {"a\nb\rc\r\n\r\nd", {{"a"}, {"b"}, {"c"}, {""}, {"d"}}},
        {"a,\r\nb", {{"a", ""}, {"b"}}},
        {"a,", {{"a", ""}}},
    };
    for (const TCase& C : Cases) {
        TCsvStrings T(U',', U'"');
        T.SetText(C.Text);
        EXPECT_EQ(RowsOf(T), C.Rows) << C.Text;
    }
}

TEST(CsvParse, DelimiterIsComparedAsWholeCharacter) {
    // U+012C has the low byte 0x2C, the comma: it must not split a cell.
    TCsvStrings Comma(U',', U'"');
    Comma.SetText("a\xC4\xAC" "b,c");
    EXPECT_EQ(RowsOf(Comma), (TRows{{"a\xC4\xAC" "b", "c"}}));
    // A delimiter above U+00FF works, and so does a quote outside ASCII.
    TCsvStrings Wide(U'\u2016', U'\u00AB');
    const std::string D = Utf8Of(U'\u2016'), Q = Utf8Of(U'\u00AB');
    // Cell two opens with Q, keeps D as text, reads QQ as one Q, and closes at the next Q, giving
    // "b"+D+"c"+Q. The trailing bytes of cell three come back unchanged.
    Wide.SetText("a" + D + Q + "b" + D + "c" + Q + Q + Q + D + "\xE2\x80\x17");
    EXPECT_EQ(RowsOf(Wide), (TRows{{"a", "b" + D + "c" + Q, "\xE2\x80\x17"}}));
    std::vector<std::string> Cells;
    // The last Q is an opening quote that never closes, so the quoted cell runs to the end and
    // keeps the D that follows "y".
    Wide.ParseLine("x" + D + Q + "y" + D + Q, Cells);
    EXPECT_EQ(Cells, (std::vector<std::string>{"x", "y" + D}));
    // Re-rendering quotes cell two again and doubles its Q, so the output equals the input text
    // byte for byte.
    EXPECT_EQ(Wide.Text(), "a" + D + Q + "b" + D + "c" + Q + Q + Q + D + "\xE2\x80\x17");
}

// ParseLine differs from SetText in three ways. A cell that holds a quote but does not start with
// one comes back empty instead of literal. Text after a closing quote is dropped instead of
// appended. Line breaks do not end the line.
TEST(CsvParse, SingleLine) {
    struct TCase {
        std::string Line;
        std::vector<std::string> Cells;
    } Cases[] = {
        {"", {""}},
        {"a,b", {"a", "b"}},
        {"a,", {"a", ""}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"x\"y\",z", {"", "z"}},        // holds a quote but does not start with one
        {"\"ab\"cd,e", {"ab", "e"}},    // only the quoted part is kept
        {"\"open,x", {"open,x"}},       // the delimiter inside an unclosed quote does not split
        {"a\r\nb", {"a\r\nb"}},
    };
    TCsvStrings T(U',', U'"');
    std::vector<std::string> Cells;
    // Cells is reused for every case, and the expectations hold only if ParseLine replaces its
    // contents instead of appending to them.
    for (const TCase& C : Cases) {
        T.ParseLine(C.Line, Cells);
        EXPECT_EQ(Cells, C.Cells) << C.Line;
    }
    // Insert, Put and AddRow(Value) use it.
    T.AddRow(std::string_view("x\"y\",z"));
    T.Insert(0, "\"q,r\"");
    T.AddRow(std::string_view(""));
    T.Put(2, "p,\"o\"");
    EXPECT_EQ(RowsOf(T), (TRows{{"q,r"}, {"", "z"}, {"p", "o"}}));
}

// The table has two rows and ColCount 3. So row 2, column 3 and negative indexes fail, while
// Insert at index 2 (the end) would still be allowed. SetCapacity below Count is refused.
TEST(CsvTable, IndexAndCapacityErrors) {
    TCsvStrings T(U',', U'"');
    T.AddRow({"a", "b", "c"});
    T.AddRow({"d"});
    const std::pair<std::function<void()>, std::string> Cases[] = {
        {[&] { T.GetCell(2, 0); }, "List index out of bounds (2)"},
        {[&] { T.GetCell(0, -1); }, "List index out of bounds (-1)"},
        {[&] { T.PutCell(1, 3, "x"); }, "List index out of bounds (3)"},
        {[&] { T.PutCell(-1, 0, "x"); }, "List index out of bounds (-1)"},
        {[&] { T.Get(2); }, "List index out of bounds (2)"},
        {[&] { T.Delete(2); }, "List index out of bounds (2)"},
        {[&] { T.Insert(3, "x"); }, "List index out of bounds (3)"},
        {[&] { T.Insert(-1, 0, "x"); }, "List index out of bounds (-1)"},
        {[&] { T.SetRow(7, {"x"}); }, "List index out of bounds (7)"},
        {[&] { T.SetColumn(3, {"x"}); }, "List index out of bounds (3)"},
        {[&] { T.Sort(3); }, "List index out of bounds (3)"},
        {[&] { T.Add(2, "x"); }, "List index out of bounds (2)"},
        {[&] { T.Put(2, "x"); }, "List index out of bounds (2)"},
        {[&] { T.InsertRow(3, "x"); }, "List index out of bounds (3)"},
        {[&] { T.GetLastRowCell(-1); }, "List index out of bounds (-1)"},
        {[&] { T.SetCapacity(1); }, "List capacity out of bounds (1)"},
    };
    for (const auto& [Call, Message] : Cases) ExpectListError(Call, Message);
    EXPECT_EQ(RowsOf(T), (TRows{{"a", "b", "c"}, {"d"}})) << "failed calls change nothing";
    // Only negative columns throw. A column past the row's end, even past ColCount, reads as an
    // empty string.
    EXPECT_EQ(T.GetCell(1, 2), "") << "a cell beyond the row's end reads as empty";
    EXPECT_EQ(T.GetCell(1, 99), "");
    // A capacity equal to Count is accepted, and adding a row then grows it.
    T.SetCapacity(2);
    T.AddRow(1);
    EXPECT_GE(T.Capacity(), 3);
}

TEST(CsvTable, AddingAndStructure) {
    TCsvStrings T(U',', U'"');
    EXPECT_EQ(T.AddCell("first").Row, 0) << "an empty table gets a row";
    // AddRow(0) makes a row with no cells, so Col is -1. AddRow(2) below makes a row of two empty
    // cells, as the expected third row shows.
    TCellCoord C = T.AddRow(0);
    EXPECT_EQ(C.Row, 1);
    EXPECT_EQ(C.Col, -1);
    // Numbers are stored as their shortest text: 3.0 becomes "3" and 2.5 becomes "2.5".
    C = T.AddCell(3.0);
    EXPECT_EQ(C.Col, 0);
    T.AddCell(2.5);
    // The bytes are stored as hex text with the table's bytes prefix, and GetBytes parses them
    // back.
    C = T.AddBytes(0, {0x00, 0xFF});
    EXPECT_EQ(C.Row, 1) << "bytes go to the last row";
    EXPECT_EQ(C.Col, 2);
    EXPECT_EQ(T.GetCell(1, 2), "0x00FF");
    EXPECT_EQ(T.GetBytes(1, 2), (std::vector<uint8_t>{0x00, 0xFF}));
    // AddCells(2) appends two empty cells to the last row, making it five cells wide (cells 0 to
    // 4), so ColCount rises to 5.
    C = T.AddCells(2);
    EXPECT_EQ(C.Col, 4);
    EXPECT_EQ(T.ColCount(), 5);
    C = T.Add(0, "second");
    EXPECT_EQ(C.Row, 0);
    EXPECT_EQ(C.Col, 1);
    EXPECT_EQ(T.AddRow(2).Col, 0);
    EXPECT_EQ(RowsOf(T), (TRows{{"first", "second"}, {"3", "2.5", "0x00FF", "", ""}, {"", ""}}));

    // Cell inserts: append, shift right, pad; the data-row form is the same without headers.
    T.Insert(0, -1, "end");
    T.Insert(0, 0, "start");
    T.Insert(0, 6, "far");
    // Without headers, data row 2 is raw row 2, so "mid" goes between its two empty cells.
    T.InsertCell(2, 1, "mid");
    EXPECT_EQ(T.GetRow(0), (TCsvStrings::TRow{"start", "first", "second", "end", "", "", "far"}));
    EXPECT_EQ(T.GetRow(2), (TCsvStrings::TRow{"", "mid", ""}));
    EXPECT_EQ(T.ColCount(), 7);
    // The argument is a row index, and the result is the last cell of that row.
    EXPECT_EQ(T.GetLastRowCell(0), "far");

    // Column 5 is below ColCount 7, so the short row is lengthened instead of refused.
    T.PutCell(2, 5, "put"); // a short row is lengthened
    EXPECT_EQ(T.GetRow(2).size(), 6u);
    T.SetRow(2, {"s0"});    // overwrites the first cells only
    EXPECT_EQ(T.GetRow(2), (TCsvStrings::TRow{"s0", "mid", "", "", "", "put"}));
    T.SetRow(1, std::vector<std::string>(9, "w"));
    EXPECT_EQ(T.ColCount(), 9);

    T.Delete(1);
    EXPECT_EQ(T.Count(), 2);
    EXPECT_EQ(T.ColCount(), 9) << "ColCount only grows";
    // A smaller count is ignored and a larger one is taken. Only Clear below resets ColCount to 0.
    T.SetColCount(4);
    EXPECT_EQ(T.ColCount(), 9);
    T.SetColCount(10);
    EXPECT_EQ(T.ColCount(), 10);

    // Two rows existed, so rows 2 and 3 are added. A new row is made only as long as the column
    // needs, not padded to ColCount.
    T.SetColumn(1, {"c0", "c1", "c2", "c3"}); // adds rows as needed
    EXPECT_EQ(T.Count(), 4);
    EXPECT_EQ(T.GetColumn(1), (TCsvStrings::TRow{"c0", "c1", "c2", "c3"}));
    EXPECT_EQ(T.GetRow(3), (TCsvStrings::TRow{"", "c3"}));

    // ColumnOf searches a row and RowOf searches a column. Both ignore case and return -1 when
    // nothing matches.
    EXPECT_EQ(T.ColumnOf(0, "SECOND"), 2);
    EXPECT_EQ(T.ColumnOf(0, "none"), -1);
    EXPECT_EQ(T.RowOf(1, "C2"), 2);
    EXPECT_EQ(T.RowOf(1, "c9"), -1);

    T.Clear();
    EXPECT_EQ(T.Count(), 0);
    EXPECT_EQ(T.ColCount(), 0);
}

TEST(CsvTable, HeadersAndDataRows) {
    TCsvStrings T(U',', U'"');
    T.SetHasHeaders(true);
    EXPECT_EQ(T.Count(), 1) << "switching headers on adds the header row";
    EXPECT_EQ(T.RowCount(), 0);
    // SetHeader on the empty header row pads it, so the header row becomes {"", "Name"}.
    T.SetHeader(1, "Name");
    T.AddRow({"1", "b"});
    T.AddRow({"2", "a"});
    EXPECT_EQ(T.GetHeader(1), "Name");
    EXPECT_EQ(T.GetHeader(0), "");
    EXPECT_EQ(T.RowCount(), 2);
    // GetCell, GetRowText, InsertRow, RowOf and GetColumn count data rows, which skip the header.
    // GetRow and Get count raw rows, so Get(0) is the rendered header line.
    EXPECT_EQ(T.GetCell(0, 1), "b") << "data row 0 is raw row 1";
    EXPECT_EQ(T.GetRowText(1), "2,a");
    EXPECT_EQ(T.Get(0), ",Name");
    // Inserting before data row 0 puts the parsed row at raw index 1 and moves "b" and "a" down.
    // So "A" is found at data row 2, and the header is left out of the column.
    T.InsertRow(0, "0,c");
    EXPECT_EQ(T.GetRow(1), (TCsvStrings::TRow{"0", "c"}));
    EXPECT_EQ(T.RowOf(1, "A"), 2);
    EXPECT_EQ(T.GetColumn(0), (TCsvStrings::TRow{"0", "1", "2"}));

    TCsvStrings Plain(U',', U'"');
    Plain.AddRow({"x"});
    EXPECT_EQ(Plain.GetHeader(0), "") << "no header row";
    Plain.SetHeader(0, "H"); // switches headers on: the existing row becomes the header
    EXPECT_TRUE(Plain.HasHeaders());
    EXPECT_EQ(Plain.RowCount(), 0);
    EXPECT_EQ(Plain.GetHeader(0), "H");
}

TEST(CsvSort, HeaderStaysFirstAndEveryDataRowIsOrdered) {
    TCsvStrings T(U',', U'"');
    T.SetText("Key,Value\r\nb,1\r\nC,2\r\nd,3\r\na,4");
    // Headers are switched on after SetText, so the first parsed line becomes the header and Sort
    // leaves it in place.
    T.SetHasHeaders(true);
    T.Sort(0);
    EXPECT_EQ(T.GetColumn(0), (TCsvStrings::TRow{"a", "b", "C", "d"}));
    EXPECT_EQ(T.GetRow(0), (TCsvStrings::TRow{"Key", "Value"}));
    EXPECT_EQ(T.GetCell(0, 1), "4") << "rows move as a whole";

    // Random tables: the result is an ordered permutation.
    std::mt19937 Random(7);
    // Cells are made from three letters in both cases, one to three long, so many compare equal.
    // The fixed seed makes the tables repeatable. Checking neighbours with CompareCells and
    // comparing multisets proves the result is an ordered permutation.
    for (int Size : {2, 3, 17, 200}) {
        TCsvStrings R(U',', U'"');
        std::multiset<std::string> Before;
        for (int i = 0; i < Size; ++i) {
            std::string Cell(1 + Random() % 3, 'a');
            for (char& Ch : Cell) Ch = char("aAbBcC"[Random() % 6]);
            R.AddRow({Cell});
            Before.insert(Cell);
        }
        R.Sort(0);
        std::multiset<std::string> After;
        for (int i = 0; i < Size; ++i) {
            After.insert(R.GetCell(i, 0));
            if (i) {
                EXPECT_LE(TCsvStrings::CompareCells(R.GetCell(i - 1, 0), R.GetCell(i, 0)), 0);
            }
        }
        EXPECT_EQ(Before, After);
    }
}

TEST(CsvSort, CustomCompareGetsCandidateThenPivotOnRawRows) {
    TCsvStrings T(U',', U'"');
    T.SetText("h\r\n3\r\n1\r\n2\r\n5\r\n4");
    T.SetHasHeaders(true);
    std::vector<std::pair<int, int>> Calls;
    // The callback gets the table, the column and two raw row indexes, and returns a value whose
    // sign orders them. B minus A makes the order descending.
    T.CustomSort(0, [&](const TCsvStrings& L, int Col, int A, int B) {
        Calls.emplace_back(A, B);
        return std::stoi(L.GetRow(B)[size_t(Col)]) - std::stoi(L.GetRow(A)[size_t(Col)]); // descending
    });
    ASSERT_FALSE(Calls.empty());
    // Data rows are raw rows 1 to 5, so the first comparison is the first row against the middle
    // one, (1+5)/2 = 3.
    EXPECT_EQ(Calls.front(), std::make_pair(1, 3)) << "the first candidate, then the middle row";
    for (auto [A, B] : Calls) {
        EXPECT_GE(A, 1) << "the header row is never compared";
        EXPECT_GE(B, 1);
    }
    EXPECT_EQ(T.GetColumn(0), (TCsvStrings::TRow{"5", "4", "3", "2", "1"}));

    TCsvStrings One(U',', U'"');
    One.AddRow({"x"});
    bool Asked = false;
    // A single row needs no comparison, so the callback is never called.
    One.CustomSort(0, [&](const TCsvStrings&, int, int, int) { return Asked = true, 0; });
    EXPECT_FALSE(Asked);
}

TEST(CsvSort, ComparisonIgnoresCase) {
    EXPECT_EQ(TCsvStrings::CompareCells("ABC", "abc"), 0);
    EXPECT_EQ(TCsvStrings::CompareCells("\xD0\x9F\xD1\x80\xD0\x98", "\xD0\xBF\xD0\xA0\xD0\xB8"), 0); // ПрИ, пРи
    // Byte order would put "ab" after "ABC", since 'a' is greater than 'A'. The negative result
    // shows that case is ignored and the shorter prefix sorts first.
    EXPECT_LT(TCsvStrings::CompareCells("ab", "ABC"), 0);
    EXPECT_GT(TCsvStrings::CompareCells("b", "A"), 0);
}

TEST(CsvEncoding, AutomaticDelimiterFollowsTheEncoding) {
    // A table built without a delimiter follows the code page it is saved in. It uses a tab for
    // UTF-16 and code page 932, and the locale's list separator for the others. An explicit
    // delimiter is never changed.
    const char32_t ListSep = LocaleListSeparator();
    const std::pair<uint32_t, char32_t> Cases[] = {{1200, U'\t'}, {1201, U'\t'}, {932, U'\t'},
                                                  {65001, ListSep}, {1252, ListSep}, {1251, ListSep}};
    TCsvStrings Fresh;
    EXPECT_EQ(Fresh.Delimiter(), ListSep) << "no encoding yet";
    for (auto [CodePage, Delimiter] : Cases) {
        TCsvStrings T;
        T.AddRow({"a", "b"});
        std::stringstream Out;
        T.SaveToStream(Out, CodePage);
        EXPECT_EQ(T.Encoding(), CodePage);
        EXPECT_EQ(T.Delimiter(), Delimiter) << CodePage;
        TCsvStrings Fixed(U';', U'"');
        Fixed.AddRow({"a", "b"});
        std::stringstream FixedOut;
        Fixed.SaveToStream(FixedOut, CodePage);
        EXPECT_EQ(Fixed.Delimiter(), U';') << CodePage;
        EXPECT_FALSE(Fixed.AutoDelimiter());
    }
}

TEST(CsvEncoding, FreshTableSavesUtf16WithTabs) {
    TCsvStrings T;
    T.AddRow({"a", "b"});
    T.AddRow({"c"});
    std::stringstream Out;
    T.SaveToStream(Out);
    // The expected bytes follow the rendering rules: a mark, no line break after the last row, and
    // the short second row padded with a trailing delimiter.
    EXPECT_EQ(Out.str(), Bytes(Hex("FF FE 61 00 09 00 62 00 0D 00 0A 00 63 00 09 00")));
}

TEST(CsvEncoding, SaveAndLoadRoundTrips) {
    const std::string Cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // Привет
    struct TCase {
        uint32_t CodePage;
        std::string Start;       // the first bytes written
        bool DetectedFromMark;
    } Cases[] = {
        {1200, Bytes(Hex("FF FE 1F 04")), true},
        {1201, Bytes(Hex("FE FF 04 1F")), true},
        {65001, Bytes(Hex("EF BB BF D0 9F")), true},
        {1251, Bytes(Hex("CF F0 E8 E2 E5 F2")), false},
    };
    for (const TCase& C : Cases) {
        TCsvStrings T(U';', U'"');
        T.AddRow({Cyrillic, "x;y", "\xF0\x9F\x98\x80"});
        T.AddRow({"l1\r\nl2"});
        std::stringstream Out;
        T.SaveToStream(Out, C.CodePage);
        EXPECT_EQ(Out.str().substr(0, C.Start.size()), C.Start) << C.CodePage;
        TCsvStrings Back(U';', U'"');
        std::stringstream In(Out.str());
        // Code pages with a mark are loaded with 0 so the mark picks the encoding. Code page 1251
        // has no mark and must be named.
        Back.LoadFromStream(In, C.DetectedFromMark ? 0 : C.CodePage);
        EXPECT_EQ(Back.Encoding(), C.CodePage);
        TRows Expected = RowsOf(T);
        // The second row comes back padded to three cells because every rendered line has ColCount
        // cells.
        Expected[1].resize(3);
        if (C.CodePage == 1251) Expected[0][2] = "?"; // no emoji in 1251
        EXPECT_EQ(RowsOf(Back), Expected) << C.CodePage;
    }
}

TEST(CsvEncoding, LoadingMarksAndBadBytes) {
    struct TCase {
        std::string Bytes;
        // Named 0 means the encoding is detected. Used is what Encoding() reports afterwards.
        // Invalid or truncated bytes are replaced rather than rejected.
        uint32_t Named, Used;
        TRows Rows;
    } Cases[] = {
        {Bytes(Hex("EF BB BF 61 3B 62")), 65001, 65001, {{"a", "b"}}},   // a named encoding skips its mark
        {Bytes(Hex("FF FE 61 00 3B 00 62 00")), 1200, 1200, {{"a", "b"}}},
        {Bytes(Hex("61 3B 62")), 0, 65001, {{"a", "b"}}},                // no mark: UTF-8
        {Bytes(Hex("61 FF 3B C3")), 0, 65001, {{"a\xEF\xBF\xBD", "\xEF\xBF\xBD"}}},
        {Bytes(Hex("ED A0 80")), 65001, 65001, {{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
        {Bytes(Hex("FF FE 61 00 62")), 0, 1200, {{"a\xEF\xBF\xBD"}}},    // an odd UTF-16 byte
        {Bytes(Hex("EF BB BF 61")), 1252, 1252, {{"\xC3\xAF\xC2\xBB\xC2\xBF" "a"}}}, // not its mark: text
    };
    for (const TCase& C : Cases) {
        TCsvStrings T(U';', U'"');
        std::stringstream In(C.Bytes);
        T.LoadFromStream(In, C.Named);
        EXPECT_EQ(T.Encoding(), C.Used);
        EXPECT_EQ(RowsOf(T), C.Rows);
    }
    TCsvStrings T;
    std::stringstream In("a");
    try {
        // An unknown code page is refused with invalid_argument, on load with its number in the
        // message and on save as well.
        T.LoadFromStream(In, 4242);
        ADD_FAILURE() << "an unknown code page loaded";
    } catch (const std::invalid_argument& E) {
        EXPECT_NE(std::string(E.what()).find("4242"), std::string::npos);
    }
    std::stringstream Out;
    EXPECT_THROW(T.SaveToStream(Out, 4242), std::invalid_argument);
}

TEST(CsvEncoding, LargeUtf16TextCrossesDecodeChunks) {
    // Over 1 MB of UTF-16 where unit 524287 (the end of a 1 MB chunk) is a high surrogate.
    std::string Cell = "y";
    // Every case where i % 3 is not 0 adds a four-byte character, which is a surrogate pair in
    // UTF-16. Loading without a code page relies on the mark.
    for (int i = 0; i < 600000; ++i) Cell += i % 3 ? "\xF0\x9F\x98\x80" : "z";
    TCsvStrings T(U',', U'"');
    T.AddRow({Cell, "b"});
    for (uint32_t CodePage : {1200u, 1201u}) {
        std::stringstream Out;
        T.SaveToStream(Out, CodePage);
        TCsvStrings Back(U',', U'"');
        Back.LoadFromStream(Out);
        EXPECT_EQ(RowsOf(Back), RowsOf(T)) << CodePage;
    }
}

TEST(CsvFile, SaveReplacesTheFileAndLoadsBack) {
    TTempDir Dir;
    const std::string Name = Dir / "t.csv";
    WriteFile(Name, Hex("01 02 03"));
    TCsvStrings T(U',', U'"');
    T.AddRow({"a", "b"});
    T.SaveToFile(Name); // no encoding yet: UTF-16 LE
    EXPECT_EQ(ReadFile(Name), Hex("FF FE 61 00 2C 00 62 00"));
    TCsvStrings Back(U',', U'"');
    Back.LoadFromFile(Name);
    EXPECT_EQ(RowsOf(Back), RowsOf(T));
    // Naming a code page sets the table's encoding, so the next save without one also writes UTF-8
    // with its mark.
    Back.SaveToFile(Name, 65001);
    Back.SaveToFile(Name); // keeps the table's encoding
    EXPECT_EQ(ReadFile(Name), Hex("EF BB BF 61 2C 62"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1) << "no temporary file left";

    const std::string Missing = Dir / "no/such/dir/t.csv";
    try {
        // A failed save or load throws system_error, and the save's message names the path.
        T.SaveToFile(Missing);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const std::system_error& E) {
        EXPECT_NE(std::string(E.what()).find(Missing), std::string::npos);
    }
    EXPECT_THROW(T.LoadFromFile(Missing), std::system_error);
}

TEST(CsvNotify, OnePairPerChangeAndNoneDuringUpdate) {
    TCsvStrings T(U',', U'"');
    std::vector<std::string> Log;
    // Each callback gets the table, so Count shows the state before and after a change. SetText
    // adding three rows and PutCell changing no count each send exactly one pair.
    T.OnChanging = [&](TCsvStrings& S) { Log.push_back("changing " + std::to_string(S.Count())); };
    T.OnChange = [&](TCsvStrings& S) { Log.push_back("change " + std::to_string(S.Count())); };
    T.AddRow({"a"});
    T.SetText("x\r\ny\r\nz");
    T.PutCell(0, 0, "p");
    EXPECT_EQ(Log, (std::vector<std::string>{"changing 0", "change 1", "changing 1", "change 3", "changing 3",
                                             "change 3"}));
    Log.clear();
    // Update calls nest. Nothing is reported until the outer EndUpdate, and that EndUpdate sends
    // nothing either.
    T.BeginUpdate();
    T.BeginUpdate();
    T.AddRow({"b"});
    T.EndUpdate();
    T.Delete(0);
    T.SetText("q");
    T.EndUpdate();
    EXPECT_TRUE(Log.empty());
    T.Clear();
    T.Clear(); // already empty: silent
    EXPECT_EQ(Log, (std::vector<std::string>{"changing 1", "change 0"}));
    Log.clear();
    EXPECT_THROW(T.Delete(0), std::out_of_range);
    EXPECT_TRUE(Log.empty()) << "a refused change notifies nobody";
}

TEST(CsvTable, AssignCopiesLinesAndSettings) {
    // Source uses ';' as the delimiter, a single quote as the quote, and trimming.
    TCsvStrings Source(U';', U'\'', true);
    Source.SetAlwaysQuote(true);
    Source.SetBytesPrefix("$");
    Source.AddRow({" a ", "b"});
    Source.AddRow({"c"});
    Source.SetHasHeaders(true);
    TCsvStrings Copy;
    Copy.Assign(Source);
    // Trimming already removed the spaces around "a", and the short second row arrives padded to
    // two cells.
    EXPECT_EQ(RowsOf(Copy), (TRows{{"a", "b"}, {"c", ""}}));
    EXPECT_TRUE(Copy.AlwaysQuote());
    EXPECT_TRUE(Copy.HasHeaders());
    EXPECT_EQ(Copy.BytesPrefix(), "$");
    EXPECT_EQ(Copy.Text(), Source.Text());

    // The string form parses each string as one row with the settings copied above, so ';' splits
    // cells and single quotes group them.
    Copy.Assign(std::vector<std::string>{"'x;y';z", ""});
    EXPECT_EQ(RowsOf(Copy), (TRows{{"x;y", "z"}, {""}}));
}
