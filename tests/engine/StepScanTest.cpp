// The step-by-step walk: strings in file order across files, its own copy of the settings, files
// over the size limit, unreadable files and cancelling.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "engine/uStepScan.h"

namespace {

using namespace QXTest;

class StepScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the test check on, the walk stops only at strings containing a character that is
        // not allowed.
        List->Options().SetValue(qxoTestScan, true);
        // Only strings with a character outside printable ASCII stop the walk.
        WriteFile(Dir / "a.dat", Concat({StringField("plain"), StringField("café"), StringField("ok"),
                                         StringField("naïve"), StringField("über"), TBytes(8, 0)}));
        WriteFile(Dir / "b.dat", Concat({TBytes(4, 0xFF), StringField("señor")}));
        // Settings are copied before FindFiles, because the listing uses the copied size limit.
        Walk.CopySettings(*List);
        ASSERT_TRUE(Walk.FindFiles(Dir / "*.dat"));
    }
    // The texts found by stepping from the start until the walk passes the last file.
    std::vector<std::string> WalkAll() {
        std::vector<std::string> Texts;
        int File = 0;
        int64_t Offset = 0;
        // Each find resumes one scan step past its length field, not at After, so every later
        // candidate position is still tried.
        for (TQXStepFound Found = Walk.Next(File, Offset); Found.Found; Found = Walk.Next(File, Offset)) {
            Texts.push_back(Found.Text);
            File = Found.FileIndex;
            Offset = Found.Position + List->Options().Int(qxoScanStep);
        }
        return Texts;
    }

    TTempDir Dir;
    std::unique_ptr<TQXList> List = NewList(Dir);
    // Built from the list's configuration file name; declared after List so the list exists first.
    TQXStepScan Walk{List->CfgFileName()};
};

TEST_F(StepScanTest, FindsStringsInFileOrderThenPassesTheLastFile) {
    TQXStepFound Found = Walk.Next(0, 0);
    ASSERT_TRUE(Found.Found);
    EXPECT_EQ(Found.FileIndex, 0);
    EXPECT_EQ(Found.Text, "café");
    EXPECT_EQ(Found.Position, 12);  // after "plain": 4 + 5 + 3 padding
    EXPECT_EQ(Found.After, 24);     // "café" is 5 bytes, padded to 8
    EXPECT_EQ(Found.Chars, (std::vector<UCS4Char>{'c', 'a', 'f', 0xE9}));

    Found = Walk.Next(1, 0);
    ASSERT_TRUE(Found.Found);
    EXPECT_EQ(Found.FileIndex, 1);
    EXPECT_EQ(Found.Text, "señor");
    EXPECT_EQ(Found.Position, 4);

    Found = Walk.Next(1, Found.After);
    EXPECT_FALSE(Found.Found);
    // Past the last string, FileIndex equals the number of files. An index beyond that, such as 5,
    // also gives 2.
    EXPECT_EQ(Found.FileIndex, 2);
    EXPECT_EQ(Walk.Next(5, 0).FileIndex, 2);

    EXPECT_EQ(WalkAll(), (std::vector<std::string>{"café", "naïve", "über", "señor"}));
}

TEST_F(StepScanTest, AnOffsetPastTheEndGoesOnWithTheNextFile) {
    TQXStepFound Found = Walk.Next(0, 1 << 20);
    ASSERT_TRUE(Found.Found);
    EXPECT_EQ(Found.FileIndex, 1);
    EXPECT_EQ(Found.Text, "señor");
}

TEST_F(StepScanTest, WalksWithTheSettingsOfTheLastCopyAndLeavesTheEngineAlone) {
    int Steps = 0;
    List->OnProgress = [&](int64_t) { ++Steps; };
    const int Records = List->Count();

    List->CharList().SetChecked(0xE9, true); // é allowed after the copy: not seen by the walk yet
    // The walk still judges é as not allowed until the settings are copied again.
    EXPECT_EQ(Walk.Next(0, 0).Text, "café");
    Walk.CopySettings(*List);
    // Once é is allowed, "café" passes the test check, so the first stop is "naïve".
    EXPECT_EQ(Walk.Next(0, 0).Text, "naïve");

    List->Options().SetValue(qxoTestScan, false); // the ordinary check takes allowed strings
    Walk.CopySettings(*List);
    EXPECT_EQ(Walk.Next(0, 0).Text, "plain");

    // Walking fires none of the engine's progress callbacks and adds no records to it.
    EXPECT_EQ(Steps, 0);
    EXPECT_EQ(List->Count(), Records);
}

TEST_F(StepScanTest, CopiesTheEncoding) {
    // A 4-byte length of 4, then the UTF-16 LE units 'f' and U+00E9.
    WriteFile(Dir / "c.dat", Concat({TBytes{4, 0, 0, 0, 'f', 0, 0xE9, 0}}));
    List->Options().SetValue(qxoEncoding, int64_t(1200));
    Walk.CopySettings(*List);
    ASSERT_TRUE(Walk.FindFiles(Dir / "c.dat"));
    TQXStepFound Found = Walk.Next(0, 0);
    ASSERT_TRUE(Found.Found);
    EXPECT_EQ(Found.Text, "fé");
    EXPECT_EQ(Found.Chars, (std::vector<UCS4Char>{'f', 0xE9}));
}

TEST_F(StepScanTest, ListsOnlyFilesWithinTheSizeLimit) {
    WriteFile(Dir / "big.dat", TBytes(2048, 0));
    List->Options().SetValue(qxoMaxFileSize, int64_t(1024));
    Walk.CopySettings(*List);
    ASSERT_TRUE(Walk.FindFiles(Dir / "*.dat"));
    ASSERT_EQ(Walk.Files().size(), 2u);
    for (const TQXFileEntry& File : Walk.Files()) EXPECT_NE(std::filesystem::path(File.Name).filename(), "big.dat");
    // A pattern matching nothing returns false and empties the file list.
    EXPECT_FALSE(Walk.FindFiles(Dir / "*.none"));
    EXPECT_TRUE(Walk.Files().empty());
}

TEST_F(StepScanTest, AnUnreadableFileThrowsAndNamesItsIndex) {
    std::filesystem::remove(Dir / "a.dat");
    EXPECT_THROW(Walk.Next(0, 0), std::system_error);
    // File() names the index of the file that failed. The following file can still be walked.
    EXPECT_EQ(Walk.File(), 0);
    EXPECT_EQ(Walk.Next(1, 0).Text, "señor");
}

TEST_F(StepScanTest, ACancelStopsTheStepAndNotTheNextOne) {
    // The flag is set on the walk's own list. The second call finds "café", so the cancel does not
    // outlast the step it stopped.
    Walk.List().CancelFlag().Set();
    EXPECT_THROW(Walk.Next(0, 0), EQuorixCancelled);
    EXPECT_EQ(Walk.Next(0, 0).Text, "café");
}

} // namespace
