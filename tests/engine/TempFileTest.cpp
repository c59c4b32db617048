// Temporary files are made anew under names no one can guess: nothing planted under the names
// they once had (<program>.<pid>.tmp, <target>.~<pid>.tmp) is written into or waited for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "TestUtil.h"
#include "base/uPaths.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Points the temporary folder at Folder for the lifetime of the object.
class TTempFolder {
public:
    // The old TMPDIR is saved only when it was set, so the destructor can restore it or unset it.
    explicit TTempFolder(const fs::path& Folder) {
        if (const char* Old = std::getenv("TMPDIR")) FOld = Old, FHadOld = true;
        ::setenv("TMPDIR", Folder.c_str(), 1);
    }
    // Restores the environment, so later tests see their own temporary folder.
    ~TTempFolder() {
        if (FHadOld) ::setenv("TMPDIR", FOld.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    std::string FOld;
    // Tells an unset TMPDIR apart from one that was set, since FOld alone cannot show that.
    bool FHadOld = false;
};

// lstat rather than stat, so a symlink is judged as itself and not by what it points to.
bool IsFifo(const std::string& Name) {
    struct stat Info;
    return ::lstat(Name.c_str(), &Info) == 0 && S_ISFIFO(Info.st_mode);
}

// Collects names containing ".~", the form of the old staging names such as t.csv.~<pid>.tmp.
std::vector<std::string> Leftovers(const fs::path& Folder) {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Folder))
        if (Entry.path().filename().string().find(".~") != std::string::npos) Names.push_back(Entry.path().string());
    return Names;
}

} // namespace

// Two stores in one process, with TMPDIR aimed at Dir/tmp. Each store's file must be in that
// folder, named <program>.<pid>.<something>.tmp, and already a regular file with mode 0600 when
// the store is built. The two files must differ and both be gone after the stores are destroyed.
TEST(TempFile, StoreMakesItsOwnPrivateFileAndRemovesIt) {
    TTempDir Dir;
    TTempFolder Temp(Dir / "tmp");
    fs::create_directories(Dir / "tmp");
    std::string First, Second;
    {
        TQXList A(Dir / "quorix.cfg"), B(Dir / "quorix.cfg");
        First = A.TmpFileName();
        Second = B.TmpFileName();
        const std::string Program = fs::path(ExecutableFileName()).filename().string();
        for (const std::string& Name : {First, Second}) {
            SCOPED_TRACE(Name);
            EXPECT_EQ(fs::path(Name).parent_path(), Dir.Path() / "tmp");
            // rfind with position 0 is a starts-with test: it can only match at the beginning.
            EXPECT_EQ(fs::path(Name).filename().string().rfind(Program + "." + std::to_string(::getpid()) + ".", 0), 0u);
            EXPECT_EQ(fs::path(Name).extension(), ".tmp");
            struct stat Info;
            ASSERT_EQ(::lstat(Name.c_str(), &Info), 0) << "made when the store is made";
            EXPECT_TRUE(S_ISREG(Info.st_mode));
            EXPECT_EQ(Info.st_mode & 0777, 0600u);
        }
        EXPECT_NE(First, Second) << "two stores of one process never share a file";
    }
    EXPECT_FALSE(fs::exists(First));
    EXPECT_FALSE(fs::exists(Second));
}

namespace {

// A data file with one text between raw bytes; returns its bytes.
TBytes OneTextFile(const std::string& Name) {
    // A 32-bit little-endian length of 5, then "Hello", then three zero bytes that pad 4 + 5 to
    // 12, then two raw bytes that no text covers.
    TBytes Data = Hex("05 00 00 00");
    Append(Data, "Hello");
    Append(Data, Hex("00 00 00 AA BB"));
    WriteFile(Name, Data);
    return Data;
}

// Dir/in scanned and exported to Dir/t.csv with the raw bytes inline, so that an import writes
// them to its temporary file.
std::unique_ptr<TQXList> ExportedInline(const TTempDir& Dir) {
    auto List = NewList(Dir);
    List->Options().SetValue(qxoCsvEncod, 65001);
    // Turning qxoCsvExtBin off puts the raw bytes inline in the CSV, so the later import must
    // write them into the store's temporary file.
    List->Options().SetValue(qxoCsvExtBin, false);
    List->ScanPath(Dir / "in/", false);
    List->SaveToCsv(Dir / "t.csv");
    return List;
}

} // namespace

