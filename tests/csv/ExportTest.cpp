/*
 * Checks CSV export of texts scanned from two small data files. The fixture writes in/a.dat and
 * in/b.dat and sets UTF-8 output, and each test then sets options, calls Scan and exports with
 * SaveToCsv. Tests compare the cells, the side file's bytes, the progress callbacks and, on
 * refusal, the files left on disk. Options set after a scan still apply to the next export, and a
 * rewritten input file needs a fresh Scan first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestUtil.h"
#include "csv/uCsvFormat.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Splits CSV text of unquoted cells: tab between cells, CR LF between rows.
TRows SplitRows(const std::string& Text) {
    // Starts with one empty row so the first cell has a row to go into.
    TRows Rows(1);
    std::string Cell;
    // Runs to i == size so the last cell is pushed without a trailing separator: "a\tb\r\nc" gives
    // {{"a","b"},{"c"}}, and a text ending in CR LF gives a last row of one empty cell.
    for (size_t i = 0; i <= Text.size(); ++i) {
        if (i == Text.size() || Text[i] == '\t' || Text.compare(i, 2, "\r\n") == 0) {
            Rows.back().push_back(Cell);
            Cell.clear();
            // Only a CR LF pair opens a new row, and the LF is skipped; a lone CR stays part of
            // the cell.
            if (i < Text.size() && Text[i] == '\r') {
                Rows.emplace_back();
                ++i;
            }
        } else {
            Cell += Text[i];
        }
    }
    return Rows;
}

// Copies the file's bytes unchanged, so any byte order mark stays at the front.
std::string ReadText(const std::string& Name) {
    TBytes B = ReadFile(Name);
    return std::string(B.begin(), B.end());
}

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        List = NewList(Dir);
        // a.dat: raw AA BB CC DD, "Hello", raw EE EE EE EE, "Worl", tail 01 02
        WriteFile(Dir / "in/a.dat", Concat({Hex("AA BB CC DD"), StringField("Hello"), Hex("EE EE EE EE"),
                                            StringField("Worl"), Hex("01 02")}));
        // b.dat: "Other" directly at the start, nothing after it
        WriteFile(Dir / "in/b.dat", StringField("Other"));
        // UTF-8 by default, so Rows can check the three-byte mark; tests needing another code page
        // set it again.
        List->Options().SetValue(qxoCsvEncod, 65001);
    }
    // Tests that rewrite an input file call this after writing it.
    void Scan() { List->ScanPath(Dir / "in/", false); }
    TRows Rows(const std::string& Csv) {
        std::string Text = ReadText(Csv);
        // Reported but not fatal, so the rows after the first three bytes are still compared.
        EXPECT_EQ(Text.substr(0, 3), "\xEF\xBB\xBF");
        return SplitRows(Text.substr(3));
    }
    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

} // namespace

// Combines UTF-16 output and the index column; the progress callbacks are set after the scan, so
// they count only the export's calls.
TEST_F(Export, SideFileAndIndexColumnInUtf16) {
    List->Options().SetValue(qxoCsvEncod, 1200);
    List->Options().SetValue(qxoCsvIndexCol, true);
    Scan();
    int64_t Start = -1, Steps = 0, Stop = -1;
    List->OnStartProgress = [&](int64_t Total) { Start = Total; };
    List->OnProgress = [&](int64_t Step) { Steps += Step; };
    List->OnStopProgressWUD = [&](int64_t Count) { Stop = Count; };
    List->SaveToCsv(Dir / "t.csv");
    // Total and summed steps both equal the three text rows, while the stop callback reports 2.
    EXPECT_EQ(Start, 3);
    EXPECT_EQ(Steps, 3);
    EXPECT_EQ(Stop, 2);

    TBytes Raw = ReadFile(Dir / "t.csv");
    ASSERT_GE(Raw.size(), 2u);
    // FF FE is the UTF-16 little-endian byte order mark.
    EXPECT_EQ(Raw[0], 0xFF);
    EXPECT_EQ(Raw[1], 0xFE);
    TQXCodePoints Cp;
    // Decodes past the two-byte mark and converts to UTF-8, so SplitRows can compare against plain
    // literals.
    ASSERT_TRUE(TQXEncoding::ForCodePage(1200)->Decode(Raw.data() + 2, Raw.size() - 2, Cp));
    std::string Text = TQXEncoding::CodePointsToUtf8(Cp.data(), Cp.size());
    // Columns are index, file name, text, raw cell before and raw cell after; the 4-byte raw runs
    // appear as L:04 and a.dat's 2-byte tail as L:02 on its last row.
    EXPECT_EQ(SplitRows(Text), (TRows{{"1", "a.dat", "Hello", "L:04|J:0/2/3", ""},
                                      {"2", "a.dat", "Worl", "L:04", "L:02|J"},
                                      {"3", "b.dat", "Other", "J:2/1/3", "J"}}));
    TBytes Side = ReadFile(Dir / "t.bin");
    TBytes Expected = Hex("51 58 42 44 01 00 10 00 00 00 E9 FD 44 4E 00 00"); // 65001, step 4, size 4, align 4
    // Raw runs follow the header in file order: 4 + 4 + 2 = 10 bytes; b.dat has no raw bytes.
    Append(Expected, Hex("AA BB CC DD EE EE EE EE 01 02"));
    EXPECT_EQ(Side, Expected);
    // A name containing ".~" left in Dir fails the test.
    for (const auto& Entry : fs::directory_iterator(Dir.Path()))
        EXPECT_EQ(Entry.path().filename().string().find(".~"), std::string::npos) << "temporary file left: " << Entry.path();
}

// Without the side file the raw bytes are written into the cells as 0x hex, and no t.bin is
// created.
TEST_F(Export, InlineBytesWithoutSideFile) {
    List->Options().SetValue(qxoCsvExtBin, false);
    Scan();
    List->SaveToCsv(Dir / "t.csv");
    EXPECT_EQ(Rows(Dir / "t.csv"), (TRows{{"a.dat", "Hello", "J:0/2/3|0xAABBCCDD", ""},
                                          {"a.dat", "Worl", "0xEEEEEEEE", "0x0102|J"},
                                          {"b.dat", "Other", "J:2/1/3", "J"}}));
    EXPECT_FALSE(fs::exists(Dir / "t.bin"));
}

// b.dat is rewritten before the scan, so its three texts replace "Other".
TEST_F(Export, FilteredItemsTravelInTheNextRawBlock) {
    WriteFile(Dir / "in/b.dat", Concat({StringField("One"), Hex("11 11 11 11"), StringField("Two"),
                                        Hex("22 22 22 22"), StringField("Three"), Hex("33")}));
    List->Options().SetValue(qxoCsvExtBin, false);
    Scan();
    List->SetFilterOn(true);
    List->GetTextData(1, 1).SetFiltered(true, 0); // "Two"
    for (int i = 0; i < 2; ++i) List->GetTextData(0, i).SetFiltered(true, 0); // all of a.dat
    List->SaveToCsv(Dir / "t.csv");
    // a.dat exports nothing; "Two" travels whole (raw chunk, length, text, padding) before "Three".
    EXPECT_EQ(Rows(Dir / "t.csv"),
              (TRows{{"b.dat", "One", "J:0/2/2", ""}, {"b.dat", "Three", "0x111111110300000054776F0022222222", "0x33|J"}}));
}

// Sets multi-column mode, so adjacent texts share a row.
TEST_F(Export, MultiColumnRowsAndArrayBlocks) {
    // Two adjacent strings, raw bytes, then an array of count 2 with four strings, ending the file.
    WriteFile(Dir / "in/b.dat", Concat({StringField("One"), StringField("Two"), Hex("11 11 11 11"), Hex("02 00 00 00"),
                                        StringField("s1"), StringField("s2"), StringField("s3"), StringField("s4")}));
    List->Options().SetValue(qxoCsvMultiCol, true);
    Scan();
    // The count field before s1 is seen as an array of two on b.dat's third text.
    ASSERT_EQ(List->GetTextData(1, 2).MultiCount, 2);
    List->SaveToCsv(Dir / "t.csv");
    EXPECT_EQ(Rows(Dir / "t.csv"), (TRows{{"a.dat", "Hello", "", "L:04|J:0/2/8|S:1", ""},
                                          {"a.dat", "Worl", "", "L:04|S:1", "L:02|J"},
                                          {"b.dat", "One", "Two", "J:2/6/8|S:2", ""},
                                          {"b.dat", "s1", "s3", "C:2|L:04", "J"},
                                          {"", "s2", "s4", "C", ""}}));
    TBytes Side = ReadFile(Dir / "t.bin");
    // 16 header bytes, 10 from a.dat and only the 4 raw bytes of b.dat.
    ASSERT_EQ(Side.size(), 16u + 10 + 4);
    EXPECT_EQ(TBytes(Side.begin() + 26, Side.end()), Hex("11 11 11 11")) << "the count field is not in the block";

    // Data after the array: the file's tail goes to the first row of that final block.
    WriteFile(Dir / "in/b.dat", Concat({ReadFile(Dir / "in/b.dat"), Hex("99")}));
    Scan();
    List->SaveToCsv(Dir / "t.csv");
    TRows WithTail = Rows(Dir / "t.csv");
    ASSERT_EQ(WithTail.size(), 5u);
    // With one byte appended, the tail shows as L:01 on the first row of the array block, and its
    // second row's last cell stays empty.
    EXPECT_EQ(WithTail[3].back(), "L:01|J");
    EXPECT_EQ(WithTail[4].back(), "");

    // Changed without a rescan; the next export already writes s1 to s4 in a single row.
    List->Options().SetValue(qxoCsvMultiColLen, false); // no array detection: one row per run
    List->SaveToCsv(Dir / "t.csv");
    EXPECT_EQ(Rows(Dir / "t.csv")[3], (std::vector<std::string>{"b.dat", "s1", "s2", "s3", "s4", "L:08|S:4", "L:01|J"}));
}

// The text holds a tab, a quote and CR LF; the character range is widened to 0x09–0x7E so these
// count as text.
TEST_F(Export, LayoutOfCellsThatNeedQuotesOrEscapes) {
    WriteFile(Dir / "in/b.dat", StringField("a\tb\"c\r\nd"));
    List->CharList().SetCharRange({TQXCharRange::Create(0x09, 0x7E)});
    Scan();
    List->SaveToCsv(Dir / "t.csv");
    // The cell is quoted, the inner quote is doubled, and the control characters stay raw.
    EXPECT_NE(ReadText(Dir / "t.csv").find("b.dat\t\"a\tb\"\"c\r\nd\"\t"), std::string::npos);
    List->Options().SetValue(qxoCsvEscSeq, true);
    List->SaveToCsv(Dir / "t.csv");
    // With escapes on, tab, CR and LF become backslash sequences, while the quote is still
    // doubled.
    EXPECT_NE(ReadText(Dir / "t.csv").find("b.dat\t\"a\\tb\"\"c\\r\\nd\"\t"), std::string::npos);
}

TEST_F(Export, RefusalsAndLeftovers) {
    Scan();
    // An alignment the side file's header cannot hold.
    List->Options().SetValue(qxoStrAlign, 32);
    // The refusal comes before any CSV is written.
    EXPECT_THROW(List->SaveToCsv(Dir / "t.csv"), EQuorixError);
    EXPECT_FALSE(fs::exists(Dir / "t.csv"));
    List->Options().SetValue(qxoStrAlign, 4);

    // A code page without a character of the texts: refused, nothing replaced.
    List->SaveToCsv(Dir / "t.csv");
    // Kept to show that the failing export below leaves both files byte for byte as they were.
    TBytes Before = ReadFile(Dir / "t.csv"), SideBefore = ReadFile(Dir / "t.bin");
    List->GetTextData(0, 0).Value = "\xD0\x9F\xD1\x80\xD0\xB8"; // Cyrillic
    List->Options().SetValue(qxoCsvEncod, 1252);
    EXPECT_THROW(List->SaveToCsv(Dir / "t.csv"), EQuorixError);
    EXPECT_EQ(ReadFile(Dir / "t.csv"), Before);
    EXPECT_EQ(ReadFile(Dir / "t.bin"), SideBefore) << "the side file is not replaced either";
    // Code page 1251 holds Cyrillic, so the same store now exports.
    List->Options().SetValue(qxoCsvEncod, 1251);
    EXPECT_NO_THROW(List->SaveToCsv(Dir / "t.csv"));

    // An inline export removes the side file an earlier export left beside it.
    List->Options().SetValue(qxoCsvExtBin, false);
    List->SaveToCsv(Dir / "t.csv");
    EXPECT_FALSE(fs::exists(Dir / "t.bin"));
}
