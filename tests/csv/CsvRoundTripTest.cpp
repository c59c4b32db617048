// Scan, export, import, pack: the files come back byte for byte, and translated texts land in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TestUtil.h"
#include "csv/uCsv.h"
#include "strings/uStrings.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Option combination for one round trip. Each bool feeds the qxoCsv option of the same name in
// Configure, except Filter, which the test applies through the filter list. CsvEncod is the code
// page the CSV is written in; the tests use 1200 or 65001.
struct TCsvCase {
    bool ExtBin, IndexCol, Filter, MultiCol, MultiColLen, EscSeq;
    uint32_t CsvEncod;
    bool Utf16Layout; // 2-byte big-endian fields, UTF-16 LE texts, no alignment
};

// Builds the SCOPED_TRACE label for a failing case, e.g. {ExtBin, Filter, CsvEncod 1200} gives
// "side filter csv1200". MultiColLen only shows when MultiCol is set.
std::string Describe(const TCsvCase& C) {
    std::string D = C.ExtBin ? "side" : "inline";
    if (C.IndexCol) D += " index";
    if (C.Filter) D += " filter";
    if (C.MultiCol) D += C.MultiColLen ? " multicol+arrays" : " multicol";
    if (C.EscSeq) D += " esc";
    D += " csv" + std::to_string(C.CsvEncod);
    if (C.Utf16Layout) D += " utf16-layout";
    return D;
}

// Writes random data files shaped like the scanner's input: length-prefixed strings, zero runs,
// plain numbers and counted arrays. A fixed seed makes every file reproducible from the seed
// printed in the trace.
class TFolderGen {
public:
    TFolderGen(uint32_t Seed, TQXList& List, bool Utf16Layout) : R(Seed), L(List), FUtf16(Utf16Layout) {}
    // Both bounds are inclusive: Int(0, 8) can return 8, which is why Text can pick the last of
    // nine words.
    int Int(int A, int B) { return std::uniform_int_distribution<int>(A, B)(R); }
    // The UTF-16 layout writes two bytes big-endian, keeping only the low 16 bits of V. Otherwise
    // it writes four bytes little-endian: V = 5 gives "00 05" or "05 00 00 00".
    void Field(TBytes& Out, uint32_t V) {
        if (FUtf16) {
            Out.push_back(uint8_t(V >> 8));
            Out.push_back(uint8_t(V));
        } else {
            for (int i = 0; i < 4; ++i) Out.push_back(uint8_t(V >> (8 * i)));
        }
    }
    // Joins one to four words with spaces. The words carry tab, line break, quote, backslash and a
    // two-byte UTF-8 letter, the characters the CSV writer must quote or escape. "zz keep" is the
    // word the "zz" filter of the round-trip test can match.
    std::string Text() {
        static const char* const Words[] = {"sword", "zz keep", "Hello", "a\tb", "line\nbreak", "say \"hi\"",
                                            "back\\slash", "caf\xC3\xA9", "end"};
        std::string T = Words[Int(0, 8)];
        for (int n = Int(0, 3); n > 0; --n) T += std::string(" ") + Words[Int(0, 8)];
        return T;
    }
    // Encodes with the list's own encoding, so the length prefix counts encoded bytes, not UTF-8
    // bytes. In the 4-byte layout the whole buffer is then zero-padded to a multiple of 4: "Hello"
    // after an aligned Out takes 4 + 5 = 9 bytes and is padded to 12.
    void String(TBytes& Out, const std::string& T) {
        std::string Data;
        L.Encoding().Encode(T, Data);
        Field(Out, uint32_t(Data.size()));
        Out.insert(Out.end(), Data.begin(), Data.end());
        if (!FUtf16)
            while (Out.size() % 4) Out.push_back(0);
    }
    // One to 25 chunks. Cases 3 to 6 all fall to the default, so a chunk is a string with
    // probability 4/7.
    TBytes File() {
        TBytes Out;
        for (int n = Int(1, 25); n > 0; --n) {
            switch (Int(0, 6)) {
            // The zero run is one to three fields long, a multiple of the field size, so later
            // fields stay aligned.
            case 0: Out.insert(Out.end(), size_t(Int(1, 3) * (FUtf16 ? 2 : 4)), 0); break;
            case 1: Field(Out, uint32_t(Int(1000000, 2000000))); break;
            // The count comes first, then Count entries; about one entry in five is a zero length
            // instead of a string.
            case 2: { // an array with its count, some entries empty
                int Count = Int(2, 5);
                Field(Out, uint32_t(Count));
                for (int i = 0; i < Count; ++i)
                    if (Int(0, 4) == 0) Field(Out, 0);
                    else String(Out, Text());
                break;
            }
            default: String(Out, Text()); break;
            }
        }
        return Out;
    }

private:
    // Seeded engine shared by every draw, so the order of calls decides the output.
    std::mt19937 R;
    // The list is referenced, not owned; it must outlive the generator, and String reads its
    // encoding.
    TQXList& L;
    bool FUtf16;
};

