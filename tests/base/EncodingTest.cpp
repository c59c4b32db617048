/*
 * Checks the encoding layer through its public calls. Each code page of the table is opened with
 * ForCodePage and checked for caching, naming, character sizes and an ASCII round trip, and
 * single-byte pages are also checked byte by byte. UTF-8, UTF-16 and table-driven pages then get
 * boundary, invalid, lenient and chunked inputs, and one converter is shared by four threads.
 * Encode and DecodeToUtf8 turn the out-parameter calls into string results, and HexDump turns
 * mismatches into byte listings. The parameterised suites take their values from CodePages(), so a
 * page added to the table is covered here with no edit.
 */
#include "base/uEncoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestUtil.h"

// Readable parameter names in test output.
void PrintTo(const TQXCodePageInfo& Info, std::ostream* Os) {
    *Os << Info.DisplayName;
}

namespace {

using Bytes = std::vector<uint8_t>;
using CodePoints = TQXCodePoints;

std::string Encode(const TQXEncoding& Enc, std::string_view Text) {
    std::string Out;
    Enc.Encode(Text, Out);
    return Out;
}

// Decodes bytes to a UTF-8 Value the way the scan does; fails the test on a decoding error.
std::string DecodeToUtf8(const TQXEncoding& Enc, std::string_view Raw) {
    // Uses EXPECT rather than ASSERT because gtest allows ASSERT only in functions returning void.
    // On failure it still returns whatever Cp holds, so the caller's comparison reports as well.
    CodePoints Cp;
    EXPECT_TRUE(Enc.Decode(reinterpret_cast<const uint8_t*>(Raw.data()), Raw.size(), Cp)) << QXTest::HexDump(Raw);
    return TQXEncoding::CodePointsToUtf8(Cp.data(), Cp.size());
}

// ---------------------------------------------------------------------------------------------
// Every encoding of the table.

class EncodingConformance : public testing::TestWithParam<TQXCodePageInfo> {};

TEST_P(EncodingConformance, OpensAndRoundTripsAscii) {
    const TQXCodePageInfo& Info = GetParam();
    auto Enc = TQXEncoding::ForCodePage(Info.CodePage);
    ASSERT_TRUE(Enc);
    // Comparing the two handles compares pointers, so a second lookup of the same page must give
    // the very same object, not an equal one.
    EXPECT_EQ(Enc, TQXEncoding::ForCodePage(Info.CodePage)) << "instances are cached";
    EXPECT_EQ(Enc->CodePage(), Info.CodePage);
    EXPECT_EQ(Enc->IcuName(), Info.IcuName);
    EXPECT_EQ(Enc->DisplayName(), Info.DisplayName);
    const TQXCodePageInfo* Found = TQXEncoding::FindCodePage(Info.CodePage);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->DisplayName, Info.DisplayName);

    // The minimum size is the size of U+0000 in this encoding.
    EXPECT_TRUE(Enc->MinCharSize() == 1 || Enc->MinCharSize() == 2);
    // With the line above, this keeps MinCharSize in 1..2 and MaxCharSize in MinCharSize..4. The
    // UTF-16 pages take 2..4, as the UTF-16 test below expects.
    EXPECT_GE(Enc->MaxCharSize(), Enc->MinCharSize());
    EXPECT_LE(Enc->MaxCharSize(), 4);
    // One code unit is what an ASCII letter takes.
    EXPECT_EQ(Encode(*Enc, "A").size(), size_t(Enc->MinCharSize()));

    // Covers digits, ASCII punctuation including backslash, and tab, CR and LF. On a UTF-16 page
    // Raw is twice as long as Text, and decoding it must still give Text back byte for byte.
    const std::string Text = "Hello, World! 0123456789 ~{}[]\\|@#$%^&*()_+-=\t\r\n";
    const std::string Raw = Encode(*Enc, Text);
    EXPECT_EQ(DecodeToUtf8(*Enc, Raw), Text);
}

// Names each instance by its number, as in CP65001. gtest needs these names unique within the
// suite and made of letters, digits and underscores, which holds while no code page appears twice
// in the table.
INSTANTIATE_TEST_SUITE_P(Encoding, EncodingConformance, testing::ValuesIn(TQXEncoding::CodePages()),
                         [](const testing::TestParamInfo<TQXCodePageInfo>& I) {
                             return "CP" + std::to_string(I.param.CodePage);
                         });

