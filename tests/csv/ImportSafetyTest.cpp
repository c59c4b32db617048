// CSV import that never drops or misplaces data: empty cells, numeric file names, cut or edited
// CSV files, malformed raw cells, hostile side files and the usual mistakes of a spreadsheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TestUtil.h"
#include "csv/uCsv.h"
#include "strings/uStrings.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

struct TLayout {
    bool ExtBin, MultiCol, IndexCol;
};

std::string Describe(const TLayout& C) {
    return std::string(C.ExtBin ? "side" : "inline") + (C.MultiCol ? " multicol" : "") + (C.IndexCol ? " index" : "");
}

void Configure(TQXList& List, const TLayout& C) {
    List.Options().SetValue(qxoCsvExtBin, C.ExtBin);
    List.Options().SetValue(qxoCsvMultiCol, C.MultiCol);
    List.Options().SetValue(qxoCsvIndexCol, C.IndexCol);
}

// Scans Dir/in, lets Edit change the store, packs it directly into Dir/direct, exports it to
// Dir/t.csv, imports that into a fresh store and packs it into Dir/t_new.
class TRoundTrip {
public:
    TRoundTrip(const TTempDir& Dir, const TLayout& C, const std::function<void(TQXList&)>& Edit = {})
        : FDir(Dir), FLayout(C) {
        Source = NewList(Dir);
        Configure(*Source, C);
        Source->ScanPath(Dir / "in/", false);
        if (Edit) Edit(*Source);
        Source->SaveToBin(Dir / "direct");
        Source->SaveToCsv(Dir / "t.csv");
    }
    // Imports Csv into a fresh store; the message of a refusal, else "".
    std::string Import(const std::string& Csv) {
        Target = NewList(FDir);
        Configure(*Target, FLayout);
        try {
            Target->LoadFromCsv(Csv, false);
        } catch (const std::exception& E) {
            return E.what();
        }
        return "";
    }
    // Every file packed from the imported store equals the directly packed one.
    void ExpectSameFiles() {
        fs::remove_all(FDir / "t_new");
        Target->SaveToBin(FDir / "t_new");
        ASSERT_EQ(Target->Count(), Source->Count());
        for (int f = 0; f < Source->Count(); ++f) {
            std::string Name = Source->GetShortFileName(f);
            EXPECT_EQ(Target->GetShortFileName(f), Name);
            EXPECT_EQ(ReadFile(FDir / ("t_new/" + Name)), ReadFile(FDir / ("direct/" + Name))) << Name;
        }
    }
    std::unique_ptr<TQXList> Source, Target;

private:
    const TTempDir& FDir;
    TLayout FLayout;
};

// The cells of a CSV written with the default delimiter and encoding.
TCsvStrings LoadTable(const std::string& Name) {
    TCsvStrings Table(U'\t', U'"', false);
    Table.LoadFromFile(Name, 1200);
    return Table;
}

} // namespace

TEST(ImportSafety, EmptyTextsInMultiColumnRowsKeepTheirPlaceAndLengthField) {
    // Rows of three adjacent texts; one row of a single text, so that shorter rows are padded.
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Concat({Hex("AA BB CC DD"), StringField("One"), StringField("Two"), StringField("Six"),
                                        Hex("EE EE EE EE"), StringField("Ten"), StringField("Red"), StringField("Tan"),
                                        Hex("11 11 11 11"), StringField("Fix"), StringField("Box"), StringField("Cat"),
                                        Hex("22 22 22 22"), StringField("Lone"), Hex("33 33 33 33"),
                                        StringField("Pair"), StringField("Last"), Hex("01 02")}));
    WriteFile(Dir / "in/b.dat", Concat({StringField("Solo"), StringField("Duo")}));
    for (bool ExtBin : {true, false}) {
        SCOPED_TRACE(ExtBin ? "side file" : "inline");
        TRoundTrip Trip(Dir, {ExtBin, true, false}, [](TQXList& L) {
            L.GetTextData(0, 0).Value = ""; // first of its row
            L.GetTextData(0, 4).Value = ""; // middle
            L.GetTextData(0, 8).Value = ""; // last
            L.GetTextData(0, 11).Value = ""; // last of a row shorter than the table
            L.GetTextData(1, 1).Value = "";  // last of the last file
        });
        ASSERT_EQ(Trip.Import(Dir / "t.csv"), "");
        Trip.ExpectSameFiles();
        EXPECT_EQ(ReadFile(Dir / "t_new/a.dat").size(), ReadFile(Dir / "in/a.dat").size() - 4 * 4);
    }
    // A CSV of an earlier export (no cell counts): an empty text inside a row does not end it.
    TRoundTrip Old(Dir, {true, true, false}, [](TQXList& L) { L.GetTextData(0, 4).Value = ""; });
    TCsvStrings Table = LoadTable(Dir / "t.csv");
    for (int r = 0; r < Table.RowCount(); ++r) {
        std::string Raw = Table.GetCell(r, 4);
        size_t At = Raw.find("S:");
        if (At != std::string::npos) Raw.erase(At == 0 ? 0 : At - 1); // the last field with a side file
        Table.PutCell(r, 4, Raw);
    }
    Table.SaveToFile(Dir / "t.csv", 1200);
    ASSERT_EQ(LoadTable(Dir / "t.csv").GetCell(0, 4).find("S:"), std::string::npos);
    ASSERT_EQ(Old.Import(Dir / "t.csv"), "");
    Old.ExpectSameFiles();
}

