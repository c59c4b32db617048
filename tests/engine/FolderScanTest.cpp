// Listing the files a path with masks names, and scanning them all into one store.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "TestUtil.h"
#include "strings/uStrings.h"

namespace {

using namespace QXTest;
namespace fs = std::filesystem;

// A file holding the one string Text (4-byte length, zero padding to 4).
TBytes StringFile(const std::string& Text) {
    // The length goes into the first byte only, so Text must be shorter than 256 bytes. For
    // "Hello" the 4 + 5 = 9 bytes are padded to 12.
    TBytes Bytes = {uint8_t(Text.size()), 0, 0, 0};
    Append(Bytes, Text);
    Bytes.resize((Bytes.size() + 3) / 4 * 4, 0);
    return Bytes;
}

// Each test gets a fresh temporary folder and a store made over it. Dir is declared before List,
// so the folder exists when NewList runs in the member initialiser.
class FolderScanTest : public ::testing::Test {
protected:
    std::string Root() const { return Dir.Path().string(); }
    // File names relative to the temporary folder.
    std::vector<std::string> Relative(const TQXFileList& Files) const {
        std::vector<std::string> Names;
        for (const TQXFileEntry& File : Files) {
            // Checks along the way that each listed entry carries the file's size on disk at the
            // time of the check, not only its name.
            EXPECT_EQ(File.Size, int64_t(fs::file_size(File.Name))) << File.Name;
            // lexically_relative works on the text alone, so this also shows the listed names are
            // full paths under the temporary folder. A name outside it would come back with ".."
            // parts.
            Names.push_back(fs::path(File.Name).lexically_relative(Dir.Path()).string());
        }
        return Names;
    }
    // Returns the message of any EQuorix the scan throws. It returns "no exception" otherwise, so
    // a comparison with an expected message fails visibly when nothing was thrown.
    std::string ScanPathError(const std::string& Path, bool Append) {
        try {
            List->ScanPath(Path, Append);
        } catch (const EQuorix& Error) {
            return Error.what();
        }
        return "no exception";
    }