// Source and target must be configured alike, since the import reads the CSV with the same
// settings the export wrote it with. The UTF-16 layout means 2-byte big-endian lengths, a 2-byte
// scan step, no alignment and UTF-16 LE texts (code page 1200). The character range admits tab and
// line feed, printable ASCII and everything from U+00C0 up.
void Configure(TQXList& List, const TCsvCase& C) {
    TQXOptionData& O = List.Options();
    if (C.Utf16Layout) {
        O.SetValue(qxoStrLenSize, 2);
        O.SetValue(qxoScanStep, 2);
        O.SetValue(qxoBigEndian, true);
        O.SetValue(qxoStrAlign, 1);
        O.SetValue(qxoEncoding, 1200);
    }
    O.SetValue(qxoCsvExtBin, C.ExtBin);
    O.SetValue(qxoCsvIndexCol, C.IndexCol);
    O.SetValue(qxoCsvMultiCol, C.MultiCol);
    O.SetValue(qxoCsvMultiColLen, C.MultiColLen);
    O.SetValue(qxoCsvEscSeq, C.EscSeq);
    O.SetValue(qxoCsvEncod, int64_t(C.CsvEncod));
    List.CharList().SetCharRange({TQXCharRange::Create(0x09, 0x0A), TQXCharRange::Create(0x20, 0x7E),
                                  TQXCharRange::Create(0xC0, 0x10FFFF)});
}

} // namespace

// Bits 0 to 5 switch the six bool options and bit 6 chooses a UTF-8 (65001) or UTF-16 (1200) CSV.
// The 32 combinations with MultiColLen but no MultiCol are skipped, leaving 96 cases.
TEST(CsvRoundTrip, UnchangedTextsReproduceEveryFile) {
    // Each case uses Seed + Bits, and that number appears in the trace, so a failure can be
    // replayed.
    const uint32_t Seed = QXTest::TestSeed();
    int Case = 0;
    for (int Bits = 0; Bits < 128; ++Bits) {
        TCsvCase C{bool(Bits & 1), bool(Bits & 2), bool(Bits & 4), bool(Bits & 8), bool(Bits & 16),
                   bool(Bits & 32), Bits & 64 ? 65001u : 1200u, false};
        if (!C.MultiCol && C.MultiColLen) continue;
        // Case counts only kept combinations, so kept cases 2, 5, 8, and so on use the UTF-16
        // layout.
        C.Utf16Layout = (Case % 3) == 2;
        ++Case;
        SCOPED_TRACE("seed " + std::to_string(Seed + uint32_t(Bits)) + ": " + Describe(C));
        TTempDir Dir;
        auto Source = NewList(Dir);
        Configure(*Source, C);
        TFolderGen Gen(Seed + uint32_t(Bits), *Source, C.Utf16Layout);
        // f0 and f2 go to in/sub0 and f1 to in/sub1. The search depth set next lets the scan reach
        // these subfolders.
        for (int f = 0; f < 3; ++f) WriteFile(Dir / ("in/sub" + std::to_string(f % 2) + "/f" + std::to_string(f) + ".dat"), Gen.File());
        Source->Options().SetValue(qxoSearchDepth, 1);
        if (C.Filter) {
            Source->FilterList().Add(std::make_unique<TQXFilterData>("zz", true));
            Source->SetFilterOn(true);
        }
        // A random folder the scanner rejects is skipped rather than failed.
        try {
            Source->ScanPath(Dir / "in/", false);
        } catch (const EQuorix&) {
            continue;
        }
        Source->SaveToCsv(Dir / "t.csv");

        auto Target = NewList(Dir);
        Configure(*Target, C);
        try {
            // Set QUORIX_DEBUG to keep a copy of the temporary folder in /tmp/rtdebug for
            // inspection.
            Target->LoadFromCsv(Dir / "t.csv", false);
        } catch (const std::exception& E) {
            if (std::getenv("QUORIX_DEBUG")) system(("cp -r " + Dir.Path().string() + " /tmp/rtdebug").c_str());
            FAIL() << E.what();
        }
        // After import the scan folder is the CSV path without its extension: t.csv gives Dir/t.
        ASSERT_EQ(Target->ScanDir(), Dir / "t");
        Target->SaveToBin(Dir / "t_new");
        // Files the scan marked with an error are not compared.
        for (int f = 0; f < Source->Count(); ++f) {
            if ((*Source)[f].Error != qxeNone) continue;
            std::string Name = Source->GetShortFileName(f);
            // Without a filter every file is exported; with one, a file counts only if at least
            // one of its texts passed the filter.
            bool Exported = !C.Filter;
            for (uint32_t i = 0; i < (*Source)[f].TextCount(); ++i) Exported = Exported || !Source->GetIsFiltred(f, int(i));
            if (!Exported) { // a file whose every text is filtered has no row, so no output
                EXPECT_FALSE(fs::exists(Dir / ("t_new/" + Name))) << Name;
                continue;
            }
            TBytes Got = ReadFile(Dir / ("t_new/" + Name)), Want = ReadFile(Dir / ("in/" + Name));
            // With QUORIX_DEBUG set, prints both sizes and the offset of the first differing byte
            // before the assertion fails.
            if (Got != Want && std::getenv("QUORIX_DEBUG")) {
                size_t At = 0;
                while (At < Got.size() && At < Want.size() && Got[At] == Want[At]) ++At;
                std::cerr << Name << ": sizes " << Got.size() << " vs " << Want.size() << ", first difference at " << At << "\n";
                system(("cp -r " + Dir.Path().string() + " /tmp/rtdebug").c_str());
            }
            ASSERT_EQ(Got, Want) << Name;
        }
    }
}

