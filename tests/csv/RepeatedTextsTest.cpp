// The import's table of repeated texts finds a text only when it is equal, also among texts that
// share their size and both ends.
#include <gtest/gtest.h>

#include <string>

#include "csv/uRepeatedTexts.h"

TEST(RepeatedTexts, FindsOnlyEqualTexts) {
    const std::string Kept[] = {"m_Script", "level coins through the gate", "a", "0123456789abcdefXY0123456789abcdef"};
    TQXRepeatedTexts Table;
    for (const std::string& Text : Kept) Table.Remember(Text);
    for (const std::string& Text : Kept) {
        const std::string Again = Text; // equal bytes elsewhere
        EXPECT_EQ(Table.Find(Again).data(), Text.data()) << Text;
    }
    // Same size, same first and last eight bytes: the same slot, another text.
    EXPECT_TRUE(Table.Find("0123456789abcdefZW0123456789abcdef").empty());
    EXPECT_TRUE(Table.Find("m_Scripts").empty());
    EXPECT_TRUE(Table.Find("").empty());
}
