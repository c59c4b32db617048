// File masks of the folder scan and of the filters: one matcher, characters not bytes.
#include <gtest/gtest.h>

#include "base/uFileMask.h"
#include "filters/uFilters.h"

namespace {

struct TMaskCase {
    const char* Name;
    const char* Mask;
    bool Expected;
};

// Cases that hold for the folder scan's masks and for the filters' masks alike.
const TMaskCase CommonCases[] = {
    {"é.dat", "?.dat", true},          // one non-ASCII character is one "?"
    {"日本.dat", "??.dat", true},
    {"日本.dat", "???.dat", false},
    {"日本.dat", "?.dat", false},
    {"ÉTÉ.TXT", "été.txt", true},      // case folding beyond ASCII
    {"straße.bin", "STRASSE.bin", false},
    {"ΣΟΦΊΑ.dat", "σοφία.*", true},
    {"Файл.bin", "ф*л.BIN", true},
    {"fichier.dat", "fichiér.dat", false},
    {"a\xFF" "b", "a?b", true},        // a byte that is not UTF-8 is one character
    {"a\xFF" "b", "a\xFF" "b", true},
    {"a\xFE" "b", "a\xFF" "b", false},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    {"data.bin", "d*a.b*", true},
    {"README", "*.*", true},
};

TEST(FileMask, ScanAndFilterMasksMatchCharacters) {
    for (const auto& C : CommonCases) {
        EXPECT_EQ(MatchesFileMask(C.Name, C.Mask), C.Expected) << "scan: " << C.Name << " vs " << C.Mask;
        EXPECT_EQ(MatchesFilterMask(C.Name, C.Mask), C.Expected) << "filter: " << C.Name << " vs " << C.Mask;
    }
}

TEST(FileMask, FilterSetsTakeOneCharacter) {
    const TMaskCase Cases[] = {
        {"é.dat", "[é].dat", true},
        {"è.dat", "[é].dat", false}, // the bytes of "è" share a lead byte with "é"
        {"É.dat", "[é].dat", true},
        {"è.dat", "[!é].dat", true},
        {"é.dat", "[!é].dat", false},
        {"ж.dat", "[а-я].dat", true},
        {"Ж.dat", "[а-я].dat", true},
        {"z.dat", "[а-я].dat", false},
        {"日.dat", "[a-z].dat", false},
    };
    for (const auto& C : Cases) EXPECT_EQ(MatchesFilterMask(C.Name, C.Mask), C.Expected) << C.Name << " vs " << C.Mask;
}

TEST(FileMask, ScanMasksTakeBracketsLiterally) {
    EXPECT_TRUE(MatchesFileMask("[1].dat", "[1].dat"));
    EXPECT_FALSE(MatchesFileMask("1.dat", "[1].dat"));
    EXPECT_TRUE(MatchesFileMask("[É].dat", "[é]*"));
}

} // namespace