// Replaces every text cell of an exported CSV (default layout: file, text, raw, tail) by Edit(text).
void EditCsv(const std::string& Name, const std::function<std::string(int Row, const std::string&)>& Edit) {
    // Reads and writes the CSV as UTF-16 (1200), so it fits only CSVs exported in that code page.
    // Row r is passed to Edit so a caller can pick its value by position.
    TCsvStrings Table(U'\t', U'"', false);
    Table.LoadFromFile(Name, 1200);
    for (int r = 0; r < Table.Count(); ++r) Table.PutCell(r, 1, Edit(r, Table.GetCell(r, 1)));
    Table.SaveToFile(Name, 1200);
}

// Side-file layout, single text column, UTF-16 CSV. Each CSV row gets a translation in turn, row r
// taking Translations[r % 8], so row 9 gets the Greek text.
TEST(CsvRoundTrip, TranslatedTextsLandInThePackedFiles) {
    TTempDir Dir;
    auto Source = NewList(Dir);
    Configure(*Source, TCsvCase{true, false, false, false, false, false, 1200, false});
    TFolderGen Gen(7, *Source, false);
    for (int f = 0; f < 2; ++f) WriteFile(Dir / ("in/f" + std::to_string(f) + ".dat"), Gen.File());
    Source->ScanPath(Dir / "in/", false);
    Source->SaveToCsv(Dir / "t.csv");

    const std::vector<std::string> Translations = {
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80", // Cyrillic
        "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",             // Greek
        "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C",                             // CJK
        "emoji \xF0\x9F\x98\x80 and \xF0\x9F\x8E\xAE",                                   // outside the BMP
        "a much longer text than the one it replaces, with \"quotes\"\tand a tab",
        "two\r\nlines", "x", ""};
    // Filled by the edit callback in row order, so Expected[k] is the text written into row k.
    std::vector<std::string> Expected; // per row
    EditCsv(Dir / "t.csv", [&](int Row, const std::string&) {
        Expected.push_back(Translations[size_t(Row) % Translations.size()]);
        return Expected.back();
    });

    // Reference: the same store edited directly and packed.
    int Row = 0;
    // Assigns Expected in file and text order. This matches the CSV rows because, with no filter
    // and no index column, there is one row per text in that order.
    for (int f = 0; f < Source->Count(); ++f)
        for (uint32_t i = 0; i < (*Source)[f].TextCount(); ++i) Source->GetTextData(f, int(i)).Value = Expected[size_t(Row++)];
    // Packing the directly edited store gives the bytes the CSV route must match.
    Source->SaveToBin(Dir / "direct");

    auto Target = NewList(Dir);
    Configure(*Target, TCsvCase{true, false, false, false, false, false, 1200, false});
    Target->LoadFromCsv(Dir / "t.csv", false);
    Target->SaveToBin(Dir / "t_new");
    for (int f = 0; f < Source->Count(); ++f) {
        std::string Name = Source->GetShortFileName(f);
        EXPECT_EQ(ReadFile(Dir / ("t_new/" + Name)), ReadFile(Dir / ("direct/" + Name))) << Name;
    }

    // A fresh scan of the packed files finds exactly the non-empty translations, in order.
    auto Check = NewList(Dir);
    // qxoSkipNonLetter is turned off so that option cannot drop any translated text from the
    // rescan. Empty translations leave no text, which is why Wanted omits them.
    Configure(*Check, TCsvCase{true, false, false, false, false, false, 1200, false});
    Check->Options().SetValue(qxoSkipNonLetter, false);
    Check->ScanPath(Dir / "t_new/", false);
    std::vector<std::string> Found, Wanted;
    for (int f = 0; f < Check->Count(); ++f)
        for (uint32_t i = 0; i < (*Check)[f].TextCount(); ++i) Found.push_back(Check->GetTextData(f, int(i)).Value.Str());
    for (const std::string& T : Expected)
        if (!T.empty()) Wanted.push_back(T);
    EXPECT_EQ(Found, Wanted);
}