TEST(ImportSafety, NumericFileNamesAreNotAnIndexColumn) {
    // Files named by numbers: with leading zeros and several texts each, and plain numbers with a
    // single text each (every name then appears once, as an index would).
    const std::vector<std::vector<std::pair<std::string, TBytes>>> Folders = {
        {{"0001", Concat({Hex("AA AA AA AA"), StringField("One"), StringField("Two"), Hex("BB BB BB BB"),
                          StringField("Three"), Hex("01")})},
         {"0002", Concat({StringField("Four"), Hex("02 02")})}},
        {{"7", Concat({Hex("AA AA AA AA"), StringField("Alpha"), StringField("Beta"), Hex("03")})},
         {"12", Concat({StringField("Gamma"), StringField("Delta")})}},
    };
    for (const auto& Files : Folders) {
        for (int Bits = 0; Bits < 8; ++Bits) {
            TLayout C{bool(Bits & 1), bool(Bits & 2), bool(Bits & 4)};
            SCOPED_TRACE(Files[0].first + ": " + Describe(C));
            TTempDir Dir;
            for (const auto& [Name, Bytes] : Files) WriteFile(Dir / ("in/" + Name), Bytes);
            TRoundTrip Trip(Dir, C);
            ASSERT_EQ(Trip.Import(Dir / "t.csv"), "");
            Trip.ExpectSameFiles();
        }
    }
}

TEST(ImportSafety, IndexColumnPutsShuffledRowsBack) {
    TTempDir Dir;
    WriteFile(Dir / "in/0001", Concat({Hex("AA AA AA AA"), StringField("One"), Hex("BB BB BB BB"), StringField("Two"), Hex("01")}));
    WriteFile(Dir / "in/0002", Concat({StringField("Three"), Hex("02 02")}));
    TRoundTrip Trip(Dir, {false, false, true});
    TCsvStrings Table = LoadTable(Dir / "t.csv");
    ASSERT_EQ(Table.RowCount(), 3);
    Table.Delete(0);
    Table.AddRow(LoadTable(Dir / "t.csv").GetRow(0)); // row 1 now last
    Table.SaveToFile(Dir / "t.csv", 1200);
    ASSERT_EQ(Trip.Import(Dir / "t.csv"), "");
    Trip.ExpectSameFiles();
}

namespace {

// Removes every field of Kind from the cells of Column of a CSV.
void DropRawField(const std::string& Csv, int Column, char Kind) {
    TCsvStrings Table = LoadTable(Csv);
    for (int r = 0; r < Table.RowCount(); ++r) {
        std::string Cell = Table.GetCell(r, Column), Kept;
        for (size_t At = 0; At <= Cell.size();) {
            size_t End = std::min(Cell.find('|', At), Cell.size());
            std::string Field = Cell.substr(At, End - At);
            if (!Field.empty() && !(Field[0] == Kind && (Field.size() == 1 || Field[1] == ':')))
                Kept += (Kept.empty() ? "" : "|") + Field;
            At = End + 1;
        }
        Table.PutCell(r, Column, Kept);
    }
    Table.SaveToFile(Csv, 1200);
}

} // namespace

