// Export writes only files it may replace: never a file the store reads from, never a foreign file.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestUtil.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

class ExportTarget : public ::testing::Test {
protected:
    void SetUp() override {
        List = NewList(Dir);
        TBytes A = Hex("AA BB CC DD");
        Append(A, StringField("Hello"));
        Append(A, Hex("EE EE EE EE"));
        Append(A, StringField("World"));
        WriteFile(Dir / "in/level1.bin", A);
        WriteFile(Dir / "in/level2.dat", StringField("Other"));
        List->Options().SetValue(qxoCsvEncod, 65001);
    }
    void Scan() { List->ScanPath(Dir / "in/", false); }
    // Expects SaveToCsv(Target) to be refused with a message naming Named; no file changes.
    void ExpectRefused(const std::string& Target, const std::string& Named) {
        SCOPED_TRACE(Target);
        std::vector<std::pair<fs::path, TBytes>> Before;
        for (const auto& Entry : fs::recursive_directory_iterator(Dir.Path()))
            if (Entry.is_regular_file()) Before.emplace_back(Entry.path(), ReadFile(Entry.path().string()));
        try {
            List->SaveToCsv(Target);
            ADD_FAILURE() << "export not refused";
        } catch (const EQuorixError& E) {
            EXPECT_NE(std::string(E.what()).find(fs::path(Named).filename().string()), std::string::npos) << E.what();
        }
        size_t Files = 0;
        for (const auto& Entry : fs::recursive_directory_iterator(Dir.Path()))
            Files += Entry.is_regular_file();
        EXPECT_EQ(Files, Before.size()) << "no file made or removed";
        for (const auto& [Name, Bytes] : Before) EXPECT_EQ(ReadFile(Name.string()), Bytes) << Name;
    }
    // Packing the store still gives back the scanned files.
    void ExpectPacksUnchanged() {
        fs::remove_all(Dir / "out");
        List->SaveToBin(Dir / "out");
        EXPECT_EQ(ReadFile(Dir / "out/level1.bin"), ReadFile(Dir / "in/level1.bin"));
        EXPECT_EQ(ReadFile(Dir / "out/level2.dat"), ReadFile(Dir / "in/level2.dat"));
    }
    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

} // namespace

TEST_F(ExportTarget, TheImportedCsvAndItsSideFileAreNotOverwritten) {
    Scan();
    List->SaveToCsv(Dir / "t.csv");
    List->LoadFromCsv(Dir / "t.csv", false);
    fs::create_directories(Dir / "sub");
    fs::create_symlink(Dir / "t.csv", Dir / "link.csv");
    fs::create_hard_link(Dir / "t.bin", Dir / "hard.bin");
    const std::pair<std::string, std::string> Cases[] = {
        {Dir / "t.csv", Dir / "t.csv"},         // the CSV itself (and its side file)
        {Dir / "sub/../t.csv", Dir / "t.csv"},  // another spelling
        {Dir / "link.csv", Dir / "link.csv"},   // a link to it
        {Dir / "t.txt", Dir / "t.bin"},         // another CSV whose side file is the one in use
        {Dir / "t.bin", Dir / "t.bin"},         // the side file as the CSV
        {Dir / "hard.bin", Dir / "hard.bin"},   // the side file under a second name
    };
    for (const auto& [Target, Named] : Cases) ExpectRefused(Target, Named);
    ExpectPacksUnchanged();

    // Elsewhere it may go, and the store still packs from the files it was read from.
    List->SaveToCsv(Dir / "sub/t.csv");
    ExpectPacksUnchanged();
}

TEST_F(ExportTarget, AnInlineCsvIsNotOverwrittenEither) {
    List->Options().SetValue(qxoCsvExtBin, false);
    Scan();
    List->SaveToCsv(Dir / "i.csv");
    List->LoadFromCsv(Dir / "i.csv", false);
    ExpectRefused(Dir / "i.csv", Dir / "i.csv");
    List->Options().SetValue(qxoCsvExtBin, true);
    ExpectRefused(Dir / "i.csv", Dir / "i.csv");
    ExpectPacksUnchanged();
}

TEST_F(ExportTarget, FilesItDidNotWriteAreNeitherReplacedNorRemoved) {
    Scan();
    WriteFile(Dir / "notes.bin", Hex("01 02 03 04 05"));
    const std::pair<std::string, std::string> Cases[] = {
        {Dir / "x.bin", Dir / "x.bin"},               // the CSV would be its own side file
        {Dir / "in/level1.csv", Dir / "in/level1.bin"}, // the side file would replace a scanned data file
        {Dir / "in/level2.dat", Dir / "in/level2.dat"}, // the CSV would replace one
        {Dir / "notes.csv", Dir / "notes.bin"},       // a file of that name that is no side file
    };
    for (const auto& [Target, Named] : Cases) ExpectRefused(Target, Named);
    ExpectPacksUnchanged();

    // Inline, the CSV needs no side file: a file of that name that is not ours stays where it is.
    List->Options().SetValue(qxoCsvExtBin, false);
    ExpectRefused(Dir / "x.bin", Dir / "x.bin");
    const TBytes Level1 = ReadFile(Dir / "in/level1.bin");
    List->SaveToCsv(Dir / "in/level1.csv");
    List->SaveToCsv(Dir / "notes.csv");
    EXPECT_EQ(ReadFile(Dir / "in/level1.bin"), Level1);
    EXPECT_EQ(ReadFile(Dir / "notes.bin"), Hex("01 02 03 04 05"));
    ExpectPacksUnchanged();
}