// Each test starts from two generated files exported with default options, which gives t.csv and
// the side file t.bin that the tests copy next to their altered CSVs.
class CsvBadInput : public ::testing::Test {
protected:
    void SetUp() override {
        List = NewList(Dir);
        TFolderGen Gen(3, *List, false);
        for (int f = 0; f < 2; ++f) WriteFile(Dir / ("in/f" + std::to_string(f) + ".dat"), Gen.File());
        List->ScanPath(Dir / "in/", false);
        List->SaveToCsv(Dir / "t.csv");
    }
    // Uses a fresh list each time and does not append, so earlier imports cannot affect the
    // result.
    void Import(const std::string& Name) { NewList(Dir)->LoadFromCsv(Name, false); }
    // Returns the exception message, or an empty string when the import succeeds.
    std::string ImportError(const std::string& Name) {
        try {
            Import(Name);
        } catch (const std::exception& E) {
            return E.what();
        }
        return "";
    }
    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

TEST_F(CsvBadInput, ForeignEmptyAndTruncatedFiles) {
    // A readable UTF-16 file without the exported layout gets the same message as an empty one.
    WriteFile(Dir / "foreign.csv", Hex("FF FE 68 00 69 00 0A 00")); // "hi" and a line break
    EXPECT_EQ(ImportError(Dir / "foreign.csv"), QXStrings::SCsvInvalid);
    WriteFile(Dir / "empty.csv", {});
    EXPECT_EQ(ImportError(Dir / "empty.csv"), QXStrings::SCsvInvalid);

    TBytes Csv = ReadFile(Dir / "t.csv");
    // Keeps half the bytes, rounded down to an even count so no UTF-16 code unit is split: 1002
    // bytes become 500. The side file is copied under the matching name so the only fault is the
    // lost rows.
    Csv.resize(Csv.size() / 2 & ~size_t(1));
    WriteFile(Dir / "cut.csv", Csv);
    fs::copy_file(Dir / "t.bin", Dir / "cut.bin");
    EXPECT_NE(ImportError(Dir / "cut.csv").find("rows are missing"), std::string::npos);
}

TEST_F(CsvBadInput, MissingOrShortSideFile) {
    // The side file is looked up by the CSV's own name, so the message names nobin.bin.
    fs::copy_file(Dir / "t.csv", Dir / "nobin.csv");
    EXPECT_NE(ImportError(Dir / "nobin.csv").find("nobin.bin"), std::string::npos);
    TBytes Side = ReadFile(Dir / "t.bin");
    // Cutting three bytes leaves the side file shorter than the rows need.
    Side.resize(Side.size() - 3);
    WriteFile(Dir / "short.bin", Side);
    fs::copy_file(Dir / "t.csv", Dir / "short.csv");
    EXPECT_NE(ImportError(Dir / "short.csv").find("too short"), std::string::npos);
}

TEST_F(CsvBadInput, FileNamesOutsideTheOutputFolderAreRefused) {
    // Parent steps, absolute paths, empty segments, a '?', a drive letter and backslash parents
    // each stand in turn for f0.dat. The import itself must succeed: only the affected file is
    // marked with qxeIncorectName, and f1.dat still packs normally.
    for (const char* Bad : {"../x.dat", "/etc/x.dat", "a/../../x.dat", "a//b.dat", "x?.dat", "c:\\x.dat", "..\\x.dat"}) {
        SCOPED_TRACE(Bad);
        TCsvStrings Table(U'\t', U'"', false);
        Table.LoadFromFile(Dir / "t.csv", 1200);
        for (int r = 0; r < Table.Count(); ++r)
            if (Table.GetCell(r, 0) == "f0.dat") Table.PutCell(r, 0, Bad);
        Table.SaveToFile(Dir / "bad.csv", 1200);
        // Each iteration overwrites bad.bin, since copy_file would otherwise fail on the second
        // pass.
        fs::copy_file(Dir / "t.bin", Dir / "bad.bin", fs::copy_options::overwrite_existing);
        auto Target = NewList(Dir);
        Target->LoadFromCsv(Dir / "bad.csv", false);
        ASSERT_EQ(Target->Count(), 2);
        EXPECT_EQ((*Target)[0].Error, qxeIncorectName);
        EXPECT_EQ((*Target)[1].Error, qxeNone);
        // The output folder is cleared so each iteration packs into an empty folder.
        fs::remove_all(Dir / "bad_new");
        Target->SaveToBin(Dir / "bad_new");
        EXPECT_EQ(ReadFile(Dir / "bad_new/f1.dat"), ReadFile(Dir / "in/f1.dat"));
        size_t Written = 0;
        // Searches the whole temporary folder, so an x.dat written anywhere above the output
        // folder is caught.
        for (auto& E : fs::recursive_directory_iterator(Dir.Path())) Written += E.path().filename() == "x.dat";
        EXPECT_EQ(Written, 0u) << "nothing may be written outside the output folder";
    }
}

TEST_F(CsvBadInput, RowsOfAFileApartWithoutIndexColumn) {
    TCsvStrings Table(U'\t', U'"', false);
    Table.LoadFromFile(Dir / "t.csv", 1200);
    ASSERT_GE(Table.Count(), 3);
    TCsvStrings::TRow First = Table.GetRow(0);
    Table.Delete(0);
    // Without an index column an importer has no other way to regroup rows, so a file's rows must
    // be adjacent.
    Table.AddRow(First); // the first row of f0.dat now follows f1.dat
    Table.SaveToFile(Dir / "moved.csv", 1200);
    fs::copy_file(Dir / "t.bin", Dir / "moved.bin");
    EXPECT_NE(ImportError(Dir / "moved.csv").find("not together"), std::string::npos);
}

// The second load passes true and appends, so the list holds one file from each CSV.
TEST(CsvRoundTrip, AppendingASecondCsvKeepsTheFirst) {
    TTempDir Dir;
    auto Source = NewList(Dir);
    TFolderGen Gen(11, *Source, false);
    WriteFile(Dir / "a/f.dat", Gen.File());
    WriteFile(Dir / "b/g.dat", Gen.File());
    for (const char* Name : {"a", "b"}) {
        Source->ScanPath(Dir / (std::string(Name) + "/"), false);
        Source->SaveToCsv(Dir / (std::string(Name) + ".csv"));
    }
    auto Target = NewList(Dir);
    Target->LoadFromCsv(Dir / "a.csv", false);
    Target->LoadFromCsv(Dir / "b.csv", true);
    ASSERT_EQ(Target->Count(), 2);
    EXPECT_EQ(Target->GetShortFileName(1), "g.dat");
    Target->SaveToBin(Dir / "out");
    // Appended files join the first CSV's folder: one pack writes them all.
    EXPECT_EQ(Target->ScanDir(), Dir / "a");
    EXPECT_EQ(ReadFile(Dir / "out/f.dat"), ReadFile(Dir / "a/f.dat"));
    EXPECT_EQ(ReadFile(Dir / "out/g.dat"), ReadFile(Dir / "b/g.dat"));
}

// Each text sits between raw runs, so emptying Middle tests that the runs on both sides survive.
// Alone is the only text of b.dat, which ends in a single stray byte, so that file's length is not
// a multiple of 4.
TEST(CsvRoundTrip, EmptiedTextsKeepTheRawDataAroundThem) {
    // Raw data between every two texts; one text emptied in the middle and one alone in its file.
    for (bool ExtBin : {false, true}) {
        SCOPED_TRACE(ExtBin ? "side file" : "inline");
        TTempDir Dir;
        auto Source = NewList(Dir);
        Source->Options().SetValue(qxoCsvExtBin, ExtBin);
        // The generator is used here only for String; its seed has no effect.
        TFolderGen Gen(5, *Source, false);
        TBytes A = Hex("07 07 07 07"), B = Hex("08 08 08 08");
        Gen.String(A, "Hello");
        Append(A, Hex("08 08 08 08"));
        Gen.String(A, "Middle");
        Append(A, Hex("09 09 09 09"));
        Gen.String(A, "World");
        Append(A, Hex("FF FF FF FF"));
        Gen.String(B, "Alone");
        Append(B, Hex("0A"));
        WriteFile(Dir / "in/a.dat", A);
        WriteFile(Dir / "in/b.dat", B);
        Source->ScanPath(Dir / "in/", false);
        Source->SaveToCsv(Dir / "t.csv");
        EditCsv(Dir / "t.csv", [](int, const std::string& Text) { return Text == "Middle" || Text == "Alone" ? "" : Text; });

        // File 0, text 1 is Middle and file 1, text 0 is Alone. Emptying them in the store gives
        // the reference the CSV route is compared with.
        Source->GetTextData(0, 1).Value = "";
        Source->GetTextData(1, 0).Value = "";
        Source->SaveToBin(Dir / "direct");
        auto Target = NewList(Dir);
        Target->Options().SetValue(qxoCsvExtBin, ExtBin);
        Target->LoadFromCsv(Dir / "t.csv", false);
        Target->SaveToBin(Dir / "t_new");
        EXPECT_EQ(ReadFile(Dir / "t_new/a.dat"), ReadFile(Dir / "direct/a.dat"));
        EXPECT_EQ(ReadFile(Dir / "t_new/b.dat"), ReadFile(Dir / "direct/b.dat"));
    }
}

TEST_F(CsvBadInput, SideFilesAndLinksFromAStrangerAreRefused) {
    // An F field naming a file elsewhere on the system.
    TCsvStrings Table(U'\t', U'"', false);
    Table.LoadFromFile(Dir / "t.csv", 1200);
    // Column 2 is the raw cell. The refusal message must name the foreign path.
    Table.PutCell(0, 2, "F:/etc/passwd|L:40");
    Table.SaveToFile(Dir / "f.csv", 1200);
    fs::copy_file(Dir / "t.bin", Dir / "f.bin");
    EXPECT_NE(ImportError(Dir / "f.csv").find("/etc/passwd"), std::string::npos);

    // A link planted in the output folder must not lead the packed file elsewhere.
    fs::create_directories(Dir / "elsewhere");
    fs::create_directories(Dir / "t_new");
    // t_new/sub is a link to a folder outside the output folder; the row for f0.dat is then
    // renamed to go through it.
    fs::create_symlink(Dir / "elsewhere", Dir / "t_new/sub");
    TCsvStrings Moved(U'\t', U'"', false);
    Moved.LoadFromFile(Dir / "t.csv", 1200);
    for (int r = 0; r < Moved.Count(); ++r)
        if (Moved.GetCell(r, 0) == "f0.dat") Moved.PutCell(r, 0, "sub/f0.dat");
    // Only t.csv is rewritten; t.bin from the original export still matches it.
    Moved.SaveToFile(Dir / "t.csv", 1200);
    auto Target = NewList(Dir);
    Target->LoadFromCsv(Dir / "t.csv", false);
    EXPECT_THROW(Target->SaveToBin(Dir / "t_new"), EQuorixError);
    EXPECT_TRUE(fs::is_empty(Dir / "elsewhere"));
    // f1.dat is fine, so its absence shows that the check runs over all files before the first
    // write.
    EXPECT_FALSE(fs::exists(Dir / "t_new/f1.dat")) << "refused before anything is written";
}

namespace {

// Rewrites every cell of an exported CSV (tab-delimited UTF-16) through Edit.
void EditCells(const std::string& Name, const std::function<std::string(const std::string&)>& Edit) {
    // Visits every cell of every row, file-name and raw cells included, so Edit must return the
    // other cells unchanged.
    TCsvStrings Table(U'\t', U'"', false);
    Table.LoadFromFile(Name, 1200);
    for (int r = 0; r < Table.Count(); ++r)
        for (int c = 0; c < int(Table.GetRow(r).size()); ++c) Table.PutCell(r, c, Edit(Table.GetCell(r, c)));
    Table.SaveToFile(Name, 1200);
}

// Drops the P field from a raw cell, as a CSV of an earlier export would be written.
std::string WithoutPadding(const std::string& Cell) {
    // Finds a P field either at the start of the cell or after a '|'. "L:5|P:0=05:58595A|X" gives
    // At 3 and End 17; Rest keeps "|X", giving "L:5|X". A leading field instead skips its '|'
    // ("P:..|L:5" gives "L:5"), and a last field leaves Rest empty.
    size_t At = Cell.rfind("P:", 0) == 0 ? 0 : Cell.find("|P:");
    if (At == std::string::npos) return Cell;
    size_t End = Cell.find('|', At + 1);
    std::string Rest = End == std::string::npos ? std::string() : Cell.substr(End + (At == 0 ? 1 : 0));
    return Cell.substr(0, At) + Rest;
}

} // namespace

// Padding bytes that need not be zero travel through the CSV in every raw-data mode and layout:
// kept while a text keeps its encoded length, counted by the pack where they cannot be.
TEST(CsvRoundTrip, NonZeroPaddingTravelsThroughTheCsv) {
    // Padding sits at offsets 9 to 11 (XYZ), 21 to 23 (zeros), 34 and 35 (01 02), 47 (z) and 55
    // (zero), followed by the 4-byte tail at 56.
    const TBytes Original = Hex("05 00 00 00 48 65 6C 6C 6F 58 59 5A"     // Hello + XYZ
                                " 05 00 00 00 57 6F 72 6C 64 00 00 00"    // World + zeros
                                " 06 00 00 00 41 67 61 69 6E 21 01 02"    // Again! + 01 02
                                " 02 00 00 00"                            // an array of two:
                                " 03 00 00 00 4F 6E 65 7A"                // One + z
                                " 03 00 00 00 54 77 6F 00"                // Two + zero
                                " 40 42 0F 00");
    // Bit 0 is the side file and bit 1 the filter; Bits >> 2 runs 0 to 2 for single column, multi
    // column and multi column with arrays.
    for (int Bits = 0; Bits < 12; ++Bits) {
        const bool ExtBin = Bits & 1, Filter = Bits & 2;
        const int Columns = Bits >> 2; // single, multi, multi with arrays
        TCsvCase C{ExtBin, false, Filter, Columns > 0, Columns > 1, false, 1200, false};
        SCOPED_TRACE(Describe(C));
        TTempDir Dir;
        WriteFile(Dir / "in/a.dat", Original);
        auto Source = NewList(Dir);
        Configure(*Source, C);
        // The same setting is applied to the target in Pack, so export and import agree.
        Source->Options().SetValue(qxoStrAlignIsNull, false);
        if (Filter) { // the filtered text travels in a raw block with its padding
            Source->FilterList().Add(std::make_unique<TQXFilterData>("Again", true));
            Source->SetFilterOn(true);
        }
        Source->ScanPath(Dir / "in/", false);
        // Five texts: Hello, World, Again!, One, Two. Text 3, One, heads the two-entry array.
        ASSERT_EQ(Source->GetTextCount(true), 5);
        ASSERT_EQ(Source->GetTextData(0, 3).MultiCount, 2);
        Source->SaveToCsv(Dir / "t.csv");
        fs::copy_file(Dir / "t.csv", Dir / "old.csv");
        if (ExtBin) fs::copy_file(Dir / "t.bin", Dir / "old.bin");
        EditCells(Dir / "old.csv", WithoutPadding);

        auto Pack = [&](const std::string& Csv, const std::string& Out) {
            auto Target = NewList(Dir);
            Configure(*Target, C);
            Target->Options().SetValue(qxoStrAlignIsNull, false);
            Target->LoadFromCsv(Dir / Csv, false);
            Target->SaveToBin(Dir / Out);
            return std::make_pair(ReadFile(Dir / (Out + "/a.dat")), Target->PaddingRewritten());
        };
        auto [Same, SameRewritten] = Pack("t.csv", "same");
        EXPECT_EQ(Same, Original);
        EXPECT_EQ(SameRewritten, 0);

        // A CSV without the field (an earlier export) imports as before: zeros, nothing known to count.
        TBytes Zeroed = Original;
        for (size_t At : {9, 10, 11, 47})
            Zeroed[At] = 0;
        // With the filter on, Again! travels in a raw block, so its 01 02 padding survives even
        // without P fields.
        if (!Filter) Zeroed[34] = Zeroed[35] = 0;
        auto [Old, OldRewritten] = Pack("old.csv", "old");
        EXPECT_EQ(Old, Zeroed);
        EXPECT_EQ(OldRewritten, 0);

        // Another length with as many padding bytes: zeros and counted; same length: kept.
        EditCells(Dir / "t.csv", [](const std::string& Cell) {
            return Cell == "Hello" ? "Greetings" : Cell == "Again!" ? "Again?" : Cell == "One" ? "Uno" : Cell;
        });
        std::string Again = Filter ? "41 67 61 69 6E 21" : "41 67 61 69 6E 3F";
        auto [Edited, EditedRewritten] = Pack("t.csv", "edited");
        EXPECT_EQ(Edited, Hex("09 00 00 00 47 72 65 65 74 69 6E 67 73 00 00 00"
                              " 05 00 00 00 57 6F 72 6C 64 00 00 00"
                              " 06 00 00 00 " + Again + " 01 02"
                              " 02 00 00 00 03 00 00 00 55 6E 6F 7A 03 00 00 00 54 77 6F 00"
                              " 40 42 0F 00"));
        // Only the Greetings padding is rewritten, so the count is 1.
        EXPECT_EQ(EditedRewritten, 1);
    }
}

// A padding field that names no text cell of its row, or whose numbers or bytes do not read, is
// refused with its row: read in part, it would lose the padding without a word.
TEST(CsvRoundTrip, MalformedPaddingFieldIsRefused) {
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Hex("05 00 00 00 48 65 6C 6C 6F 58 59 5A 40 42 0F 00"));
    auto Source = NewList(Dir);
    Source->Options().SetValue(qxoStrAlignIsNull, false);
    Source->ScanPath(Dir / "in/", false);
    Source->SaveToCsv(Dir / "t.csv");
    TCsvStrings Table(U'\t', U'"', false);
    Table.LoadFromFile(Dir / "t.csv", 1200);
    ASSERT_EQ(Table.Count(), 1);
    const std::string Raw = Table.GetCell(0, 2);
    // The exported raw cell must carry this padding field for the single text; each bad variant
    // replaces exactly these 13 characters.
    ASSERT_NE(Raw.find("|P:0=05:58595A"), std::string::npos) << Raw;