// Both a FIFO and a regular file are planted under each old name. A FIFO is chosen because opening
// one for writing blocks until a reader appears. The full import and re-export cycle must still
// rebuild a.dat byte for byte and leave each planted entry as it was.
TEST(TempFile, FilesPlantedUnderTheOldNamesAreLeftAlone) {
    for (bool PlantFifo : {true, false}) {
        SCOPED_TRACE(PlantFifo ? "fifo" : "file");
        TTempDir Dir;
        TTempFolder Temp(Dir / "tmp");
        fs::create_directories(Dir / "tmp");
        const std::string Pid = std::to_string(::getpid());
        const std::string Process = Dir / ("tmp/" + fs::path(ExecutableFileName()).filename().string() + "." + Pid + ".tmp");
        const std::string Csv = Dir / ("t.csv.~" + Pid + ".tmp"), Side = Dir / ("t.bin.~" + Pid + ".tmp");
        const TBytes Planted = Hex("50 4C 41 4E 54");
        for (const std::string& Name : {Process, Csv, Side}) {
            // mkfifo with 0666 stands in for an entry another user could create in a shared
            // folder.
            if (PlantFifo) ASSERT_EQ(::mkfifo(Name.c_str(), 0666), 0);
            else WriteFile(Name, Planted);
        }

        const TBytes Data = OneTextFile(Dir / "in/a.dat");
        auto List = ExportedInline(Dir);
        List->LoadFromCsv(Dir / "t.csv", false);
        List->SaveToBin(Dir / "out");
        EXPECT_EQ(ReadFile(Dir / "out/a.dat"), Data);
        List->Options().SetValue(qxoCsvExtBin, true);
        List->SaveToCsv(Dir / "u.csv");

        for (const std::string& Name : {Process, Csv, Side}) {
            SCOPED_TRACE(Name);
            if (PlantFifo) EXPECT_TRUE(IsFifo(Name));
            else EXPECT_EQ(ReadFile(Name), Planted);
        }
        // The store's temporary file must not be the planted process-named path.
        EXPECT_NE(List->TmpFileName(), Process);
        std::vector<std::string> Left = Leftovers(Dir.Path());
        // Leftovers only looks at Dir itself, so the two planted names there (Csv and Side) are
        // expected. The process name lives in Dir/tmp and is not counted, and any third entry
        // would be a staging file left behind.
        EXPECT_EQ(Left.size(), 2u) << "only the planted files remain beside the targets";
    }
}

// A non-appending import writes its new temporary file beside the one the store reads, then
// swaps them: that file, too, is made anew and private, whatever lies under a name next to it.
TEST(TempFile, ImportStagesItsNewTemporaryFilePrivately) {
    for (bool PlantFifo : {true, false}) {
        SCOPED_TRACE(PlantFifo ? "fifo" : "file");
        TTempDir Dir;
        TTempFolder Temp(Dir / "tmp");
        fs::create_directories(Dir / "tmp");
        const TBytes Data = OneTextFile(Dir / "in/a.dat");
        auto List = ExportedInline(Dir);

        // Planted at the name formed by appending ".next" to the temporary file's name, next to
        // the file the store reads.
        const std::string Planted = List->TmpFileName() + ".next";
        const TBytes PlantedBytes = Hex("50 4C 41 4E 54");
        if (PlantFifo) ASSERT_EQ(::mkfifo(Planted.c_str(), 0666), 0);
        else WriteFile(Planted, PlantedBytes);

        List->LoadFromCsv(Dir / "t.csv", false);
        List->SaveToBin(Dir / "out");
        EXPECT_EQ(ReadFile(Dir / "out/a.dat"), Data);
        struct stat Info;
        // After the swap, the store's temporary file must be a new regular file with mode 0600,
        // not the planted entry.
        ASSERT_EQ(::lstat(List->TmpFileName().c_str(), &Info), 0);
        EXPECT_TRUE(S_ISREG(Info.st_mode));
        EXPECT_EQ(Info.st_mode & 0777, 0600u) << "the swapped-in file is as private as the first";
        if (PlantFifo) EXPECT_TRUE(IsFifo(Planted));
        else EXPECT_EQ(ReadFile(Planted), PlantedBytes);
        size_t Files = 0;
        // Counts every entry in Dir/tmp except the planted one, so 1 means only the store's
        // temporary file is left.
        for (const auto& Entry : fs::directory_iterator(Dir / "tmp")) Files += Entry.path() != fs::path(Planted);
        EXPECT_EQ(Files, 1u) << "no staging file left beside the temporary file";
    }
}