TEST(ImportSafety, CsvWithRowsCutOrDeletedIsRefusedNamingTheFile) {
    // Raw bytes before every text: one row per text in either mode.
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Concat({Hex("A1 A1 A1 A1"), StringField("One"), Hex("A2 A2 A2 A2"), StringField("Two"),
                                        Hex("A3 A3 A3 A3"), StringField("Three"), Hex("0A")}));
    WriteFile(Dir / "in/b.dat", Concat({Hex("B1 B1 B1 B1"), StringField("Four"), Hex("B2 B2 B2 B2"), StringField("Five")}));
    WriteFile(Dir / "in/c.dat", Concat({Hex("C1 C1 C1 C1"), StringField("Six"), Hex("0C 0C")}));
    struct TCut {
        const char* Name;
        std::vector<int> DeletedRows; // of a1 a2 a3 b1 b2 c1
        const char* Message;
    };
    const std::vector<TCut> Cuts = {
        {"last rows cut", {4, 5}, "rows are missing from file \"b.dat\""},
        {"cut after a whole file", {5}, "rows are missing after file \"b.dat\""},
        {"middle row deleted", {1}, "rows are missing from file \"a.dat\""},
        {"first row of a file deleted", {3}, "rows are missing from file \"b.dat\""},
        {"whole file deleted", {3, 4}, "rows are missing before file \"c.dat\""},
        {"first file deleted", {0, 1, 2}, "rows are missing before file \"b.dat\""},
    };
    for (int Bits = 0; Bits < 4; ++Bits) {
        TLayout C{bool(Bits & 1), bool(Bits & 2), false};
        SCOPED_TRACE(Describe(C));
        TRoundTrip Trip(Dir, C);
        const std::string Exported = Dir / "exported.csv";
        fs::copy_file(Dir / "t.csv", Exported, fs::copy_options::overwrite_existing);
        for (const TCut& Cut : Cuts) {
            SCOPED_TRACE(Cut.Name);
            TCsvStrings Table = LoadTable(Exported);
            ASSERT_EQ(Table.RowCount(), 6);
            for (auto Row = Cut.DeletedRows.rbegin(); Row != Cut.DeletedRows.rend(); ++Row) Table.Delete(*Row);
            Table.SaveToFile(Dir / "t.csv", 1200);
            EXPECT_NE(Trip.Import(Dir / "t.csv").find(Cut.Message), std::string::npos) << Trip.Import(Dir / "t.csv");
        }
        // Cut in the middle of a row, as a program that stops writing leaves it.
        TBytes Bytes = ReadFile(Exported);
        Bytes.resize(Bytes.size() * 2 / 3 & ~size_t(1));
        WriteFile(Dir / "t.csv", Bytes);
        EXPECT_NE(Trip.Import(Dir / "t.csv").find("rows are missing"), std::string::npos) << Trip.Import(Dir / "t.csv");

        // A CSV of an earlier export, without the marker, still imports.
        fs::copy_file(Exported, Dir / "t.csv", fs::copy_options::overwrite_existing);
        DropRawField(Dir / "t.csv", 2, 'J');
        DropRawField(Dir / "t.csv", 3, 'J');
        ASSERT_EQ(LoadTable(Dir / "t.csv").GetCell(3, 2).find('J'), std::string::npos);
        ASSERT_EQ(Trip.Import(Dir / "t.csv"), "");
        Trip.ExpectSameFiles();
    }
}

TEST(ImportSafety, RawFieldsThatAreNoHexadecimalNumbersAreRefused) {
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Concat({Hex("A1 A1 A1 A1"), StringField("One"), Hex("A2 A2 A2 A2"), StringField("Two")}));
    TRoundTrip Trip(Dir, {true, false, false});
    const std::string Exported = Dir / "exported.csv";
    fs::copy_file(Dir / "t.csv", Exported);
    for (const char* Raw : {"O:zz|L:8", "L:-8", "L:", "O|L:04", "O:1FFFFFFFFFFFFFFFFF|L:04", "L:1G"}) {
        SCOPED_TRACE(Raw);
        TCsvStrings Table = LoadTable(Exported);
        Table.PutCell(1, 2, Raw);
        Table.SaveToFile(Dir / "t.csv", 1200);
        std::string Message = Trip.Import(Dir / "t.csv");
        EXPECT_NE(Message.find("Row 2 "), std::string::npos) << Message;
        EXPECT_NE(Message.find("hexadecimal"), std::string::npos) << Message;
    }
    fs::copy_file(Exported, Dir / "t.csv", fs::copy_options::overwrite_existing);
    ASSERT_EQ(Trip.Import(Dir / "t.csv"), "");
    Trip.ExpectSameFiles();
}

