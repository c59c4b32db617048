// The row store of the import reads a file into the rows and cells the CSV table reads, in every
// encoding, also where a character or a row crosses the pieces the file is read in.
#include <gtest/gtest.h>

#include <random>

#include "TestUtil.h"
#include "base/uEncoding.h"
#include "csv/uCsv.h"
#include "csv/uCsvFormat.h"
#include "csv/uCsvRows.h"

using namespace QXTest;

namespace {

using TRows = std::vector<std::vector<std::string>>;

TRows TableRows(const std::string& File, char32_t Delimiter, uint32_t CodePage) {
    TCsvStrings Table(Delimiter, U'"', false);
    Table.LoadFromFile(File, CodePage);
    TRows Rows;
    for (int r = 0; r < Table.Count(); ++r) Rows.push_back(Table.GetRow(r));
    return Rows;
}

std::vector<std::string> Strings(const TCsvRows::TRow& Row) { return std::vector<std::string>(Row.begin(), Row.end()); }

// The rows of the store; each row read stays as it was while the next is read (the window of
// text behind them moves on).
TRows StoreRows(const std::string& File, char32_t Delimiter, uint32_t CodePage, int* Width = nullptr) {
    TCsvRows Store(Delimiter, U'"');
    Store.LoadFromFile(File, CodePage);
    TRows Rows;
    const TCsvRows::TRow* Previous = nullptr;
    for (int r = 0; r < Store.Count(); ++r) {
        const TCsvRows::TRow& Row = Store.GetRow(r);
        if (Previous) {
            EXPECT_EQ(Strings(*Previous), Rows.back()) << "row " << r - 1;
        }
        Rows.push_back(Strings(Row));
        Previous = &Row;
    }
    if (Width) *Width = Store.ColCount();
    return Rows;
}

// Text in a code page, with its byte-order mark when it has one.
TBytes Encoded(const std::string& Text, uint32_t CodePage, bool Mark = true) {
    std::string Out;
    if (Mark && CodePage == 1200) Out = "\xFF\xFE";
    if (Mark && CodePage == 1201) Out = "\xFE\xFF";
    if (Mark && CodePage == 65001) Out = "\xEF\xBB\xBF";
    TQXEncoding::ForCodePage(CodePage)->Encode(Text, Out);
    return TBytes(Out.begin(), Out.end());
}

TEST(CsvRows, SplitsRowsAndCellsAsTheTable) {
    TTempDir Dir;
    const std::vector<std::string> Texts = {
        "",
        "a\tb\tc",
        "a\tb\t\r\nc\t\"quoted\ttab\"\td\r\n",
        "\"line\r\nbreak\"\tx\n\"doubled \"\"quote\"\"\"\ty\rlast\t",
        "\"no closing quote\tat all\r\nnext",
        "\r\n\r\n\t\r\n",
        "after\"quote\tand \"quoted\" rest\t\"a\"b",
        "Ünïcödé\t日本語\t😀\r\nend",
    };
    for (uint32_t CodePage : {65001u, 1200u, 1201u, 1252u}) {
        for (size_t t = 0; t < Texts.size(); ++t) {
            SCOPED_TRACE("code page " + std::to_string(CodePage) + ", text " + std::to_string(t));
            if (CodePage == 1252 && t == Texts.size() - 1) continue; // not representable there
            const std::string File = Dir / "t.csv";
            WriteFile(File, Encoded(Texts[t], CodePage));
            int Width = 0;
            const TRows Rows = StoreRows(File, U'\t', CodePage, &Width);
            EXPECT_EQ(Rows, TableRows(File, U'\t', CodePage));
            size_t Widest = 0;
            for (const auto& Row : Rows) Widest = std::max(Widest, Row.size());
            EXPECT_EQ(size_t(Width), Widest);
        }
    }
    // A delimiter of more than one byte.
    const std::string File = Dir / "wide.csv";
    WriteFile(File, Encoded("a§b§\"c§d\"\r\n§", 65001));
    EXPECT_EQ(StoreRows(File, U'§', 65001), TableRows(File, U'§', 65001));
}

TEST(CsvRows, FileReadInPiecesKeepsCharactersWhole) {
    // Several pieces of a few megabytes, with multi-byte characters and surrogate pairs at every
    // offset, invalid UTF-8 bytes and an odd last byte in UTF-16.
    TTempDir Dir;
    std::mt19937 Random(TestSeed());
    const char* Parts[] = {"a", "\t", "\r\n", "é", "日", "😀", "\"q\"", "text "};
    std::string Text;
    while (Text.size() < (size_t(9) << 20)) Text += Parts[Random() % 8];
    for (uint32_t CodePage : {65001u, 1200u, 1201u}) {
        SCOPED_TRACE(CodePage);
        TBytes Bytes = Encoded(Text, CodePage);
        if (CodePage == 65001) Bytes[Bytes.size() / 2] = 0xFF;
        else Bytes.push_back(0x41);
        const std::string File = Dir / "big.csv";
        WriteFile(File, Bytes);
        EXPECT_TRUE(StoreRows(File, U'\t', CodePage) == TableRows(File, U'\t', CodePage));
    }
}

// ASCII runs of every length up to a few blocks, between other characters, come back whole in
// both byte orders.
TEST(CsvRows, DecodesUtf16AsciiRunsOfEveryLength) {
    std::string Text = "01234567";
    for (size_t Run = 0; Run < 70; ++Run) Text += std::string(Run, char('a' + Run % 26)) + (Run % 2 ? "é" : "😀");
    Text += std::string(100, 'z');
    for (uint32_t CodePage : {1200u, 1201u}) {
        SCOPED_TRACE(CodePage);
        const TBytes Bytes = Encoded(Text, CodePage, false);
        for (size_t Skip : {0, 2, 6}) { // runs starting at every alignment
            std::string Out;
            CsvDecodeToUtf8(*TQXEncoding::ForCodePage(CodePage), Bytes.data() + Skip, Bytes.size() - Skip, Out);
            EXPECT_EQ(Out, Text.substr(Skip / 2));
        }
    }
}

TEST(CsvRows, SortsRowsAndAddsAnEmptyOne) {
    TTempDir Dir;
    const std::string File = Dir / "s.csv";
    WriteFile(File, Encoded("3\tc\r\n1\ta\r\n2\tb", 65001, false));
    TCsvRows Rows(U'\t', U'"');
    Rows.LoadFromFile(File, 65001);
    Rows.SortRows([&](int A, int B) { return Rows.GetRow(A)[0] < Rows.GetRow(B)[0]; });
    Rows.AddEmptyRow();
    ASSERT_EQ(Rows.Count(), 4);
    EXPECT_EQ(Strings(Rows.GetRow(0)), (std::vector<std::string>{"1", "a"}));
    EXPECT_EQ(Strings(Rows.GetRow(2)), (std::vector<std::string>{"3", "c"}));
    EXPECT_TRUE(Rows.GetRow(3).empty());
    EXPECT_THROW(Rows.GetRow(4), std::out_of_range);
}

} // namespace