    TTempDir Dir;
    std::unique_ptr<TQXList> List = NewList(Dir);
};

struct TListCase {
    const char* Name;
    std::string PathTail; // appended to the folder
    int Depth;
    std::vector<std::string> Expected;
};

TEST_F(FolderScanTest, ListsFilesByMasksAndDepth) {
    for (const char* Name : {"a.dat", "B.dat", "b2.dat", "c.txt", "noext", "z.dat", "a b.dat", "sub/a.dat",
                             "sub/deep/d.dat"})
        WriteFile(Dir / Name, StringFile(Name));
    // "a b.dat" comes before "a.dat", and "B.dat" between "a.dat" and "b2.dat". So names are
    // compared without regard to case, and a space sorts before a dot.
    const std::vector<std::string> Top = {"a b.dat", "a.dat", "B.dat", "b2.dat", "c.txt", "noext", "z.dat"};
    const std::vector<TListCase> Cases = {
        {"trailing separator: every file", "/", 0, Top},
        {"*.* includes names without a dot", "/*.*", 0, Top},
        {"masks split at ;", "/a*.dat;b*.dat", 0, {"a b.dat", "a.dat", "B.dat", "b2.dat"}},
        {"masks split at ; and space", "/a*.dat; b*.dat", 0, {"a b.dat", "a.dat", "B.dat", "b2.dat"}},
        {"masks split at spaces, any case", "/A*.DAT  b*.dat", 0, {"a b.dat", "a.dat", "B.dat", "b2.dat"}},
        {"a file matching two masks is listed twice", "/a.*;*.dat", 0,
         {"a b.dat", "a.dat", "a.dat", "B.dat", "b2.dat", "z.dat"}},
        {"depth 1 adds subfolders, sorted by full name", "/*.dat", 1,
         {"a b.dat", "a.dat", "B.dat", "b2.dat", "sub/a.dat", "z.dat"}},
        {"depth 2", "/*.dat", 2, {"a b.dat", "a.dat", "B.dat", "b2.dat", "sub/a.dat", "sub/deep/d.dat", "z.dat"}},
        {"an existing file ignores the depth", "/a.dat", 2, {"a.dat"}},
        {"an existing file whose name has a space", "/a b.dat", 2, {"a b.dat"}},
        {"folder part made full", "/sub/../b*", 0, {"B.dat", "b2.dat"}},
        {"no match", "/*.none", 3, {}},
    };
    for (const TListCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        List->Options().SetValue(qxoSearchDepth, Case.Depth);
        std::string Path = Root() + Case.PathTail;
        TQXFileList Files;
        List->GetFileList(Path, Files, nullptr);
        EXPECT_EQ(Relative(Files), Case.Expected);
        // GetFileList rewrites its path argument to the folder it listed, dropping the masks. As
        // the "sub/.." case shows, it also makes the folder part full, and for "/a.dat" the file
        // name is dropped too.
        EXPECT_EQ(Path, Root());
    }
}

TEST_F(FolderScanTest, ListFailsQuietlyAndAsksThePredicate) {
    WriteFile(Dir / "small.dat", TBytes(8));
    WriteFile(Dir / "large.dat", TBytes(40));

    // A folder that does not exist yields an empty list without an exception, and the path is then
    // left exactly as given, masks included.
    std::string Missing = Root() + "/missing/*.dat";
    TQXFileList Files;
    List->GetFileList(Missing, Files, nullptr);
    EXPECT_TRUE(Files.empty());
    EXPECT_EQ(Missing, Root() + "/missing/*.dat");

    std::vector<int64_t> Asked;
    std::string Path = Root() + "/*.dat";
    // The predicate receives each matching file's size and keeps the file only when it returns
    // true. Here 8 passes and 40 is dropped.
    List->GetFileList(Path, Files, [&Asked](int64_t Size) {
        Asked.push_back(Size);
        return Size < 10;
    });
    EXPECT_EQ(Relative(Files), std::vector<std::string>{"small.dat"});
    std::sort(Asked.begin(), Asked.end());
    EXPECT_EQ(Asked, (std::vector<int64_t>{8, 40}));
}

// Names that match each other as masks, on a file system that tells them apart.
TEST_F(FolderScanTest, ExistingFileIsTheOnlyOneListed) {
    // Its name is no mask: names differ in case here and may hold wildcard characters.
    for (const char* Name : {"a.dat", "A.DAT", "x?.dat", "xy.dat"}) WriteFile(Dir / Name, StringFile("hi"));
    // Only the name itself may be listed: neither "A.DAT" nor "xy.dat" may appear, though each
    // would be matched if the name were read as a mask.
    for (const char* Name : {"a.dat", "x?.dat"}) {
        SCOPED_TRACE(Name);
        std::string Path = Dir / Name;
        TQXFileList Files;
        List->GetFileList(Path, Files, nullptr);
        EXPECT_EQ(Relative(Files), std::vector<std::string>{Name});
    }
}

TEST_F(FolderScanTest, ScanPathRecordsEveryFile) {
    WriteFile(Dir / "a.dat", [] {
        TBytes B = StringFile("Hello");
        Append(B, StringFile("World"));
        return B;
    }());
    WriteFile(Dir / "big.dat", [] {
        TBytes B = StringFile("Large");
        B.resize(2000, 0);
        return B;
    }());
    WriteFile(Dir / "empty.dat", TBytes(8, 0));
    WriteFile(Dir / "gone.dat", StringFile("Lost"));
    WriteFile(Dir / "sub/b.dat", StringFile("Sub"));
    WriteFile(Dir / "sub/skip.txt", StringFile("Other"));
    // a.dat is two 12-byte strings, 24 bytes. "Lost" and "Sub" each pad to 8, as does the 8-byte
    // empty.dat. big.dat is 2000 bytes, over the 1024 limit set below, and skip.txt fails the
    // mask, so the total is 48.
    const int64_t Scannable = 24 + 8 + 8 + 8; // a, empty, gone, sub/b: big is over the limit

    List->Options().SetValue(qxoSearchDepth, 1);
    List->Options().SetValue(qxoMaxFileSize, 1024);
    std::vector<int64_t> Starts, Stops;
    std::vector<std::string> Named;
    int64_t Steps = 0;
    // OnStartProgress runs once the files are listed and sized but before any is read. That is the
    // window this test uses to swap a file for a folder.
    List->OnStartProgress = [&](int64_t Total) {
        Starts.push_back(Total);
        // Listed, but unreadable by the time it is scanned (works as root, unlike permissions).
        fs::remove(Dir / "gone.dat");
        fs::create_directory(Dir / "gone.dat");
    };
    List->OnStopProgress = [&](int64_t Count) { Stops.push_back(Count); };
    List->OnProgressText = [&](const std::string& Name) { Named.push_back(Name); };
    List->OnProgress = [&](int64_t Step) { Steps += Step; };

    List->ScanPath(Root() + "/*.dat", false);

    EXPECT_EQ(Starts, std::vector<int64_t>{Scannable});
    // The stop reports five files recorded, counting big.dat and gone.dat, which were never read.
    EXPECT_EQ(Stops, std::vector<int64_t>{5});
    EXPECT_EQ(Steps, Scannable - 8); // every byte of the files read, none of the lost one
    EXPECT_EQ(List->ScanDir(), Root());
    // Only files actually opened are named. big.dat is skipped for its size and gone.dat fails, so
    // neither appears, though both are recorded below.
    EXPECT_EQ(Named, (std::vector<std::string>{Dir / "a.dat", Dir / "empty.dat", Dir / "sub/b.dat"}));

    struct TExpected {
        std::string Short;
        TQXScanError Error;
        const char* Display;
        uint32_t Texts;
    };
    const std::vector<TExpected> Expected = {
        {"a.dat", qxeNone, "", 2},
        {"big.dat", qxeMaxSize, QXStrings::SErrMaxSize, 0},
        {"empty.dat", qxeEmpty, QXStrings::SErrEmpty, 0},
        {"gone.dat", qxeRead, QXStrings::SErrRead, 0},
        {"sub/b.dat", qxeNone, "", 1},
    };
    // Records keep the sorted listing order, with sub/b.dat last by full name, so the index i
    // below also selects the file for GetTextData.
    ASSERT_EQ(List->Count(), int(Expected.size()));
    for (int i = 0; i < List->Count(); ++i) {
        SCOPED_TRACE(Expected[size_t(i)].Short);
        EXPECT_EQ(List->GetShortFileName(i), Expected[size_t(i)].Short);
        EXPECT_EQ((*List)[i].Error, Expected[size_t(i)].Error);
        EXPECT_STREQ(ScanErrorText((*List)[i].Error), Expected[size_t(i)].Display);
        EXPECT_EQ((*List)[i].TextCount(), Expected[size_t(i)].Texts);
    }
    // Indices are file, then text within the file: 0, 1 is the second string of a.dat and 4, 0 the
    // only string of sub/b.dat.
    EXPECT_EQ(List->GetTextData(0, 1).Value, "World");
    EXPECT_EQ(List->GetTextData(4, 0).Value, "Sub");
}

TEST_F(FolderScanTest, ScanPathWarnings) {
    WriteFile(Dir / "one/t.dat", StringFile("Text"));
    WriteFile(Dir / "none/x.dat", TBytes(12, 0));
    WriteFile(Dir / "none/y.dat", Hex("FF FF FF FF 01 00 00 00"));
    std::vector<int64_t> Starts, Stops;
    List->OnStartProgress = [&](int64_t Total) { Starts.push_back(Total); };
    List->OnStopProgress = [&](int64_t Count) { Stops.push_back(Count); };

    // No file: the store is cleared, unless appending; no start, but a stop.
    List->ScanPath(Dir / "one/*.dat", false);
    EXPECT_EQ(ScanPathError(Dir / "one/*.bin", true), QXStrings::SFilesNotFound);
    EXPECT_EQ(List->Count(), 1);
    EXPECT_EQ(ScanPathError(Dir / "missing/*.dat", false), QXStrings::SFilesNotFound);
    EXPECT_EQ(List->Count(), 0);
    // The text list still holds one entry with no file recorded. The first file's texts start at
    // index 1 after it, as AppendKeepsEarlierRecords shows.
    EXPECT_EQ(List->TextList().Count(), 1u);
    EXPECT_EQ(Starts, std::vector<int64_t>{8});

    // No text anywhere: every file recorded as empty, then the warning.
    EXPECT_EQ(ScanPathError(Dir / "none/", false), QXStrings::STextNotFound);
    // Both files are recorded though neither yields a text, so the warning comes after the store
    // was replaced.
    ASSERT_EQ(List->Count(), 2);
    EXPECT_EQ((*List)[0].Error, qxeEmpty);
    EXPECT_EQ((*List)[1].Error, qxeEmpty);
    // 1 comes from the first scan, 1 from the failed append that kept its record, 0 from the scan
    // that cleared the store, and 2 from the two empty files of none/.
    EXPECT_EQ(Stops, (std::vector<int64_t>{1, 1, 0, 2}));
}

TEST_F(FolderScanTest, AppendKeepsEarlierRecords) {
    WriteFile(Dir / "first/a.dat", StringFile("Alpha"));
    WriteFile(Dir / "second/b.dat", StringFile("Beta"));
    WriteFile(Dir / "second/sub/c.dat", StringFile("Gamma"));
    List->Options().SetValue(qxoSearchDepth, 1);

    List->ScanPath(Dir / "first/", false);
    // A path naming one file scans only it, whatever the depth.
    List->ScanPath(Dir / "second/b.dat", true);
    ASSERT_EQ(List->Count(), 2);
    EXPECT_EQ((*List)[0].FileName, Dir / "first/a.dat");
    EXPECT_EQ((*List)[1].FileName, Dir / "second/b.dat");
    // The scan folder follows the last scan. For a path naming one file it is that file's folder.
    EXPECT_EQ(List->ScanDir(), Dir / "second");
    EXPECT_EQ(List->GetTextData(0, 0).Value, "Alpha");
    EXPECT_EQ((*List)[1].FStartIndex, 3u); // after Alpha and its tail
    EXPECT_EQ(List->GetTextData(1, 0).Value, "Beta");

    List->ScanPath(Dir / "second/", false);
    ASSERT_EQ(List->Count(), 2);
    EXPECT_EQ(List->GetShortFileName(0), "b.dat");
    EXPECT_EQ(List->GetShortFileName(1), "sub/c.dat");
    // Without appending the earlier record is dropped and the numbering restarts, so the first
    // file's texts start at 1 again.
    EXPECT_EQ((*List)[0].FStartIndex, 1u);
}

} // namespace

