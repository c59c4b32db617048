// Exact decoding: what the scan accepts as text must encode back to the bytes it came from.
#include "base/uEncoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestUtil.h"

// Defined beside the other encoding tests: readable parameter names.
void PrintTo(const TQXCodePageInfo& Info, std::ostream* Os);

namespace {

using CodePoints = TQXCodePoints;

const uint8_t* U8(const std::string& S) { return reinterpret_cast<const uint8_t*>(S.data()); }

// Decodes exactly and, where the encoding asks for it, checks the re-encoding, as the scan does.
bool TakesAsText(const TQXEncoding& Enc, const std::string& Raw, CodePoints& Cp) {
    if (!Enc.DecodeExact(U8(Raw), Raw.size(), Cp)) return false;
    return !Enc.ReEncodeCheckNeeded() || Enc.ReEncodesTo(Cp.data(), Cp.size(), U8(Raw), Raw.size());
}

TEST(EncodingExact, RefusesWhatCannotComeBack) {
    struct Case {
        uint32_t CodePage;
        std::string Raw;
        bool Text;
    };
    const Case Cases[] = {
        {932, "\x82\xA0\x82\xA2", true},        // two hiragana
        {932, "a\x82", false},                  // a lead byte without its trail
        {932, "\x85\x40", false},               // an unassigned double-byte code
        {936, "\xC4\xE3\xBA\xC3", true},        // "ni hao"
        {936, "a\x81", false},                 // a lead byte without its trail
        {949, "\xB0\xA1", true},                // Hangul ga
        {949, "\xB0", false},
        {950, "\xA4\xA4", true},                // zhong
        {950, "\xA4\x20", false},
        {54936, "A\x94\x39\xFC\x36", true},     // a four-byte sequence
        {54936, "a\x81\x30\xFF\x30", false},
        {51932, "\xA4\xA2", true},
        {51932, "\xA4", false},
        {65000, "Hi+-", true},                  // UTF-7 plus sign as written
        {65000, "+AGE-", false},                // decodes to "a", which is written as one byte
        {65000, "+AGEAYg-", false},
        {65001, "\xED\xA0\x80", false},         // an encoded surrogate
        {1200, std::string("A\0\x3D\xD8\x00\xDE", 6), true}, // A and a pair
        {1200, std::string("\x00\xD8" "A\0", 4), false},     // a lone lead
        {1200, std::string("A\0\x00\xDC", 4), false},        // a lone trail
        {1201, std::string("\xD8\x00", 2), false},
        {1201, std::string("\xDC\x00\xD8\x00", 4), false},   // a reversed pair
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.CodePage) + ": " + QXTest::HexDump(C.Raw));
        auto Enc = TQXEncoding::ForCodePage(C.CodePage);
        CodePoints Cp;
        EXPECT_EQ(TakesAsText(*Enc, C.Raw, Cp), C.Text);
        if (C.Text) {
            std::string Back;
            Enc->Encode(TQXEncoding::CodePointsToUtf8(Cp.data(), Cp.size()), Back);
            EXPECT_EQ(QXTest::HexDump(Back), QXTest::HexDump(C.Raw));
        }
    }
}

TEST(EncodingExact, LenientDecodingIsUnchanged) {
    // Other readers (CSV, configuration) still get every byte sequence as text.
    auto Enc = TQXEncoding::ForCodePage(932);
    CodePoints Cp;
    ASSERT_TRUE(Enc->Decode(U8("a\x82"), 2, Cp));
    EXPECT_EQ(Cp, (CodePoints{'a', 0xFFFD}));
    EXPECT_FALSE(Enc->DecodeExact(U8("a\x82"), 2, Cp));
    EXPECT_TRUE(Cp.empty());
}

TEST(EncodingExact, ShiftJisSingleBytesAsWindowsHasThem) {
    const std::pair<uint8_t, uint32_t> Bytes[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2},
                                                  {0xFF, 0xF8F3}, {0x1A, 0x001A}, {0x1C, 0x001C}, {0x7F, 0x007F},
                                                  {0x5C, 0x005C}, {0x7E, 0x007E}, {0xA1, 0xFF61}};
    auto Enc = TQXEncoding::ForCodePage(932);
    for (const auto& [Byte, Cp] : Bytes) {
        SCOPED_TRACE(int(Byte));
        const std::string Raw(1, char(Byte));
        CodePoints Lenient, Exact;
        ASSERT_TRUE(Enc->Decode(U8(Raw), 1, Lenient));
        EXPECT_EQ(Lenient, CodePoints{Cp});
        ASSERT_TRUE(TakesAsText(*Enc, Raw, Exact));
        EXPECT_EQ(Exact, CodePoints{Cp});
        std::string Back;
        Enc->Encode(TQXEncoding::CodePointsToUtf8(&Cp, 1), Back);
        EXPECT_EQ(QXTest::HexDump(Back), QXTest::HexDump(Raw));
    }
    // Inside a text, between double-byte characters.
    const std::string Raw = "\x82\xA0\x80\x1A\xFF\x82\xA2\x7F";
    CodePoints Cp;
    ASSERT_TRUE(TakesAsText(*Enc, Raw, Cp));
    EXPECT_EQ(Cp, (CodePoints{0x3042, 0x80, 0x1A, 0xF8F3, 0x3044, 0x7F}));
}

// Every code page of the table: random byte strings, and whatever is taken as text packs back
// byte for byte through its UTF-8 value, as a store does.
class EncodingEveryPage : public testing::TestWithParam<TQXCodePageInfo> {};

TEST_P(EncodingEveryPage, AcceptedRandomBytesEncodeBack) {
    auto Enc = TQXEncoding::ForCodePage(GetParam().CodePage);
    const uint32_t Seed = QXTest::TestSeed();
    SCOPED_TRACE("QUORIX_SEED=" + std::to_string(Seed));
    std::mt19937 Rng(Seed);
    int Accepted = 0;
    CodePoints Cp;
    // U+FFFD is a text character only where the page can write it.
    std::string Replacement;
    Enc->Encode("\xEF\xBF\xBD", Replacement);
    const bool WritesReplacement = Replacement != "?";
    for (int N = 0; N < 4000; ++N) {
        // Short strings, half of them ASCII-heavy so that multi-byte pages accept some.
        std::string Raw(1 + Rng() % 8, '\0');
        const bool Mostly = N % 2 == 0;
        for (char& C : Raw)
            C = char(Mostly && Rng() % 3 == 0 ? 0x20 + Rng() % 0x5F : Rng() % 256);
        if (!TakesAsText(*Enc, Raw, Cp)) continue;
        ++Accepted;
        std::string Back;
        Enc->Encode(TQXEncoding::CodePointsToUtf8(Cp.data(), Cp.size()), Back);
        ASSERT_EQ(QXTest::HexDump(Back), QXTest::HexDump(Raw)) << "accepted and written differently";
        for (uint32_t C : Cp)
            ASSERT_FALSE((C == 0xFFFD && !WritesReplacement) || (C >= 0xD800 && C <= 0xDFFF) || C > 0x10FFFF)
                << "invalid U+" << std::hex << C << " in " << QXTest::HexDump(Raw);
    }
    EXPECT_GT(Accepted, 100) << "too few texts to judge the page";
}

INSTANTIATE_TEST_SUITE_P(Encoding, EncodingEveryPage, testing::ValuesIn(TQXEncoding::CodePages()),
                         [](const testing::TestParamInfo<TQXCodePageInfo>& I) {
                             return "CP" + std::to_string(I.param.CodePage);
                         });

} // namespace