TEST(ImportSafety, OneWideRowAndManyFilesImportRight) {
    // A row of 300 adjacent texts pads every other row of the table to its width.
    TTempDir Dir;
    TBytes Wide = Hex("EE EE EE EE");
    for (int t = 0; t < 300; ++t) Append(Wide, StringField("w" + std::to_string(t)));
    WriteFile(Dir / "in/wide.dat", Wide);
    for (int f = 0; f < 200; ++f)
        WriteFile(Dir / ("in/n" + std::to_string(f) + ".dat"), Concat({Hex("AB AB AB AB"), StringField("t" + std::to_string(f)), Hex("0F")}));
    for (bool ExtBin : {true, false}) {
        SCOPED_TRACE(ExtBin ? "side file" : "inline");
        TRoundTrip Trip(Dir, {ExtBin, true, false}, [](TQXList& L) { L.GetTextData(0, 150).Value = ""; });
        ASSERT_EQ(Trip.Import(Dir / "t.csv"), "");
        Trip.ExpectSameFiles();
        EXPECT_EQ(Trip.Target->GetTextData(200, 299).Value.Str(), "w299");
    }
}

TEST(ImportSafety, SideFileThatIsASymbolicLinkIsRefused) {
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Concat({Hex("A1 A1 A1 A1"), StringField("One"), Hex("0A")}));
    TRoundTrip Trip(Dir, {true, false, false});
    fs::create_directories(Dir / "elsewhere");
    fs::rename(Dir / "t.bin", Dir / "elsewhere/secret.bin");
    fs::create_symlink(Dir / "elsewhere/secret.bin", Dir / "t.bin");
    std::string Message = Trip.Import(Dir / "t.csv");
    EXPECT_NE(Message.find("symbolic link"), std::string::npos) << Message;
    EXPECT_NE(Message.find(Dir / "t.bin"), std::string::npos) << Message;

    // The same through an F field naming a link beside the CSV.
    fs::remove(Dir / "t.bin");
    fs::copy_file(Dir / "elsewhere/secret.bin", Dir / "t.bin");
    fs::create_symlink(Dir / "elsewhere/secret.bin", Dir / "other.bin");
    TCsvStrings Table = LoadTable(Dir / "t.csv");
    Table.PutCell(0, 2, "F:other.bin|" + Table.GetCell(0, 2));
    Table.SaveToFile(Dir / "t.csv", 1200);
    Message = Trip.Import(Dir / "t.csv");
    EXPECT_NE(Message.find("symbolic link"), std::string::npos) << Message;
    EXPECT_NE(Message.find("other.bin"), std::string::npos) << Message;

    // A side file swapped for a link after the import is not followed by the pack either.
    Table.PutCell(0, 2, Table.GetCell(0, 2).substr(std::string("F:other.bin|").size()));
    Table.SaveToFile(Dir / "t.csv", 1200);
    ASSERT_EQ(Trip.Import(Dir / "t.csv"), "");
    fs::remove(Dir / "t.bin");
    fs::create_symlink(Dir / "elsewhere/secret.bin", Dir / "t.bin");
    EXPECT_ANY_THROW(Trip.Target->SaveToBin(Dir / "t_new"));
}

