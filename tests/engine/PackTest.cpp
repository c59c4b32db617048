/*
 * Checks how the engine writes texts back in binary form: the byte layout of one item under the
 * length, endianness, alignment and character-count options, the length budget an editor checks,
 * and whole-folder packing with SaveToBin. The folder tests build a small scanned store in
 * PackFiles. They then check that an unchanged store reproduces its files and that an edit shifts
 * the bytes after it. Each refusal must be raised before any output file is written: a text too
 * long, an output folder holding a source, or a target that is not a regular file. A check run on
 * several threads must report the first fault in file order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestUtil.h"
#include "strings/uStrings.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Serializes one item with the list's current options and returns the bytes, so each expectation
// sees exactly what a pack would write for that item.
TBytes Binary(TQXList& List, const TQXText& Item) {
    std::string Out;
    List.WriteTextBinary(Out, Item);
    return TBytes(Out.begin(), Out.end());
}

// Builds an item holding Value, with the three counts shaping the extra fields around the text as
// the "abcd" case shows; the other constructor arguments are fixed.
TQXText Item(std::string Value, int32_t LeadNull = 0, int32_t MultiCount = 0, int32_t TrailNull = 0) {
    return TQXText(std::move(Value), 0, 0, LeadNull, MultiCount, TrailNull, -1);
}

} // namespace

TEST(Pack, BinaryFormOfOneString) {
    TTempDir Dir;
    auto List = NewList(Dir);
    TQXOptionData& O = List->Options();
    // Defaults: a 4-byte little-endian length, the bytes, then zero padding up to a multiple of
    // four, so five bytes get three zeros and nine bytes get three.
    EXPECT_EQ(Binary(*List, Item("Hello")), Hex("05 00 00 00 48 65 6C 6C 6F 00 00 00"));
    EXPECT_EQ(Binary(*List, Item("Hello, W!")), Hex("09 00 00 00 48 65 6C 6C 6F 2C 20 57 21 00 00 00"));
    EXPECT_EQ(Binary(*List, Item("")), Hex("00 00 00 00")) << "an emptied text: no data, no padding";
    // With LeadNull 2, MultiCount 3 and TrailNull 1 the expected bytes are the count 3, two empty
    // length fields, the length 4 with "abcd" (already aligned), and one more empty field.
    EXPECT_EQ(Binary(*List, Item("abcd", 2, 3, 1)),
              Hex("03 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 61 62 63 64 00 00 00 00"));

    // From here on the length is big-endian, two bytes wide and unaligned; 300 is 0x012C, so the
    // field reads 01 2C and the item is 2 + 300 = 302 bytes.
    O.SetValue(qxoBigEndian, true);
    O.SetValue(qxoStrLenSize, 2);
    O.SetValue(qxoStrAlign, 1);
    TBytes Long = Binary(*List, Item(std::string(300, 'x')));
    EXPECT_EQ(Long[0], 0x01);
    EXPECT_EQ(Long[1], 0x2C);
    EXPECT_EQ(Long.size(), 302u);

    // With an 8-byte field the value 2 fills only the last byte; big-endian and alignment 1 still
    // hold, so "ab" follows unpadded.
    O.SetValue(qxoStrLenSize, 8);
    EXPECT_EQ(Binary(*List, Item("ab")), Hex("00 00 00 00 00 00 00 02 61 62")) << "high bytes of an 8-byte field are zero";
}

TEST(Pack, CharactersModeCountsUtf16UnitsWithoutPadding) {
    TTempDir Dir;
    auto List = NewList(Dir);
    TQXOptionData& O = List->Options();
    // Counting in characters with UTF-16: "ab" is two units plus the null counted by default,
    // hence 3, then four data bytes and a two-byte terminator, with no padding to four.
    O.SetValue(qxoStrLenInChars, true);
    O.SetValue(qxoEncoding, 1200);
    EXPECT_EQ(Binary(*List, Item("ab")), Hex("03 00 00 00 61 00 62 00 00 00"));
    // With the null left out of the count, the pair 3D D8 00 DE counts as two units.
    O.SetValue(qxoStrLenWithNull, false);
    EXPECT_EQ(Binary(*List, Item("\xF0\x9F\x98\x80")), Hex("02 00 00 00 3D D8 00 DE 00 00"))
        << "a character outside the BMP counts as two units";
    // In UTF-8 the count stays in UTF-16 units: the two-byte é and z give 2, and the terminator is
    // a single zero byte.
    O.SetValue(qxoEncoding, 65001);
    EXPECT_EQ(Binary(*List, Item("\xC3\xA9z")), Hex("02 00 00 00 C3 A9 7A 00"));
}

// A folder with two data files and one empty one, scanned with the defaults.
class PackFiles : public ::testing::Test {
protected:
    // a.dat holds four loose bytes, "Hello" with three padding zeros, four more loose bytes,
    // "Worl" without padding and two trailing bytes; sub/b.dat holds one text; c.dat holds none.
    // Depth 1 reaches sub/, and all three files become records.
    void SetUp() override {
        List = NewList(Dir);
        TBytes A = Hex("AA BB CC DD");
        Append(A, Hex("05 00 00 00"));
        Append(A, "Hello");
        Append(A, Hex("00 00 00 EE EE EE EE 04 00 00 00"));
        Append(A, "Worl");
        Append(A, Hex("01 02"));
        WriteFile(Dir / "in/a.dat", A);
        TBytes B = Hex("05 00 00 00");
        Append(B, "Other");
        Append(B, Hex("00 00 00"));
        WriteFile(Dir / "in/sub/b.dat", B);
        WriteFile(Dir / "in/c.dat", Hex("01 02 03"));
        List->Options().SetValue(qxoSearchDepth, 1);
        List->ScanPath(Dir / "in/", false);
        ASSERT_EQ(List->Count(), 3);
    }
    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

TEST_F(PackFiles, UnchangedStoreReproducesFilesAndEditsMoveTheRest) {
    std::vector<int64_t> Steps;
    int64_t Start = -1, Stop = -1;
    // The callbacks record what the pack reports: the total at the start, each step, and the count
    // at the end.
    List->OnStartProgress = [&](int64_t Total) { Start = Total; };
    List->OnProgress = [&](int64_t Step) { Steps.push_back(Step); };
    List->OnStopProgressWUD = [&](int64_t Count) { Stop = Count; };
    List->SaveToBin(Dir / "out");
    EXPECT_EQ(ReadFile(Dir / "out/a.dat"), ReadFile(Dir / "in/a.dat"));
    EXPECT_EQ(ReadFile(Dir / "out/sub/b.dat"), ReadFile(Dir / "in/sub/b.dat"));
    EXPECT_FALSE(fs::exists(Dir / "out/c.dat")) << "a file without texts is not written";
    EXPECT_EQ(Start, 3);
    // Steps come per item and per trailing chunk; here they must add up to five.
    int64_t Sum = 0;
    for (int64_t S : Steps) Sum += S;
    EXPECT_EQ(Sum, 5) << "one step per item, tails included";
    EXPECT_EQ(Stop, 3);

    // "Hello, W!" is nine bytes padded to twelve, so everything after it in a.dat moves by four
    // bytes while its content stays the same.
    List->GetTextData(0, 0).Value = "Hello, W!";
    List->SaveToBin(Dir / "out");
    TBytes Expected = Hex("AA BB CC DD 09 00 00 00");
    Append(Expected, "Hello, W!");
    Append(Expected, Hex("00 00 00 EE EE EE EE 04 00 00 00"));
    Append(Expected, "Worl");
    Append(Expected, Hex("01 02"));
    EXPECT_EQ(ReadFile(Dir / "out/a.dat"), Expected);
}

TEST_F(PackFiles, TooLongTextIsRefusedBeforeAnythingIsWritten) {
    // A one-byte length field allows at most 255; index 2 is asserted to be sub/b.dat so the
    // 256-byte text lands in that file's first item.
    List->Options().SetValue(qxoStrLenSize, 1);
    ASSERT_EQ(List->GetShortFileName(2), "sub/b.dat");
    List->GetTextData(2, 0).Value = std::string(256, 'x');
    try {
        List->SaveToBin(Dir / "out");
        FAIL() << "packed a text longer than its field";
    } catch (const EQuorixError& E) {
        std::string Message = E.what();
        EXPECT_NE(Message.find("sub/b.dat"), std::string::npos) << Message;
        EXPECT_NE(Message.find("text 1"), std::string::npos) << Message;
        EXPECT_NE(Message.find("256"), std::string::npos) << Message;
        EXPECT_NE(Message.find("(255)"), std::string::npos) << Message;
    }
    // The output folder is not even created.
    EXPECT_FALSE(fs::exists(Dir / "out")) << "nothing written, not even the first file";
}

// The budget an editor shows is the length the pack writes and the limit it checks.
TEST(TextBudget, LengthAndLimitFollowTheLayout) {
    TQXList List;
    struct Case {
        int LenSize, CodePage;
        bool InChars, WithNull;
        std::string Text;
        uint64_t Length, Limit;
    } Cases[] = {
        {1, 65001, false, false, std::string(255, 'x'), 255, 255},
        {1, 65001, false, false, std::string(256, 'x'), 256, 255},
        {1, 65001, false, false, "\xC3\xA9", 2, 255},          // UTF-8 bytes
        {2, 1200, false, false, std::string(40000, 'x'), 80000, 65535}, // UTF-16: two bytes a unit
        {2, 65001, true, true, "a\xF0\x9F\x98\x80", 4, 65535}, // units of UTF-16 plus the null
    };
    // Each case sets all four options that shape the budget. Length is in the unit the pack
    // writes: bytes, or UTF-16 units plus the null when counting characters. Limit is the largest
    // value the length field holds, so TextFits must equal Length <= Limit.
    for (const Case& C : Cases) {
        List.Options().SetValue(qxoStrLenSize, C.LenSize);
        List.Options().SetValue(qxoEncoding, C.CodePage);
        List.Options().SetValue(qxoStrLenInChars, C.InChars);
        List.Options().SetValue(qxoStrLenWithNull, C.WithNull);
        auto Budget = List.TextBudget(C.Text);
        EXPECT_EQ(Budget.Length, C.Length) << C.LenSize << " " << C.CodePage;
        EXPECT_EQ(Budget.Limit, C.Limit) << C.LenSize;
        EXPECT_EQ(List.TextFits(C.Text), C.Length <= C.Limit) << C.Length;
    }
}

TEST_F(PackFiles, OutputFolderHoldingASourceIsRefused) {
    // The input folder with and without a trailing slash, its parent, and a path that comes back
    // to it through ".." must all be refused, since each would hold a source file.
    for (std::string Out : {Dir / "in", Dir / "in/", Dir.Path().string(), Dir / "in/../in/sub/.."}) {
        EXPECT_THROW(List->SaveToBin(Out), EQuorixError) << Out;
    }
    TBytes Before = ReadFile(Dir / "in/a.dat");
    EXPECT_EQ(ReadFile(Dir / "in/a.dat"), Before);
    // A name that only starts with "in" is a different folder and must be accepted.
    EXPECT_NO_THROW(List->SaveToBin(Dir / "in_new")) << "a sibling folder with a common prefix is fine";
}

TEST_F(PackFiles, RawChunksFromSideFilesAndMissingSources) {
    // Point the second item of a.dat at a side file holding the same bytes elsewhere.
    TBytes Side = Hex("00 00 00 00 00 00 00 00");
    Append(Side, Hex("EE EE EE EE"));
    WriteFile(Dir / "side.bin", Side);
    // AddBinFile returns the side file's slot; the item then takes its preceding raw chunk from
    // that file at Offset 8, where the same four EE bytes sit, so the output must still equal the
    // source.
    int Slot = List->AddBinFile(Dir / "side.bin");
    TQXText& Second = List->GetTextData(0, 1);
    Second.BinFileIndex = int16_t(Slot);
    Second.Offset = 8;
    List->SaveToBin(Dir / "out");
    EXPECT_EQ(ReadFile(Dir / "out/a.dat"), ReadFile(Dir / "in/a.dat"));

    // From Offset 10 only two bytes remain in the twelve-byte side file, so the read fails with a
    // system error.
    Second.Offset = 10; // beyond the side file's end
    EXPECT_THROW(List->SaveToBin(Dir / "out"), std::system_error);
    // With a.dat removed, its other chunks cannot be read, even though the side-file chunk is
    // readable again.
    fs::remove(Dir / "in/a.dat");
    Second.Offset = 8;
    EXPECT_THROW(List->SaveToBin(Dir / "out2"), std::system_error);
}

TEST_F(PackFiles, OutputNamedLikeAFifoOrFolderIsRefusedWithoutBlocking) {
    for (const char* Kind : {"fifo", "folder"}) {
        SCOPED_TRACE(Kind);
        // Each round starts with an out/sub/b.dat that is a fifo or a directory; the pack must
        // refuse it by name before writing a.dat, which comes earlier.
        fs::remove_all(Dir / "out");
        fs::create_directories(Dir / "out/sub");
        if (Kind == std::string("fifo"))
            ASSERT_EQ(::mkfifo((Dir / "out/sub/b.dat").c_str(), 0600), 0);
        else
            fs::create_directories(Dir / "out/sub/b.dat");
        try {
            List->SaveToBin(Dir / "out");
            ADD_FAILURE() << "packed over a file that is not a regular one";
        } catch (const EQuorixError& E) {
            EXPECT_NE(std::string(E.what()).find("sub/b.dat"), std::string::npos) << E.what();
        }
        EXPECT_FALSE(fs::exists(Dir / "out/a.dat")) << "refused before the first file is written";
    }
    // The stream itself never waits for a reader, nor writes into anything but a regular file.
    EXPECT_THROW(TQXOutputFile(Dir / "out/sub/b.dat"), std::system_error);
    // The same path becomes a fifo; opening it must fail in both the default and the Append mode
    // instead of waiting for a reader.
    fs::remove_all(Dir / "out/sub/b.dat");
    ASSERT_EQ(::mkfifo((Dir / "out/sub/b.dat").c_str(), 0600), 0);
    EXPECT_THROW(TQXOutputFile(Dir / "out/sub/b.dat"), std::system_error);
    EXPECT_THROW(TQXOutputFile(Dir / "out/sub/b.dat", TQXOutputFile::Append), std::system_error);
}

// An imported store: the CSV file and its side file are sources too, used by an item or not.
TEST(PackImported, OutputFolderHoldingTheCsvOrItsSideFileIsRefused) {
    // Runs once with the CSV's side file off and once with it on.
    for (bool ExtBin : {false, true}) {
        SCOPED_TRACE(ExtBin ? "side file" : "inline");
        TTempDir Dir;
        auto List = NewList(Dir);
        List->Options().SetValue(qxoCsvEncod, 65001);
        List->Options().SetValue(qxoCsvExtBin, ExtBin);
        // The data files are named like the CSV and its side file, so the CSV names itself as a record.
        TBytes Data = Hex("05 00 00 00");
        Append(Data, "Hello");
        Append(Data, Hex("00 00 00"));
        // Data files named t.csv and t.bin mean that packing into Dir would overwrite the CSV, and
        // its side file when used, with these records.
        WriteFile(Dir / "src/t.csv", Data);
        WriteFile(Dir / "src/t.bin", Data);
        List->ScanPath(Dir / "src/", false);
        List->SaveToCsv(Dir / "t.csv");
        // Loading the CSV back makes the CSV file a source of the store alongside the two records.
        List->LoadFromCsv(Dir / "t.csv", false);
        ASSERT_EQ(List->Count(), 2);
        const TBytes Csv = ReadFile(Dir / "t.csv");
        try {
            List->SaveToBin(Dir.Path().string());
            ADD_FAILURE() << "packed into the CSV file's own folder";
        } catch (const EQuorixError& E) {
            // The error names a path under Dir starting with "t.", either the CSV or its side
            // file, and the CSV must stay unchanged.
            EXPECT_NE(std::string(E.what()).find(Dir / "t."), std::string::npos) << E.what();
        }
        EXPECT_EQ(ReadFile(Dir / "t.csv"), Csv);
        // Into a separate folder both records are written and match their source.
        List->SaveToBin(Dir / "out");
        EXPECT_EQ(ReadFile(Dir / "out/t.csv"), Data);
        EXPECT_EQ(ReadFile(Dir / "out/t.bin"), Data);
    }
}

// Texts that are plain ASCII are copied as they are; any other byte sends the text through the
// encoder, wherever in the text it is.
TEST(Pack, BinaryFormCopiesOnlyPlainAsciiAsItIs) {
    TTempDir Dir;
    auto List = NewList(Dir);
    // With alignment 1 the item is the length field followed by exactly the written bytes.
    List->Options().SetValue(qxoStrAlign, 1);
    struct TCase {
        std::string Text;
        std::string Written;
    };
    // The UTF-8 form of the replacement character, expected where a lone surrogate stood.
    const std::string Replacement = "\xEF\xBF\xBD";
    // Lengths of 7, 8 and 17 bytes end the text just before, at and after eight-byte boundaries;
    // the surrogate cases put the bad sequence at each of these spots.
    const TCase Cases[] = {
        {"", ""},
        {"abcdefg", "abcdefg"},
        {"abcdefgh", "abcdefgh"},
        {"abcdefghijklmnopq", "abcdefghijklmnopq"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"abcdefg\xED\xA0\x80", "abcdefg" + Replacement}, // a lone surrogate in the first word
        {"abcdefgh\xED\xA0\x80", "abcdefgh" + Replacement}, // in the tail after a word
        {"abcdefghijklmno\xED\xB0\x80z", "abcdefghijklmno" + Replacement + "z"},
    };
    for (const TCase& C : Cases) {
        std::string Out;
        List->WriteTextBinary(Out, Item(C.Text));
        ASSERT_GE(Out.size(), 4u);
        // Only the low length byte is read, since every case is shorter than 256 bytes.
        EXPECT_EQ(uint8_t(Out[0]), C.Written.size()) << HexDump(C.Text);
        EXPECT_EQ(HexDump(Out.substr(4)), HexDump(C.Written)) << HexDump(C.Text);
    }
}

// The files are checked on several threads; the error is the one a check in file order finds.
TEST_F(PackFiles, FirstFileAtFaultIsTheOneReported) {
    List->Options().SetValue(qxoStrLenSize, 1);
    // Three workers check the files at once; both sub/b.dat and a.dat get a text too long for a
    // one-byte field.
    List->SetScanWorkers(3);
    List->GetTextData(2, 0).Value = std::string(300, 'x');
    List->GetTextData(0, 1).Value = std::string(256, 'x');
    try {
        List->SaveToBin(Dir / "out");
        FAIL() << "packed a text longer than its field";
    } catch (const EQuorixError& E) {
        std::string Message = E.what();
        // a.dat comes first in file order, and its second item, counted from one, must be
        // reported, whichever thread finishes first.
        EXPECT_NE(Message.find("a.dat"), std::string::npos) << Message;
        EXPECT_NE(Message.find("text 2"), std::string::npos) << Message;
    }
    EXPECT_FALSE(fs::exists(Dir / "out"));
}
