#include "base/uAscii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, LowersOnlyTheCapitalsAToZ) {
    // The neighbours of A and Z, and UTF-8 bytes of capitals, stay as they are.
    EXPECT_EQ(AsciiLowerCase("@AZ[`az{ \xC3\x84\xD0\x96 CP1251"), "@az[`az{ \xC3\x84\xD0\x96 cp1251");
    EXPECT_EQ(AsciiLower(U'Q'), U'q');
    EXPECT_EQ(AsciiLower(U'\u00C4'), U'\u00C4');
    EXPECT_TRUE(AsciiEqualsIgnoreCase("Windows-1251", "wINDOWS-1251"));
    EXPECT_FALSE(AsciiEqualsIgnoreCase("\xC3\x84", "\xC3\xA4")); // no Unicode folding
    EXPECT_FALSE(AsciiEqualsIgnoreCase("abc", "ab"));
}

} // namespace