namespace {

TEST_F(FolderScanTest, LinkLoopsAreFollowedOnce) {
    WriteFile(Dir / "a.dat", StringFile("alpha"));
    WriteFile(Dir / "sub/b.dat", StringFile("beta"));
    // The first link leads back to the top, so the tree has no end, and the second reaches sub
    // under another name. A depth of 4 is enough to pass through either.
    fs::create_directory_symlink(Dir.Path(), Dir.Path() / "sub" / "up");   // back to the top
    fs::create_directory_symlink(Dir.Path() / "sub", Dir.Path() / "again"); // the same folder twice
    List->Options().SetValue(qxoSearchDepth, 4);
    std::string Path = Root() + "/*.dat";
    TQXFileList Files;
    List->GetFileList(Path, Files, nullptr);
    // Two entries mean each real folder was listed once: neither the loop nor the second name of
    // sub added a.dat or b.dat again.
    ASSERT_EQ(Files.size(), 2u);
    EXPECT_EQ(fs::path(Files[0].Name).filename(), "a.dat");
    EXPECT_EQ(fs::path(Files[1].Name).filename(), "b.dat");

    List->ScanPath(Root() + "/*.dat", false);
    EXPECT_EQ(List->Count(), 2);
    EXPECT_EQ(List->GetTextCount(true), 2);
}

TEST_F(FolderScanTest, UnreadableFolderIsNamed) {
    WriteFile(Dir / "a.dat", StringFile("alpha"));
    // A folder part that is a file cannot be listed, whoever runs the test.
    const std::string NotAFolder = Dir / "a.dat";
    std::string Path = NotAFolder + "/*.dat";
    TQXFileList Files;
    try {
        List->GetFileList(Path, Files, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const EQuorix& Error) {
        EXPECT_EQ(std::string(Error.what()),
                  QXStrings::Format(QXStrings::SFolderNotReadable,
                                    {NotAFolder, std::make_error_code(std::errc::not_a_directory).message()}));
    }
    // A scan of the same folder fails with the folder error rather than the not-found warning an
    // empty listing would give.
    EXPECT_EQ(ScanPathError(NotAFolder + "/", false).find("File(s) not found."), std::string::npos);
}

TEST_F(FolderScanTest, FolderWithoutPermissionIsNamed) {
    WriteFile(Dir / "locked/b.dat", StringFile("beta"));
    fs::permissions(Dir.Path() / "locked", fs::perms::none);
    const std::string Path = Dir / "locked/*.dat";
    std::string Message;
    if (::geteuid() != 0) {
        Message = ScanPathError(Path, false);
    } else {
        // The superuser reads every folder: the scan runs in a child that gave that up.
        int Pipe[2];
        ASSERT_EQ(::pipe(Pipe), 0);
        // The child's message comes back through the pipe, and its exit status tells whether the
        // whole message was written.
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            ::close(Pipe[0]);
            std::string Said = "could not drop root";
            // The group is dropped before the user, since after setuid away from root the process
            // could no longer change its group. If either call fails, the message says so.
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) Said = ScanPathError(Path, false);
            const bool Written = ::write(Pipe[1], Said.data(), Said.size()) == ssize_t(Said.size());
            ::_exit(Written ? 0 : 1); // no destructors: the folder belongs to the parent
        }
        ::close(Pipe[1]);
        char Buf[512];
        // Reads until end of file. That comes only once the child has closed its end, because the
        // parent closed its own write end just before.
        for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;) Message.append(Buf, size_t(N));
        ::close(Pipe[0]);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    // Gives access back so the temporary folder and its file can be removed afterwards.
    fs::permissions(Dir.Path() / "locked", fs::perms::owner_all);
    EXPECT_EQ(Message, QXStrings::Format(QXStrings::SFolderNotReadable,
                                         {Dir / "locked", std::make_error_code(std::errc::permission_denied).message()}));
}

} // namespace