    // Bad variants: another cell index, a non-number, a negative index, bad hex, an odd digit
    // count, empty bytes, swapped separators, a bare P and a trailing comma.
    for (const char* Bad : {"P:1=05:58595A", "P:x=05:58595A", "P:-1=05:58", "P:0=zz:58595A", "P:0=05:5859Z",
                            "P:0=05:585", "P:0=05:", "P:0:05=58", "P", "P:0=05:58,"}) {
        SCOPED_TRACE(Bad);
        std::string Cell = Raw;
        Cell.replace(Cell.find("P:0=05:58595A"), 13, Bad);
        Table.PutCell(0, 2, Cell);
        Table.SaveToFile(Dir / "bad.csv", 1200);
        fs::copy_file(Dir / "t.bin", Dir / "bad.bin", fs::copy_options::overwrite_existing);
        std::string Error;
        try {
            NewList(Dir)->LoadFromCsv(Dir / "bad.csv", false);
        } catch (const EQuorixError& E) {
            Error = E.what();
        }
        // The message names CSV row 1 and quotes the bad field exactly as written.
        EXPECT_EQ(Error, QXStrings::Format(QXStrings::SCsvBadPaddingField, {"1", Bad}));
    }
}

// A filtered text travels inside a raw block; after an array that took over its leading empty
// fields it is written from a copy, which must still find the padding it was read with.
TEST(CsvRoundTrip, FilteredTextAfterAnArrayKeepsItsPadding) {
    // The array holds Aa and Bb, each padded with two zeros. Two empty fields follow, then zzz
    // padded with Q.
    const TBytes Original = Hex("02 00 00 00 02 00 00 00 41 61 00 00 02 00 00 00 42 62 00 00" // array: Aa, Bb
                                " 00 00 00 00 00 00 00 00"                                     // two empty fields
                                " 03 00 00 00 7A 7A 7A 51 40 42 0F 00");                        // zzz + Q, tail
    for (bool ExtBin : {false, true}) {
        // Side file or inline, multi column with arrays and the "zz" filter, so zzz travels in a
        // raw block.
        TCsvCase C{ExtBin, false, true, true, true, false, 1200, false};
        SCOPED_TRACE(Describe(C));
        TTempDir Dir;
        WriteFile(Dir / "in/a.dat", Original);
        auto Source = NewList(Dir);
        Configure(*Source, C);
        Source->Options().SetValue(qxoStrAlignIsNull, false);
        Source->FilterList().Add(std::make_unique<TQXFilterData>("zz", true));
        Source->SetFilterOn(true);
        Source->ScanPath(Dir / "in/", false);
        ASSERT_EQ(Source->GetTextCount(true), 3);
        // The two empty fields before zzz are counted as its leading empty fields, the case the
        // test comment above describes.
        ASSERT_EQ(Source->GetTextData(0, 2).LeadNull, 2);
        Source->SaveToCsv(Dir / "t.csv");
        auto Target = NewList(Dir);
        Configure(*Target, C);
        Target->Options().SetValue(qxoStrAlignIsNull, false);
        Target->LoadFromCsv(Dir / "t.csv", false);
        Target->SaveToBin(Dir / "out");
        EXPECT_EQ(ReadFile(Dir / "out/a.dat"), Original);
    }
}
