/*
 * Checks the side-file header in both directions. FromOptions turns an option set into a header,
 * and Write puts it out as a fixed 16-byte image. Read of that image gives FirstBlock 16, and
 * ApplyTo copies the same eight options into an empty option set. The second test feeds cut and
 * altered images. It checks which are taken as a side file, which carry the layout, and what
 * FirstBlock each leaves behind.
 */
#include "engine/uBinFileHeader.h"

#include <gtest/gtest.h>

#include "TestUtil.h"
#include "base/uExceptions.h"
#include "base/uQuorixOptions.h"
#include "base/uStream.h"

using namespace QXTest;

namespace {

// The export writes the header the engine reads: the same bytes in, the same options out.
TEST(BinFileHeader, WritesTheKnownBytesAndReadsThemBack) {
    TTempDir Dir;
    TQXOptionData Written;
    Written.SetValue(qxoEncoding, 1251);
    Written.SetValue(qxoScanStep, 2);
    Written.SetValue(qxoStrLenSize, 2);
    Written.SetValue(qxoStrLenInChars, true);
    Written.SetValue(qxoStrLenWithNull, true);
    Written.SetValue(qxoStrAlign, 4);
    Written.SetValue(qxoStrAlignIsNull, true);
    Written.SetValue(qxoContainSize, false);
    {
        TQXOutputFile File(Dir / "side.bin");
        TQXBinFileHeader::FromOptions(Written).Write(File);
        File.Close();
    }
    EXPECT_EQ(ReadFile(Dir / "side.bin"), Hex("51 58 42 44 01 00 10 00 00 00 E3 04 22 CE 00 00"));

    TQXBinFileHeader Header;
    ASSERT_TRUE(Header.Read(TQXInputFile(Dir / "side.bin")));
    EXPECT_EQ(Header.FirstBlock, 16);
    TQXOptionData Read;
    Header.ApplyTo(Read);
    for (TQXOption O : {qxoEncoding, qxoScanStep, qxoStrLenSize, qxoStrLenInChars, qxoStrLenWithNull, qxoStrAlign,
                        qxoStrAlignIsNull, qxoContainSize})
        EXPECT_EQ(Read.GetValue(O), Written.GetValue(O)) << int(O);

    // FromOptions rejects an alignment of 17 with EQuorixError instead of producing a header.
    Written.SetValue(qxoStrAlign, 17);
    EXPECT_THROW(TQXBinFileHeader::FromOptions(Written), EQuorixError);
}

TEST(BinFileHeader, OnlyAVersionOneHeaderCarriesTheLayout) {
    TTempDir Dir;
    struct {
        const char* Bytes;
        bool IsSideFile, HasLayout;
        int64_t FirstBlock;
    } const Cases[] = {
        {"51 58 42 44 01 00 20 01 00 00", true, false, 0x120}, // cut after the offset
        {"51 58 42 44 02 00 10 00 00 00 E3 04 22 CE", true, false, 16},
        {"51 58 42 44 01 00 10 00 00 00 E3 04 22 CE", true, true, 16},
        {"51 58 42 45 01 00 10 00 00 00 E3 04 22 CE", false, false, 16},
        {"51 58 42 44 01 00 10 00 00", false, false, 16},
    };
    // Each case rewrites the same file and uses a fresh header. FirstBlock is compared even when
    // Read returns false, so a rejected image still reports the offset it got, 16 or 0x120 here.
    for (const auto& C : Cases) {
        WriteFile(Dir / "h.bin", Hex(C.Bytes));
        TQXBinFileHeader Header;
        EXPECT_EQ(Header.Read(TQXInputFile(Dir / "h.bin")), C.IsSideFile) << C.Bytes;
        EXPECT_EQ(Header.HasLayout, C.HasLayout) << C.Bytes;
        EXPECT_EQ(Header.FirstBlock, C.FirstBlock) << C.Bytes;
    }
}

} // namespace
