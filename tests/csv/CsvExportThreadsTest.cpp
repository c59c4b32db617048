#include <gtest/gtest.h>

#include <algorithm>

#include "TestUtil.h"
#include "strings/uStrings.h"

using namespace QXTest;

namespace {

// One data file of Count strings, each a distinct word of letters, scanned with the defaults.
std::unique_ptr<TQXList> ScannedList(const TTempDir& Dir, int Count) {
    TBytes Bytes;
    for (int i = 0; i < Count; ++i) {
        std::string Word = "Item";
        for (int n = i, k = 0; k < 4; ++k, n /= 26) Word += char('a' + n % 26);
        Append(Bytes, Hex("EE EE EE EE"));
        Append(Bytes, StringField(Word));
    }
    WriteFile(Dir / "in/a.dat", Bytes);
    auto List = NewList(Dir);
    List->ScanPath(Dir / "in/", false);
    return List;
}

} // namespace

// Enough rows that the CSV is formatted in several pieces at once.
TEST(CsvExportThreads, SeveralThreadsWriteWhatOneWrites) {
    TTempDir Dir;
    auto List = ScannedList(Dir, 20000);
    ASSERT_EQ(List->GetTextCount(true), 20000);
    List->GetTextData(0, 17000).Value = "Quoted\ttext";
    List->SetScanWorkers(1);
    List->SaveToCsv(Dir / "one.csv");
    List->SetScanWorkers(3);
    List->SaveToCsv(Dir / "three.csv");
    const TBytes One = ReadFile(Dir / "one.csv");
    EXPECT_TRUE(One == ReadFile(Dir / "three.csv"));
    EXPECT_TRUE(ReadFile(Dir / "one.bin") == ReadFile(Dir / "three.bin"));
    // UTF-16: each row ends in CR LF but the last.
    size_t Rows = 1;
    for (size_t i = 2; i + 3 < One.size(); i += 2)
        if (One[i] == '\r' && One[i + 1] == 0 && One[i + 2] == '\n' && One[i + 3] == 0) ++Rows;
    EXPECT_EQ(Rows, 20000u);
}

// The row named is the first that loses a character, wherever the threads got to.
TEST(CsvExportThreads, EncodingLossNamesTheFirstRowAtFault) {
    TTempDir Dir;
    auto List = ScannedList(Dir, 20000);
    List->GetTextData(0, 19000).Value = "Snow \xE2\x98\x83";
    List->GetTextData(0, 15000).Value = "Snow \xE2\x98\x83";
    List->Options().SetValue(qxoCsvEncod, 1252);
    for (int Workers : {1, 3}) {
        List->SetScanWorkers(Workers);
        try {
            List->SaveToCsv(Dir / "out.csv");
            FAIL() << "exported a character that 1252 lacks";
        } catch (const EQuorixError& E) {
            EXPECT_NE(std::string(E.what()).find("Row 15001 "), std::string::npos) << E.what();
        }
        EXPECT_FALSE(std::filesystem::exists(Dir / "out.csv"));
    }
}