// Keeps the pages whose MaxCharSize is 1, the only ones where a 256-byte string is 256 characters;
// UTF-8, UTF-16 and double-byte pages are left out.
std::vector<TQXCodePageInfo> SingleBytePages() {
    std::vector<TQXCodePageInfo> Pages;
    for (const auto& Info : TQXEncoding::CodePages())
        if (TQXEncoding::ForCodePage(Info.CodePage)->MaxCharSize() == 1) Pages.push_back(Info);
    return Pages;
}

class EncodingSingleByte : public testing::TestWithParam<TQXCodePageInfo> {};

TEST_P(EncodingSingleByte, MapsEveryByteBothWays) {
    auto Enc = TQXEncoding::ForCodePage(GetParam().CodePage);
    EXPECT_EQ(Enc->MinCharSize(), 1);
    Bytes All(256);
    for (int B = 0; B < 256; ++B)
        All[size_t(B)] = uint8_t(B);
    CodePoints Cp;
    ASSERT_TRUE(Enc->Decode(All.data(), All.size(), Cp));
    // One code point per byte: a byte that is dropped, merged with its neighbour or split into two
    // characters changes the count.
    ASSERT_EQ(Cp.size(), 256u);
    for (int B = 0; B < 0x80; ++B)
        EXPECT_EQ(Cp[size_t(B)], uint32_t(B)) << "ASCII byte " << B;
    // Each byte, the upper half included, must come back from its code point alone. So even a byte
    // the page leaves undefined decodes to something the page writes back, as 0x81 in 1252 keeps
    // U+0081 below.
    for (int B = 0; B < 256; ++B) {
        const std::string Back = Encode(*Enc, TQXEncoding::CodePointsToUtf8(&Cp[size_t(B)], 1));
        EXPECT_EQ(Back, std::string(1, char(B))) << "byte " << B << " -> U+" << std::hex << Cp[size_t(B)];
    }
}

INSTANTIATE_TEST_SUITE_P(Encoding, EncodingSingleByte, testing::ValuesIn(SingleBytePages()),
                         [](const testing::TestParamInfo<TQXCodePageInfo>& I) {
                             return "CP" + std::to_string(I.param.CodePage);
                         });

TEST(EncodingTable, CoversTheRequiredPagesAndNoneWindowsLacks) {
    // The two loops add the nine pages 1250..1258 and the nine pages 28591..28599, giving 19 + 9 +
    // 9 = 37 required numbers.
    std::vector<uint32_t> Required = {874,   932,   936,   949,   950,   437,   850,   866,  20127, 20866,
                                      21866, 28603, 28605, 51932, 54936, 65000, 65001, 1200, 1201};
    for (uint32_t Cp = 1250; Cp <= 1258; ++Cp)
        Required.push_back(Cp);
    for (uint32_t Cp = 28591; Cp <= 28599; ++Cp)
        Required.push_back(Cp);
    for (uint32_t Cp : Required)
        EXPECT_NE(TQXEncoding::FindCodePage(Cp), nullptr) << Cp;
    // These four numbers lie between required ISO pages (28603 and 28605 are in the list) and must
    // not be found.
    for (uint32_t Cp : {28600u, 28601u, 28602u, 28604u})
        EXPECT_EQ(TQXEncoding::FindCodePage(Cp), nullptr) << Cp;
}

TEST(EncodingTable, DisplayNamesInWindowsStyle) {
    // The number is padded so that the parenthesis is the seventh character: four digits take two
    // spaces as in "1252  (", three digits take three, and five digits take one.
    const std::pair<uint32_t, const char*> Cases[] = {
        {1252, "1252  (ANSI - Latin I)"},
        {437, "437   (OEM - United States)"},
        {65001, "65001 (UTF-8)"},
        {1251, "1251  (ANSI - Cyrillic)"},
        {866, "866   (OEM - Russian)"},
        {932, "932   (ANSI/OEM - Japanese Shift-JIS)"},
        {936, "936   (ANSI/OEM - Simplified Chinese GBK)"},
        {949, "949   (ANSI/OEM - Korean)"},
        {950, "950   (ANSI/OEM - Traditional Chinese Big5)"},
        {20866, "20866 (Russian - KOI8)"},
        {28591, "28591 (ISO 8859-1 Latin I)"},
        {1200, "1200  (UTF-16 LE)"},
        {1201, "1201  (UTF-16 BE)"},
    };
    for (const auto& [Cp, Name] : Cases)
        EXPECT_EQ(TQXEncoding::ForCodePage(Cp)->DisplayName(), Name);
}

