// Long candidates in encodings that decode anything are judged by their first characters before
// being decoded in full; the result must be that of the full check.
#include <gtest/gtest.h>

#include "TestUtil.h"

using namespace QXTest;

namespace {

// A 4-byte length, the UTF-16 LE units, zero padding to 4.
TBytes Utf16String(const std::u16string& Text) {
    TBytes B;
    uint32_t Size = uint32_t(Text.size() * 2);
    for (int i = 0; i < 4; ++i) B.push_back(uint8_t(Size >> (8 * i)));
    for (char16_t U : Text) {
        B.push_back(uint8_t(U & 0xFF));
        B.push_back(uint8_t(U >> 8));
    }
    while (B.size() % 4) B.push_back(0);
    return B;
}

} // namespace

TEST(ScanPrefix, SameResultAsTheFullCheck) {
    struct Case {
        const char* Name;
        std::u16string Text;
        bool Found;
    };
    std::u16string Long(60, u'a');
    std::u16string Early = Long, Unsampled = Long, Sampled = Long, PairAtEdge = Long;
    Early[2] = u'\x01';         // among the first ten: rejected
    Unsampled[50] = u'\x01';    // never examined with Sub 10, Freq 4: accepted
    Sampled[52] = u'\x01';      // examined: rejected
    PairAtEdge[8] = 0xD83D;     // U+1F600 among the first ten characters: one allowed character
    PairAtEdge[9] = 0xDE00;
    const Case Cases[] = {{"early", Early, false}, {"unsampled", Unsampled, true}, {"sampled", Sampled, false},
                          {"pair among the first", PairAtEdge, true}, {"short", u"abcde", true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        auto List = NewList(Dir);
        List->Options().SetValue(qxoEncoding, 1200);
        List->CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E), TQXCharRange::Create(0x1F600, 0x1F600)});
        TBytes File = Hex("FF FF FF FF");
        Append(File, Utf16String(C.Text));
        WriteFile(Dir / "in/a.dat", File);
        try {
            List->ScanPath(Dir / "in/", false);
        } catch (const EQuorix&) {
        }
        bool Found = List->GetTextCount(false) == 1;
        EXPECT_EQ(Found, C.Found);
    }
}