TEST(ImportSafety, UsualMistakesGetMessagesNamingTheFile) {
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Concat({Hex("A1 A1 A1 A1"), StringField("One"), Hex("A2 A2 A2 A2"), StringField("Two")}));
    TRoundTrip Trip(Dir, {true, false, false});
    const std::string Exported = Dir / "exported.csv";
    fs::copy_file(Dir / "t.csv", Exported);
    auto Resave = [&](char32_t Delimiter, uint32_t CodePage) {
        TCsvStrings Source = LoadTable(Exported), Table(Delimiter, U'"', false);
        for (int r = 0; r < Source.Count(); ++r) Table.AddRow(Source.GetRow(r));
        Table.SaveToFile(Dir / "t.csv", CodePage);
    };
    auto Utf8WithoutMark = [&] {
        Resave(U'\t', 65001);
        TBytes Bytes = ReadFile(Dir / "t.csv");
        WriteFile(Dir / "t.csv", TBytes(Bytes.begin() + 3, Bytes.end()));
    };
    const std::string Utf16 = "1200 (UTF-16 LE)", Utf8 = "65001 (UTF-8)";
    struct TMistake {
        const char* Name;
        std::function<void()> Make;
        std::vector<std::string> Said;
    };
    const std::vector<TMistake> Mistakes = {
        {"saved as UTF-8", [&] { Resave(U'\t', 65001); }, {Dir / "t.csv", "expect (" + Utf16 + ")", "looks like " + Utf8}},
        {"saved as UTF-8 without a mark", Utf8WithoutMark, {Dir / "t.csv", "looks like " + Utf8}},
        {"saved with semicolons", [&] { Resave(U';', 1200); }, {Dir / "t.csv", "expect (tab)", "seem to use semicolon (;)"}},
        {"saved with commas", [&] { Resave(U',', 1200); }, {Dir / "t.csv", "seem to use comma (,)"}},
        {"side file missing", [&] { fs::copy_file(Exported, Dir / "t.csv", fs::copy_options::overwrite_existing);
                                     fs::rename(Dir / "t.bin", Dir / "moved.bin"); },
         {Dir / "t.bin", "beside the CSV file", "\".bin\""}},
    };
    for (const TMistake& M : Mistakes) {
        SCOPED_TRACE(M.Name);
        M.Make();
        std::string Message = Trip.Import(Dir / "t.csv");
        for (const std::string& Part : M.Said) EXPECT_NE(Message.find(Part), std::string::npos) << Message;
    }
}

// A CSV refused before any of it is read (missing, another encoding or delimiter) leaves the
// scanned store as it was; only the name of the CSV is noted, as for every failed import.
TEST(ImportSafety, CsvRefusedBeforeReadingLeavesTheStore) {
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Concat({Hex("A1 A1 A1 A1"), StringField("One"), StringField("Two")}));
    WriteFile(Dir / "utf8.csv", TBytes{0xEF, 0xBB, 0xBF, 'a', '\t', 'b', '\r', '\n'});
    auto List = NewList(Dir);
    List->ScanPath(Dir / "in/", false);
    ASSERT_EQ(List->GetTextCount(false), 2);
    for (const std::string& Csv : {Dir / "missing.csv", Dir / "utf8.csv"}) {
        SCOPED_TRACE(Csv);
        for (bool Append : {false, true}) {
            EXPECT_ANY_THROW(List->LoadFromCsv(Csv, Append));
            ASSERT_EQ(List->Count(), 1);
            EXPECT_EQ(List->GetTextData(0, 1).Value, "Two");
            EXPECT_EQ(List->ScanDir(), (Dir.Path() / "in").string());
            EXPECT_EQ(List->ImportedCsvFileName(), Csv);
        }
    }
    List->SaveToBin(Dir / "out");
    EXPECT_EQ(ReadFile(Dir / "out/a.dat"), ReadFile(Dir / "in/a.dat"));
}

// A row of one file moved among another file's rows is refused, naming the file and the row it
// is met again in; with an index column, after the rows are put into its order.
TEST(ImportSafety, RowsOfAFileApartAreRefusedNamingTheRow) {
    TTempDir Dir;
    WriteFile(Dir / "in/a.dat", Concat({Hex("A1 A1 A1 A1"), StringField("One"), StringField("Two"), StringField("Three")}));
    WriteFile(Dir / "in/b.dat", Concat({Hex("B1 B1 B1 B1"), StringField("Four"), StringField("Five")}));
    for (bool Indexed : {false, true}) {
        SCOPED_TRACE(Indexed ? "index column" : "no index column");
        TRoundTrip Trip(Dir, {false, false, Indexed});
        TCsvStrings Table = LoadTable(Dir / "t.csv");
        const int Rows = Table.Count();
        ASSERT_EQ(Rows, 5);
        std::vector<std::string> Moved = Table.GetRow(1);
        if (Indexed) Moved[0] = std::to_string(Rows + 1);
        Table.Delete(1);
        Table.AddRow(Moved);
        Table.SaveToFile(Dir / "t.csv", 1200);
        EXPECT_EQ(Trip.Import(Dir / "t.csv"), QXStrings::Format(QXStrings::SCsvRowsApart, {"a.dat", std::to_string(Rows)}));
    }
}
