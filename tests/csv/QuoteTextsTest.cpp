// The export option that quotes every text cell, so that a spreadsheet keeps texts as they are.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestUtil.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Texts that a spreadsheet could read as numbers or a formula, plus one holding a quote and one
// holding the ';' delimiter.
const std::vector<std::string> Texts = {"007", "1e5", "3.50", "=1+1", "say \"hi\"", "a;b"};

// Builds 4 raw bytes, then for each text a size byte, three zero bytes, the text and zero padding
// to a multiple of 4, then a 2-byte tail; after "007" the size is 4 + 4 + 3 + 1 = 12.
TBytes DataFile() {
    TBytes B = Hex("AA BB CC DD");
    for (const std::string& T : Texts) {
        B.push_back(uint8_t(T.size()));
        Append(B, Hex("00 00 00"));
        Append(B, T);
        while (B.size() % 4) B.push_back(0);
    }
    Append(B, Hex("01 02"));
    return B;
}

std::string ReadText(const std::string& Name) {
    TBytes B = ReadFile(Name);
    return std::string(B.begin(), B.end());
}

class QuoteTexts : public ::testing::Test {
protected:
    void SetUp() override {
        List = NewList(Dir);
        WriteFile(Dir / "in/a.dat", DataFile());
        List->Options().SetValue(qxoCsvEncod, 65001);
        List->Options().SetValue(qxoCsvDelim, ';');
        List->Options().SetValue(qxoCsvQuoteTexts, true);
        List->Options().SetValue(qxoSkipNonLetter, false); // "007" holds no letter
        List->ScanPath(Dir / "in/", false);
        // The texts include "007" only because letterless texts are kept; a failed count here ends
        // the test before it runs.
        ASSERT_EQ(List->GetTextCount(true), int64_t(Texts.size()));
    }
    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

} // namespace

TEST_F(QuoteTexts, EveryTextCellAndOnlyTheseAreQuoted) {
    List->Options().SetValue(qxoCsvIndexCol, true);
    List->SaveToCsv(Dir / "t.csv");
    // Only the text column is quoted; the index, file name and raw cells are written bare.
    EXPECT_EQ(ReadText(Dir / "t.csv"), "\xEF\xBB\xBF"
                                       "1;a.dat;\"007\";L:04|J:0/6/6;\r\n"
                                       "2;a.dat;\"1e5\";;\r\n"
                                       "3;a.dat;\"3.50\";;\r\n"
                                       "4;a.dat;\"=1+1\";;\r\n"
                                       "5;a.dat;\"say \"\"hi\"\"\";;\r\n"
                                       "6;a.dat;\"a;b\";;L:02|J");

    // Off (the default), only the cells that need it are quoted.
    List->Options().SetValue(qxoCsvQuoteTexts, false);
    List->Options().SetValue(qxoCsvIndexCol, false);
    List->SaveToCsv(Dir / "t.csv");
    // Only "say \"hi\"" and "a;b" need quotes: one holds a quote and the other the delimiter.
    EXPECT_EQ(ReadText(Dir / "t.csv"), "\xEF\xBB\xBF"
                                       "a.dat;007;L:04|J:0/6/6;\r\n"
                                       "a.dat;1e5;;\r\n"
                                       "a.dat;3.50;;\r\n"
                                       "a.dat;=1+1;;\r\n"
                                       "a.dat;\"say \"\"hi\"\"\";;\r\n"
                                       "a.dat;\"a;b\";;L:02|J");
}

TEST_F(QuoteTexts, RoundTripStaysExact) {
    // Covers four layouts with one store.
    for (bool ExtBin : {true, false})
        for (bool MultiCol : {false, true}) {
            SCOPED_TRACE(std::string(ExtBin ? "side" : "inline") + (MultiCol ? " multicol" : ""));
            // Rescans each pass so the previous pass's import does not carry over.
            List->ScanPath(Dir / "in/", false);
            List->Options().SetValue(qxoCsvExtBin, ExtBin);
            List->Options().SetValue(qxoCsvMultiCol, MultiCol);
            // Escapes are turned on only in multi-column mode, so both settings are round-tripped.
            List->Options().SetValue(qxoCsvEscSeq, MultiCol); // with and without escapes
            List->SaveToCsv(Dir / "t.csv");
            // Imports into the same store that exported.
            List->LoadFromCsv(Dir / "t.csv", false);
            ASSERT_EQ(List->GetTextCount(true), int64_t(Texts.size()));
            for (size_t i = 0; i < Texts.size(); ++i) EXPECT_EQ(List->GetTextData(0, int(i)).Value.View(), Texts[i]);
            fs::remove_all(Dir / "out");
            List->SaveToBin(Dir / "out");
            // The packed file equals the input byte for byte, so quoting changes no text.
            EXPECT_EQ(ReadFile(Dir / "out/a.dat"), DataFile());
        }
}