TEST(EncodingTable, UnknownCodePageThrowsNamingIt) {
    for (uint32_t Cp : {12345u, 28600u, 0u}) {
        EXPECT_EQ(TQXEncoding::FindCodePage(Cp), nullptr);
        // ForCodePage must throw std::invalid_argument with the number in its message, for example
        // "12345". If it returns instead, ADD_FAILURE records that and the loop goes on. An
        // exception of another type leaves the test and fails it.
        try {
            TQXEncoding::ForCodePage(Cp);
            ADD_FAILURE() << Cp << " did not throw";
        } catch (const std::invalid_argument& E) {
            EXPECT_NE(std::string(E.what()).find(std::to_string(Cp)), std::string::npos) << E.what();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// UTF-8

TEST(EncodingUtf8, AcceptsEveryBoundaryAndReproducesTheBytes) {
    auto Enc = TQXEncoding::ForCodePage(65001);
    // Each case is the first or last code point of a length class, or lies beside the surrogate
    // gap. U+0080 and U+07FF bound two bytes, U+0800 and U+FFFF bound three, U+10000 and U+10FFFF
    // bound four, and U+D7FF and U+E000 sit next to U+D800..U+DFFF.
    const std::pair<std::string, CodePoints> Cases[] = {
        {"\xC2\x80", {0x80}},
        {"\xDF\xBF", {0x7FF}},
        {"\xE0\xA0\x80", {0x800}},
        {"\xED\x9F\xBF", {0xD7FF}},
        {"\xEE\x80\x80", {0xE000}},
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"\xF0\x90\x80\x80", {0x10000}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        // Non-ASCII before, inside and after an 8-byte ASCII run.
        {"\xC3\xA9"
         "abcdefghij\xE2\x82\xAC"
         "k",
         {0xE9, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0x20AC, 'k'}},
        {"abc\xF0\x9F\x98\x80"
         "defgh",
         {'a', 'b', 'c', 0x1F600, 'd', 'e', 'f', 'g', 'h'}},
    };
    CodePoints Cp;
    for (const auto& [Raw, Expected] : Cases) {
        // Cp is reused across cases, so Decode must replace its content rather than append to it.
        ASSERT_TRUE(Enc->Decode(reinterpret_cast<const uint8_t*>(Raw.data()), Raw.size(), Cp)) << QXTest::HexDump(Raw);
        EXPECT_EQ(Cp, Expected) << QXTest::HexDump(Raw);
        // The UTF-8 value built from the code points, and that value encoded again, must both
        // equal the input, so valid UTF-8 passes through unchanged.
        const std::string Value = TQXEncoding::CodePointsToUtf8(Cp.data(), Cp.size());
        EXPECT_EQ(Value, Raw);
        EXPECT_EQ(Encode(*Enc, Value), Raw);
    }
}

TEST(EncodingUtf8, RejectsEveryInvalidSequence) {
    auto Enc = TQXEncoding::ForCodePage(65001);
    const std::pair<const char*, std::string> Cases[] = {
        {"lone continuation", "\x80"},
        {"overlong 2-byte", "\xC0\x80"},
        {"overlong 2-byte C1", "\xC1\xBF"},
        {"overlong 3-byte", "\xE0\x9F\xBF"},
        {"overlong 4-byte", "\xF0\x8F\xBF\xBF"},
        {"surrogate D800", "\xED\xA0\x80"},
        {"surrogate DFFF", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead F5", "\xF5\x80\x80\x80"},
        {"byte FF", "\xFF"},
        {"truncated 2-byte", "\xC3"},
        {"truncated 3-byte", "\xE2\x82"},
        {"truncated 4-byte", "\xF0\x9F\x98"},
        {"bad second byte", "\xC3\x41"},
        {"bad third byte", "\xE2\x82\x41"},
        {"bad fourth byte", "\xF0\x9F\x98\xC0"},
        {"after an ASCII run", "abcdefgh\xC0\x80"},
        {"inside an 8-byte window", "abc\xFF"
                                    "defghijk"},
        {"truncated at the very end", "abcdefghijklmnop\xE2\x82"},
    };
    // Cp starts non-empty and is shared by all cases. Each failed Decode must leave it empty, so
    // no earlier content can pass for a result.
    CodePoints Cp = {1, 2, 3};
    for (const auto& [Name, Raw] : Cases) {
        const Bytes Exact(Raw.begin(), Raw.end()); // no terminator behind it: overreads show
        // Each sequence must fail as a whole, unlike the double-byte pages below, which put U+FFFD
        // for a bad sequence and report success.
        EXPECT_FALSE(Enc->Decode(Exact.data(), Exact.size(), Cp)) << Name;
        EXPECT_TRUE(Cp.empty()) << Name;
    }
}

TEST(EncodingUtf8, DecodeReplacesContentAndKeepsCapacity) {
    auto Enc = TQXEncoding::ForCodePage(65001);
    CodePoints Cp;
    const std::string Long(200, 'x');
    ASSERT_TRUE(Enc->Decode(reinterpret_cast<const uint8_t*>(Long.data()), Long.size(), Cp));
    EXPECT_EQ(Cp.size(), 200u);
    // After 200 code points the capacity is at least 200. Decoding two must leave it unchanged, so
    // the vector is refilled in place and is neither shrunk nor replaced.
    const size_t Capacity = Cp.capacity();
    const std::string Short = "ab";
    ASSERT_TRUE(Enc->Decode(reinterpret_cast<const uint8_t*>(Short.data()), Short.size(), Cp));
    EXPECT_EQ(Cp, (CodePoints{'a', 'b'}));
    EXPECT_EQ(Cp.capacity(), Capacity);
    // A null pointer with size 0 is a valid empty input: the call succeeds and clears the previous
    // content.
    ASSERT_TRUE(Enc->Decode(nullptr, 0, Cp));
    EXPECT_TRUE(Cp.empty());
}

TEST(EncodingUtf8, EncodeWritesValidUtf8ForALoneSurrogate) {
    auto Enc = TQXEncoding::ForCodePage(65001);
    // The input holds U+D800 in generalised UTF-8 (ED A0 80). The UTF-8 page writes U+FFFD (EF BF
    // BD) for it, while the UTF-16 pages below keep lone surrogates.
    EXPECT_EQ(Encode(*Enc, "a\xED\xA0\x80"
                           "b"),
              "a\xEF\xBF\xBD"
              "b");
}

// ---------------------------------------------------------------------------------------------
// UTF-16

std::string Units16(const std::vector<uint16_t>& Units, bool BigEndian) {
    std::string Out;
    for (uint16_t U : Units) {
        // Splits each unit into its high and low byte and orders them by BigEndian: 0xD83D becomes
        // D8 3D for 1201 and 3D D8 for 1200.
        const char Hi = char(U >> 8), Lo = char(U & 0xFF);
        Out += BigEndian ? Hi : Lo;
        Out += BigEndian ? Lo : Hi;
    }
    return Out;
}

TEST(EncodingUtf16, PairsCombineAndLoneSurrogatesSurviveTheRoundTrip) {
    // A, e-acute, a pair, a lone trail, a lone lead before B, a reversed pair (two lone halves).
    const std::vector<uint16_t> Units = {0x0041, 0x00E9, 0xD83D, 0xDE00, 0xDC00,
                                         0xD800, 0x0042, 0xDE00, 0xD83D};
    // Nine units give eight code points. Only D83D DE00 combine, into (0x3D << 10) + 0x200 +
    // 0x10000 = 0x1F600. DC00, D800 and the reversed DE00 D83D each stay a single value.
    const CodePoints Expected = {0x41, 0xE9, 0x1F600, 0xDC00, 0xD800, 0x42, 0xDE00, 0xD83D};
    for (uint32_t CodePage : {1200u, 1201u}) {
        SCOPED_TRACE(CodePage);
        auto Enc = TQXEncoding::ForCodePage(CodePage);
        EXPECT_EQ(Enc->MinCharSize(), 2);
        EXPECT_EQ(Enc->MaxCharSize(), 4);
        const std::string Raw = Units16(Units, CodePage == 1201);
        CodePoints Cp;
        ASSERT_TRUE(Enc->Decode(reinterpret_cast<const uint8_t*>(Raw.data()), Raw.size(), Cp));
        EXPECT_EQ(Cp, Expected);
        const std::string Value = TQXEncoding::CodePointsToUtf8(Cp.data(), Cp.size());
        EXPECT_NE(Value.find("\xED\xB0\x80"), std::string::npos) << "lone U+DC00 as 3 bytes";
        // Utf16Length counts the pair as two units and each lone half as one, giving back all
        // nine. Encoding the value must then restore the original bytes, lone halves included.
        EXPECT_EQ(TQXEncoding::Utf16Length(Value), Units.size());
        EXPECT_EQ(QXTest::HexDump(Encode(*Enc, Value)), QXTest::HexDump(Raw));
    }
}

TEST(EncodingUtf16, OddByteCountFails) {
    for (uint32_t CodePage : {1200u, 1201u}) {
        auto Enc = TQXEncoding::ForCodePage(CodePage);
        const Bytes Raw = {0x41, 0x00, 0x42};
        // Cp starts non-empty. Both odd sizes must fail and leave it empty, while the first two
        // bytes alone decode to one unit: U+0041 on 1200 and U+4100 on 1201, of which only the
        // count is checked.
        CodePoints Cp = {7};
        EXPECT_FALSE(Enc->Decode(Raw.data(), 1, Cp)) << CodePage;
        EXPECT_FALSE(Enc->Decode(Raw.data(), 3, Cp)) << CodePage;
        EXPECT_TRUE(Cp.empty());
        EXPECT_TRUE(Enc->Decode(Raw.data(), 2, Cp)) << CodePage;
        EXPECT_EQ(Cp.size(), 1u);
    }
}

TEST(EncodingUtf16, LengthCountsUnitsOnUtf8) {
    const std::pair<std::string, size_t> Cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},                 // e-acute
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2}, // two CJK ideographs
        {"\xF0\x9F\x98\x80", 2},         // U+1F600 needs a pair
        {"a\xF0\x9F\x98\x80"
         "b",
         4},
        {"\xED\xA0\x80", 1}, // lone surrogate in generalised UTF-8
    };
    auto Utf16 = TQXEncoding::ForCodePage(1200);
    // Utf16Length must predict the encoded size at two bytes per unit. For example, "a", U+1F600
    // and "b" give 1 + 2 + 1 = 4 units and 8 bytes.
    for (const auto& [Text, Units] : Cases) {
        EXPECT_EQ(TQXEncoding::Utf16Length(Text), Units) << QXTest::HexDump(Text);
        EXPECT_EQ(Encode(*Utf16, Text).size(), 2 * Units) << QXTest::HexDump(Text);
    }
}

// ---------------------------------------------------------------------------------------------
// Code pages with tables

TEST(EncodingCodePage, KnownCharactersBothWays) {
    struct Case {
        uint32_t CodePage;
        std::string Raw;
        std::string Text;
    };
    const Case Cases[] = {
        // The euro sign, an undefined byte kept as its C1 control, Y-diaeresis, e-acute.
        {1252, "\x80\x81\x9F\xE9", "\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xA9"},
        // "Privet" in Cyrillic.
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {866, "\x8F\xE0\xA8\xA2\xA5\xE2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {20866, "\xF0\xD2\xC9\xD7\xC5\xD4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        // OEM control bytes stay ASCII; 0x82 is e-acute.
        {437, "\x1A\x1C\x7F\x82", "\x1A\x1C\x7F\xC3\xA9"},
        // Greek 0xD2 is unassigned: it keeps U+00D2 so that it survives packing.
        {1253, "\xC1\xD2", "\xCE\x91\xC3\x92"},
        // Turkish OEM 0xD5 is unassigned and U+00D5 belongs to 0xE5: a private-use code point instead.
        {857, "\xD5\xE5", "\xEF\x9F\x95\xC3\x95"},
        // Shift-JIS: "Nihongo", half-width katakana A, full-width "tesuto".
        {932, "\x93\xFA\x96\x7B\x8C\xEA\xB1\x83\x65\x83\x58\x83\x67",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\xB1\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
        // GB18030 four-byte form of U+1F600.
        {54936, "A\x94\x39\xFC\x36", "A\xF0\x9F\x98\x80"},
    };
    // Both directions must hold for each case: decoding gives the UTF-8 text, and encoding that
    // text gives back the exact bytes.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.CodePage);
        auto Enc = TQXEncoding::ForCodePage(C.CodePage);
        EXPECT_EQ(QXTest::HexDump(DecodeToUtf8(*Enc, C.Raw)), QXTest::HexDump(C.Text));
        EXPECT_EQ(QXTest::HexDump(Encode(*Enc, C.Text)), QXTest::HexDump(C.Raw));
    }
}

TEST(EncodingCodePage, UnmappableCharactersBecomeQuestionMarks) {
    const std::string Zhe = "\xD0\x96";       // Cyrillic capital Zhe
    const std::string KoKai = "\xE0\xB8\x81"; // Thai letter ko kai
    // A character the page cannot write becomes one "?" byte, whatever its UTF-8 length. The
    // two-byte Zhe and the three-byte ko kai each become a single 0x3F, on the double-byte page
    // 932 as well.
    EXPECT_EQ(Encode(*TQXEncoding::ForCodePage(1252), "a" + Zhe + "b"), "a?b");
    EXPECT_EQ(Encode(*TQXEncoding::ForCodePage(20127), "a" + Zhe), "a?");
    EXPECT_EQ(Encode(*TQXEncoding::ForCodePage(932), "a" + KoKai + "b"), "a?b");
}

TEST(EncodingCodePage, MultiByteDecodingIsLenient) {
    // A lone Shift-JIS lead byte at the end, and an invalid GB18030 four-byte sequence.
    const std::pair<uint32_t, std::string> Cases[] = {
        {932, "a\x82"},
        {54936, "a\x81\x30\xFF\x30"},
    };
    for (const auto& [CodePage, Raw] : Cases) {
        CodePoints Cp;
        ASSERT_TRUE(TQXEncoding::ForCodePage(CodePage)->Decode(reinterpret_cast<const uint8_t*>(Raw.data()),
                                                               Raw.size(), Cp))
            << CodePage;
        // ASSERT_GE guards the indexing below. Only the first two code points are fixed; the test
        // says nothing about what follows the replacement.
        ASSERT_GE(Cp.size(), 2u) << CodePage;
        EXPECT_EQ(Cp[0], uint32_t('a'));
        EXPECT_EQ(Cp[1], 0xFFFDu) << CodePage;
    }
}

TEST(EncodingCodePage, PairsSplitAcrossConverterChunksCombine) {
    // One ASCII byte first puts every pair at an odd UTF-16 offset, so some pair straddles a chunk.
    auto Enc = TQXEncoding::ForCodePage(54936);
    std::string Raw = "A";
    // Raw holds 1 + 4 * 1000 = 4001 bytes, and each four-byte group is U+1F600, so 1001 code
    // points are expected. A pair split at a chunk edge and left as two lone halves would change
    // the count or a value.
    for (int I = 0; I < 1000; ++I)
        Raw += "\x94\x39\xFC\x36";
    CodePoints Cp;
    ASSERT_TRUE(Enc->Decode(reinterpret_cast<const uint8_t*>(Raw.data()), Raw.size(), Cp));
    ASSERT_EQ(Cp.size(), 1001u);
    EXPECT_EQ(Cp[0], uint32_t('A'));
    // ASSERT stops at the first wrong index, so a broken chunk edge gives one message naming its
    // position.
    for (size_t I = 1; I < Cp.size(); ++I)
        ASSERT_EQ(Cp[I], 0x1F600u) << "at " << I;
}

TEST(EncodingCodePage, ConvertersAreSafeToShareBetweenThreads) {
    auto Enc = TQXEncoding::ForCodePage(932);
    const std::string Raw = "\x93\xFA\x96\x7B\x8C\xEA\xB1\x83\x65\x83\x58\x83\x67";
    const CodePoints Expected = {0x65E5, 0x672C, 0x8A9E, 0xFF71, 0x30C6, 0x30B9, 0x30C8};
    // Each thread has its own counter, indexed by the captured T, so no two threads write the same
    // element. The counts are read only after every thread has been joined.
    std::vector<int> Wrong(4, 0);
    std::vector<std::thread> Threads;
    for (size_t T = 0; T < Wrong.size(); ++T)
        Threads.emplace_back([&, T] {
            CodePoints Cp;
            for (int I = 0; I < 300; ++I) {
                std::string Out;
                // Encoding U+65E5 must give 93 FA, the first two bytes of Raw, so each iteration
                // checks both directions on the shared converter.
                Enc->Encode("\xE6\x97\xA5", Out);
                if (!Enc->Decode(reinterpret_cast<const uint8_t*>(Raw.data()), Raw.size(), Cp) ||
                    Cp != Expected || Out != "\x93\xFA")
                    ++Wrong[T];
            }
        });
    for (auto& T : Threads)
        T.join();
    for (int W : Wrong)
        EXPECT_EQ(W, 0);
}

} // namespace
