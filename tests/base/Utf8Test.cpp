/*
 * These tests run the UTF-8 decoders over one table of byte strings. Each row gives what the
 * strict reader, the reader that accepts surrogates, and the unchecked reader return. The expected
 * output of the replacing reader is derived from the surrogate column. ReadAll drives one decoder
 * to the end of a string, stepping one byte past each failure, so each failing byte shows up as
 * one Bad entry. A second test encodes boundary code points with Utf8Append and reads them back.
 */
#include "base/uUtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bad is the value every checked decoder returns for a byte it cannot start a code point with.
constexpr uint32_t Bad = kUtf8Invalid;

// The code points (or Bad) each entry point reads from a byte string, in order.
template <class TNext> std::vector<uint32_t> ReadAll(const std::string& Text, TNext Next) {
    std::vector<uint32_t> Out;
    auto P = reinterpret_cast<const uint8_t*>(Text.data());
    const auto End = P + Text.size();
    while (P < End) {
        const uint8_t* Before = P;
        const uint32_t Cp = Next(P, End);
        Out.push_back(Cp);
        // A decoder that did not advance must have failed. This is why "overlong three" gives
        // three Bad entries: each of its bytes is tried in turn and fails alone.
        if (P == Before) {
            if (Cp != Bad) ADD_FAILURE() << "no progress without failing";
            ++P; // a failure leaves P: step over the byte as the callers do
        }
    }
    return Out;
}

struct TUtf8Case {
    const char* Name;
    std::string Bytes;
    // Strict, Surrogates and Unchecked are the expected outputs of Utf8Next, Utf8Next with
    // WithSurrogates, and Utf8NextUnchecked, in that order.
    std::vector<uint32_t> Strict, Surrogates, Unchecked;
};

// One table, every entry point: where the strictness differs, the columns say how.
const TUtf8Case Cases[] = {
    {"ascii", "Az\x7F", {'A', 'z', 0x7F}, {'A', 'z', 0x7F}, {'A', 'z', 0x7F}},
    {"two bytes", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}, {0x80, 0x7FF}, {0x80, 0x7FF}},
    {"three bytes", "\xE0\xA0\x80\xEF\xBF\xBD", {0x800, 0xFFFD}, {0x800, 0xFFFD}, {0x800, 0xFFFD}},
    {"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}, {0x10000, 0x10FFFF}, {0x10000, 0x10FFFF}},
    {"overlong two", "\xC0\xAF", {Bad, Bad}, {Bad, Bad}, {0x2F}},
    {"overlong three", "\xE0\x80\xAF", {Bad, Bad, Bad}, {Bad, Bad, Bad}, {0x2F}},
    {"overlong four", "\xF0\x80\x80\xAF", {Bad, Bad, Bad, Bad}, {Bad, Bad, Bad, Bad}, {0x2F}},
    {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {Bad, Bad, Bad, Bad, Bad, Bad}, {0xD800, 0xDFFF}, {0xD800, 0xDFFF}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {Bad, Bad, Bad, Bad}, {Bad, Bad, Bad, Bad}, {0x110000}},
    {"lead F5", "\xF5\x80\x80\x80", {Bad, Bad, Bad, Bad}, {Bad, Bad, Bad, Bad}, {0x140000}},
    {"truncated three", "\xE2\x82", {Bad, Bad}, {Bad, Bad}, {0xE2, 0x82}},
    {"truncated four then ascii", "\xF0\x9F\x98" "A", {Bad, Bad, Bad, 'A'}, {Bad, Bad, Bad, 'A'}, {0x1F601} /* 'A' taken as the last byte */},
    {"stray continuation", "\x80" "a\xBF", {Bad, 'a', Bad}, {Bad, 'a', Bad}, {0x80, 'a', 0xBF}},
    {"lead without continuation", "\xC3(", {Bad, '('}, {Bad, '('}, {0xE8}},
};

TEST(Utf8, EveryEntryPointReadsTheTableAsItsStrictnessSays) {
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ReadAll(C.Bytes, [](auto& P, auto End) { return Utf8Next(P, End); }), C.Strict);
        EXPECT_EQ(ReadAll(C.Bytes, [](auto& P, auto End) { return Utf8Next<TUtf8Check::WithSurrogates>(P, End); }),
                  C.Surrogates);
        // The unchecked reader takes as many bytes as the lead byte announces and joins their
        // payload bits without validating them. For example, "\xC3(" gives (0x03 << 6) | (0x28 &
        // 0x3F) = 0xE8, and "\xC0\xAF" gives 0x2F.
        EXPECT_EQ(ReadAll(C.Bytes, [](auto& P, auto End) { return Utf8NextUnchecked(P, End); }), C.Unchecked);
        // The replacing entry point is the strict one with U+FFFD for each failing byte.
        std::vector<uint32_t> Replaced = C.Surrogates;
        // The replacing reader is built on WithSurrogates, so it starts from that column. For
        // example, "lead without continuation" turns {Bad, '('} into {0xFFFD, '('}.
        for (uint32_t& Cp : Replaced)
            if (Cp == Bad) Cp = 0xFFFD;
        EXPECT_EQ(ReadAll(C.Bytes,
                          [](auto& P, auto End) { return Utf8NextOrReplacement<TUtf8Check::WithSurrogates>(P, End); }),
                  Replaced);
    }
}

TEST(Utf8, EncodeWritesWhatTheDecoderReadsBack) {
    // The values are the first and last code points of each encoded length, plus both surrogate
    // ends, which only the WithSurrogates reader accepts back.
    for (uint32_t Cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD800u, 0xDFFFu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string Out;
        Utf8Append(Out, Cp);
        auto P = reinterpret_cast<const uint8_t*>(Out.data());
        EXPECT_EQ(Utf8Next<TUtf8Check::WithSurrogates>(P, P + Out.size()), Cp) << std::hex << Cp;
        // The decoder must consume exactly the bytes the encoder wrote, no more and no fewer.
        EXPECT_EQ(reinterpret_cast<const char*>(P), Out.data() + Out.size());
    }
    std::string Out;
    // A value above U+10FFFF is written as the three bytes of U+FFFD instead of a four-byte form.
    Utf8Append(Out, 0x110000);
    EXPECT_EQ(Out, "\xEF\xBF\xBD");
}

} // namespace
