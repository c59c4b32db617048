/*
 * Tests the escape-sequence converters StrToEscSeq and EscSeqToStr and the hex converters
 * BytesToHexStr and HexStrToBytes.
 */
#include <gtest/gtest.h>

#include "csv/uEscSeq.h"

// Every case is checked in both directions, so encoding and decoding must be exact inverses.
TEST(EscSeq, EncodeAndDecode) {
    struct Case { std::string Text, Encoded; };
    const Case Cases[] = {
        {"", ""},
        {"a\n", "a\n"},                  // the last character stays raw
        {"\na", "\\na"},
        {"\\nx", "\\\\nx"},              // a backslash before an escape letter is doubled
        {"\\q", "\\q"},                  // before an ordinary character it stays a pair
        {"a\tb\rc\\\\d", "a\\tb\\rc\\\\\\d"}, // the second backslash precedes an ordinary d
        {"\xC3\xA9\\\xC3\xA9", "\xC3\xA9\\\xC3\xA9"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(StrToEscSeq(C.Text), C.Encoded) << C.Text;
        EXPECT_EQ(EscSeqToStr(C.Encoded), C.Text) << C.Encoded;
    }
}

// Malformed escapes stay literal. A surrogate or a value above U+10FFFF throws out_of_range.
TEST(EscSeq, DecodeHexEscapes) {
    struct Case { std::string Encoded, Text; };
    const Case Cases[] = {
        {"\\x41", "A"},
        {"\\u00e9", "\xC3\xA9"},
        {"\\U0001F600", "\xF0\x9F\x98\x80"},
        {"\\xZZ", "\\xZZ"},
        {"x\\u12", "x\\u12"},
        {"\\q", "\\q"},
        {"end\\", "end\\"},
    };
    for (const Case& C : Cases) EXPECT_EQ(EscSeqToStr(C.Encoded), C.Text) << C.Encoded;
    for (const char* Bad : {"\\uD800", "\\U00110000", "\\UFFFFFFFF"}) EXPECT_THROW(EscSeqToStr(Bad), std::out_of_range) << Bad;
}

// The prefix must match exactly, and an odd final digit is dropped. Non-hex digits read as zero,
// so "ZZ" becomes 0x00.
TEST(EscSeq, HexStrings) {
    using TBytes = std::vector<uint8_t>;
    EXPECT_EQ(BytesToHexStr(TBytes{0x01, 0xAB}, "0x"), "0x01AB");
    EXPECT_EQ(BytesToHexStr(TBytes{}, "0x"), "");
    EXPECT_EQ(HexStrToBytes("0x1", "0x"), TBytes{});
    EXPECT_EQ(HexStrToBytes("0x01AB", "0x"), (TBytes{0x01, 0xAB}));
    EXPECT_EQ(HexStrToBytes("0x01A", "0x"), TBytes{0x01});
    EXPECT_EQ(HexStrToBytes("0X01", "0x"), TBytes{});
    EXPECT_EQ(HexStrToBytes("0xZZ01", "0x"), (TBytes{0x00, 0x01}));
    EXPECT_EQ(HexStrToBytes("ab", ""), TBytes{0xAB});
}
