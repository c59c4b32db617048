/*
 * Checks the behaviour of the TQXList store. A new or cleared store holds one placeholder text,
 * two binary-file slots and a private temporary file that goes away with the store. A hand-built
 * store with two records is then queried by record and text index. Side binary files are added by
 * name, and their header is read once into the options. Other tests follow the encoding and the
 * text reader and checker as options change.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestUtil.h"
#include "strings/uStrings.h"

using namespace QXTest;

// A new store, and a cleared one, holds a single empty item with BinFileIndex -1. Binary slot 0
// names the temporary file and slot 1 has an empty name.
TEST(Store, CreateAndClearLeaveOnlyThePlaceholder) {
    TTempDir Dir;
    auto List = NewList(Dir);
    ASSERT_EQ(List->TextList().Count(), 1u);
    EXPECT_TRUE(List->TextList()[0].Value.empty());
    EXPECT_EQ(List->TextList()[0].BinFileIndex, -1);
    ASSERT_EQ(List->BinFiles().size(), 2u);
    EXPECT_EQ(List->BinFiles()[0].Name, List->TmpFileName());
    EXPECT_TRUE(List->BinFiles()[1].Name.empty());
    EXPECT_TRUE(List->IsEmty());
    EXPECT_EQ(List->MaxPathCount(), 10);
    EXPECT_EQ(List->CfgFileName(), Dir / "quorix.cfg");
    // Add hands back an item with BinFileIndex 0, not -1, so every caller that means "no side
    // file" must set -1 itself, as the fixtures below do.
    EXPECT_EQ(List->TextList().Add().BinFileIndex, 0) << "Add leaves BinFileIndex 0 for the caller";
    // After one Add the count is 2, and Clear brings it back to the lone placeholder.
    List->Clear();
    EXPECT_EQ(List->TextList().Count(), 1u);
}

// The temporary file name carries the process id and a .tmp extension. The file belongs to the
// store, and destroying the store deletes it even after bytes were written into it.
TEST(Store, TemporaryFileIsPerProcessAndDeletedWithTheStore) {
    TTempDir Dir;
    std::string Tmp;
    {
        auto List = NewList(Dir);
        Tmp = List->TmpFileName();
        EXPECT_NE(Tmp.find(std::to_string(::getpid())), std::string::npos);
        EXPECT_EQ(std::filesystem::path(Tmp).extension(), ".tmp");
        WriteFile(Tmp, {1, 2, 3});
    }
    // The store was destroyed at the closing brace above, which is what must have removed Tmp.
    EXPECT_FALSE(std::filesystem::exists(Tmp));
}

// Indices given in reverse are swapped, so (9, 3) becomes 3..9 with TextCount 9 - 3 = 6, and (5,
// 0) gets stop index 5.
TEST(Store, RecordCreateOrdersIndices) {
    EXPECT_EQ(TQXData("a", 5, 0, qxeNone).FStopIndex, 5u);
    TQXData Swapped("a", 9, 3, qxeNone);
    EXPECT_EQ(Swapped.FStartIndex, 3u);
    EXPECT_EQ(Swapped.FStopIndex, 9u);
    EXPECT_EQ(Swapped.TextCount(), 6u);
}

// IsFiltered lets the manual state override the automatic mark. tmfApply reports filtered with no
// mark, tmfCancel reports unfiltered despite a mark, and tmfNone falls back to the mark.
TEST(Store, FilterStateOfItems) {
    TQXText Item;
    Item.ManualFilter = tmfApply;
    EXPECT_TRUE(Item.IsFiltered());
    Item.SetFiltered(true, 0);
    Item.ManualFilter = tmfCancel;
    EXPECT_FALSE(Item.IsFiltered());
    Item.ManualFilter = tmfNone;
    EXPECT_TRUE(Item.IsFiltered());
    EXPECT_LE(sizeof(TQXText), 72u) << "the store must stay compact";
}

// A store with two files: a.bin with three texts, sub/b.bin with none.
class StoreQueries : public ::testing::Test {
protected:
    // The placeholder sits at list index 0, so the loop fills indices 1..4: text0, text1, text2
    // and an empty tail. Only index 1 (text0) is marked, and only index 2 (text1) points at binary
    // slot 2.
    void SetUp() override {
        List = NewList(Dir);
        List->SetScanDir(Dir.Path().string());
        for (int i = 0; i < 4; ++i) {
            TQXText& Item = List->TextList().Add();
            Item.Value = i < 3 ? "text" + std::to_string(i) : "";
            Item.BinFileIndex = i == 1 ? 2 : -1;
            Item.Filtered = i == 0;
        }
        // Record a.bin spans list items 1..4, so it has TextCount 3 and item 4 is its tail.
        // sub/b.bin is an empty 0..0 range flagged qxeEmpty.
        List->AddRecord(TQXData(Dir / "a.bin", 1, 4, qxeNone));
        List->AddRecord(TQXData(Dir / "sub/b.bin", 0, 0, qxeEmpty));
    }
    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

// GetTextData counts from the record's start, so (0, 2) is list item 3. A text index past the
// record and a record index past Count both throw std::out_of_range.
TEST_F(StoreQueries, Queries) {
    EXPECT_EQ(List->GetTextData(0, 2).Value, "text2");
    EXPECT_THROW(List->GetTextData(0, 9), std::out_of_range);
    EXPECT_THROW(List->GetTextData(5, 0), std::out_of_range);
    // Short names are relative to the scan folder and keep the subfolder part.
    EXPECT_EQ(List->GetShortFileName(0), "a.bin");
    EXPECT_EQ(List->GetShortFileName(1), "sub/b.bin");
    EXPECT_EQ(List->GetTextCount(false), 3);
    EXPECT_EQ(List->GetTextCount(true), 3);
    EXPECT_FALSE(List->IsEmty());

    // Item 1 carries a mark, yet GetIsFiltred reports false while filtering is off.
    EXPECT_FALSE(List->GetIsFiltred(0, 0)) << "filter off";
    List->SetFilterOn(true); // filtering clears the marks; set one again
    List->GetTextData(0, 0).Filtered = true;
    EXPECT_TRUE(List->GetIsFiltred(0, 0));
    EXPECT_FALSE(List->GetIsFiltred(0, 1));
    EXPECT_FALSE(List->GetIsFiltred(1, 0)) << "a file without texts";
}

// Unlike GetTextData, this takes the absolute list index. It accepts FStartIndex through
// FStopIndex inclusive (1..4 here), so the tail is valid while -1, 0 and 5 throw.
TEST_F(StoreQueries, SourceFileName) {
    EXPECT_EQ(List->GetSourceFileName(0, 1), Dir / "a.bin");
    EXPECT_EQ(List->GetSourceFileName(0, 4), Dir / "a.bin") << "the tail is inside the range";
    for (int64_t Outside : {int64_t(-1), int64_t(0), int64_t(5)}) {
        try {
            List->GetSourceFileName(0, Outside);
            ADD_FAILURE() << Outside;
        } catch (const EQuorixError& E) {
            EXPECT_STREQ(E.what(), QXStrings::STextItemNotInRange);
        }
    }
    // Item 2 names slot 2, which does not exist yet: the data file serves.
    EXPECT_EQ(List->GetSourceFileName(0, 2), Dir / "a.bin");
    WriteFile(Dir / "x.bin", Hex("00"));
    // x.bin is the first added side file, so it takes slot 2 and the item pointing there now
    // resolves to it.
    ASSERT_EQ(List->AddBinFile(Dir / "x.bin"), 2);
    EXPECT_EQ(List->GetSourceFileName(0, 2), Dir / "x.bin");
}

TEST_F(StoreQueries, AddBinFileReadsEachHeaderOnce) {
    // "QXBD", version 1, offset 16, code page 1251, step 2 / size 2, chars + null + align 4 + zero pad.
    TBytes Header = Hex("51 58 42 44 01 00 10 00 00 00 E3 04 22 CE 00 00");
    WriteFile(Dir / "Side.bin", Header);
    int Changes = 0;
    // Counts every option change the header causes, to prove later that a repeated add does not
    // re-read it.
    List->OnOptionsChange = [&](uint8_t, bool) { ++Changes; };
    int Slot = List->AddBinFile(Dir / "Side.bin");
    EXPECT_EQ(Slot, 2);
    // GetBinFileInfo returns the data offset taken from the header, 16 here.
    EXPECT_EQ(List->GetBinFileInfo(Slot), 16);
    EXPECT_EQ(List->Options().Int(qxoEncoding), 1251);
    EXPECT_EQ(List->Encoding().CodePage(), 1251u);
    EXPECT_EQ(List->Options().Int(qxoScanStep), 2);
    EXPECT_EQ(List->Options().Int(qxoStrLenSize), 2);
    EXPECT_TRUE(List->Options().Bool(qxoStrLenInChars));
    EXPECT_TRUE(List->Options().Bool(qxoStrLenWithNull));
    EXPECT_EQ(List->Options().Int(qxoStrAlign), 4);
    EXPECT_TRUE(List->Options().Bool(qxoStrAlignIsNull));
    EXPECT_FALSE(List->Options().Bool(qxoContainSize));
    int ChangesAfterFirst = Changes;
    EXPECT_GT(ChangesAfterFirst, 0);

    // The encoding is moved away from the header's 1251 so that a second read of the header would
    // show up in the option.
    List->Options().SetValue(qxoEncoding, 65001);
    Changes = 0;
    EXPECT_EQ(List->AddBinFile(Dir / "Side.bin"), Slot);
    EXPECT_EQ(Changes, 0) << "the header is not read again";
    // Names differing in case are different files on this platform.
    WriteFile(Dir / "SIDE.BIN", Hex("00"));
    // SIDE.BIN starts with a single zero byte and no header, so adding it must leave the 65001 set
    // above.
    EXPECT_NE(List->AddBinFile(Dir / "SIDE.BIN"), Slot);
    EXPECT_EQ(List->Options().Int(qxoEncoding), 65001);

    // Relative names resolve against the scanned folder's parent when they do not exist as given.
    WriteFile((Dir.Path().parent_path() / "rel-side.bin").string(), Hex("00 01"));
    int Rel = List->AddBinFile("rel-side.bin");
    EXPECT_EQ(List->BinFiles()[size_t(Rel)].Name, (Dir.Path().parent_path() / "rel-side.bin").string());
    EXPECT_EQ(List->GetBinFileInfo(Rel), 0) << "no magic: offset 0";
    std::filesystem::remove(Dir.Path().parent_path() / "rel-side.bin");
}

// MinCharSize follows the code page: 1 by default and 2 under 1200.
TEST(Store, EncodingFollowsTheOption) {
    TTempDir Dir;
    auto List = NewList(Dir);
    EXPECT_EQ(List->MinCharSize(), 1);
    List->Options().SetValue(qxoEncoding, 1200);
    EXPECT_EQ(List->Encoding().CodePage(), 1200u);
    EXPECT_EQ(List->MinCharSize(), 2);
    // 12345 is stored in the option, but the decoder stays on the last known code page, 1200.
    List->Options().SetValue(qxoEncoding, 12345); // unknown: keep decoding as before
    EXPECT_EQ(List->Encoding().CodePage(), 1200u);
    EXPECT_EQ(List->Options().Int(qxoEncoding), 12345) << "the option keeps what was set";
    List->SetEncoding(TQXEncoding::ForCodePage(1251));
    EXPECT_EQ(List->Options().Int(qxoEncoding), 1251) << "written without an event";
    // A null encoding leaves the current one in place.
    List->SetEncoding(nullptr);
    EXPECT_EQ(List->Encoding().CodePage(), 1251u);
}

// The byte and char text readers are chosen by qxoStrLenInChars, and qxoTestScan selects
// ScanCheckTestText as the check. One event is expected per change: three SetValue calls and one
// SetSave. The SetSave on the qxoScan group is reported as qxoBigEndian with IsSave true.
TEST(Store, OptionsSwitchReaderAndCheck) {
    TTempDir Dir;
    auto List = NewList(Dir);
    std::vector<std::pair<uint8_t, bool>> Events;
    List->OnOptionsChange = [&](uint8_t Option, bool IsSave) { Events.push_back({Option, IsSave}); };
    EXPECT_EQ(List->ScanGetText(), &TQXList::ScanGetTextBytes);
    List->Options().SetValue(qxoStrLenInChars, true);
    EXPECT_EQ(List->ScanGetText(), &TQXList::ScanGetTextChars);
    List->Options().SetValue(qxoStrLenInChars, false);
    EXPECT_EQ(List->ScanGetText(), &TQXList::ScanGetTextBytes);
    List->Options().SetValue(qxoTestScan, true);
    EXPECT_EQ(List->ScanCheckTextPredicate(), &TQXList::ScanCheckTestText);
    List->Options().SetSave(qxoScan, 0, true);
    ASSERT_EQ(Events.size(), 4u);
    EXPECT_EQ(Events.back(), std::make_pair(uint8_t(qxoBigEndian), true));
}
