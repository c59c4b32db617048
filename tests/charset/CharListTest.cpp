/*
 * These tests cover the character-set types: ordered char ranges with their XML form, named
 * blocks, the category list with its letter and non-printable bit sets, the packed per-character
 * entry, and TQXCharList. TQXCharList combines these into one table of entries. Each entry holds a
 * checked bit and a category index. The category index resolves, through the category list, to a
 * name, a colour and the letter and printable answers. The blocks decide how large the table grows
 * in FitToBlocks. Range lists move checked bits in and out of the table.
 */
#include "charset/uCharList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A table of Count entries whose categories are: 1 "Lu" letter, 2 "Cc" non-printable, 3 "Nd".
TQXCharList MakeTable(UCS4Char Count) {
    // Every category list starts with a placeholder at index 0, so the three pushed categories
    // land at indices 1, 2 and 3. The Letters and NonPrintable bits are indexed by category, not
    // by character.
    TQXCharList List;
    List.SetCount(Count);
    TQXCategoryList& Cats = List.Categories();
    Cats.push_back(TQXCategory::Create("Lu", "Uppercase_Letter", -1, 0));
    Cats.push_back(TQXCategory::Create("Cc", "Control", -1, 0));
    Cats.push_back(TQXCategory::Create("Nd", "Decimal_Number", -1, 0));
    Cats.Letters().set(1);
    // The placeholder is marked non-printable too, so entries left at category 0 read as
    // non-printable.
    Cats.NonPrintable().set(0);
    Cats.NonPrintable().set(2);
    return List;
}

// This collects the checked bit of each entry below GetCount, so a whole table can be compared in
// one assertion.
std::vector<bool> CheckedBits(const TQXCharList& List) {
    std::vector<bool> Result;
    for (UCS4Char Cp = 0; Cp < List.GetCount(); ++Cp) Result.push_back(List.GetChecked(Cp));
    return Result;
}

std::vector<uint8_t> Categories(const TQXCharList& List) {
    std::vector<uint8_t> Result;
    for (UCS4Char Cp = 0; Cp < List.GetCount(); ++Cp) Result.push_back(List.GetCategory(Cp));
    return Result;
}

} // namespace

// ---- ranges ----

TEST(CharRangeTest, CreateOrdersAndCompareIsUnsigned) {
    // Create puts the smaller bound first, whatever order the arguments come in.
    EXPECT_EQ(TQXCharRange::Create(9, 5), (TQXCharRange{5, 9}));
    EXPECT_EQ(TQXCharRange::Create(5, 9), (TQXCharRange{5, 9}));

    struct Case {
        TQXCharRange L, R;
        int Expected;
    };
    // Compare orders by FirstChar first and by LastChar only on a tie, returning -1, 0 or 1. So
    // {1,5} sorts before {2,3} although it is the longer range.
    const Case Cases[] = {
        {{1, 5}, {1, 5}, 0},
        {{1, 5}, {2, 3}, -1},
        {{2, 3}, {1, 5}, 1},
        {{1, 5}, {1, 6}, -1},
        {{1, 6}, {1, 5}, 1},
        {{0x80000000u, 0x80000000u}, {1, 1}, 1}, // unsigned, not signed
        {{1, 0xFFFFFFFFu}, {1, 2}, 1},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TQXCharRange::Compare(C.L, C.R), C.Expected) << C.L.FirstChar << ".." << C.L.LastChar;
}

TEST(CharRangeTest, HelpersBuildOrderedRangesAndContainHandlesReversed) {
    TQXCharRangeList List{{1, 2}, {3, 4}};
    // SetSingleCharRange replaces the whole list with one ordered range, dropping the two earlier
    // entries.
    SetSingleCharRange(List, 0x20, 0x10);
    EXPECT_EQ(List, (TQXCharRangeList{{0x10, 0x20}}));
    // AddCharRange appends an ordered range and returns its index: 1 after the single range, then
    // 2.
    EXPECT_EQ(AddCharRange(List, 50, 40), 1u);
    EXPECT_EQ(AddCharRange(List, 60, 60), 2u);
    EXPECT_EQ(List, (TQXCharRangeList{{0x10, 0x20}, {40, 50}, {60, 60}}));

    const TQXCharRangeList Reversed{{9, 5}}; // as a drag selection leaves it
    // CharRangesContain tests both bounds whatever their order, so {9,5} holds 5 through 9.
    for (UCS4Char C : {5u, 7u, 9u}) EXPECT_TRUE(CharRangesContain(Reversed, C)) << C;
    for (UCS4Char C : {4u, 10u}) EXPECT_FALSE(CharRangesContain(Reversed, C)) << C;
    EXPECT_TRUE(CharRangesContain(List, 45));
    EXPECT_TRUE(CharRangesContain(List, 60));
    EXPECT_FALSE(CharRangesContain(List, 55));
    // An empty list contains no character, not even 0.
    EXPECT_FALSE(CharRangesContain({}, 0));
}

TEST(CharRangeXmlTest, SaveAndLoadRoundTripKeepingOtherChildren) {
    pugi::xml_document Doc;
    pugi::xml_node Owner = Doc.append_child("Preset");
    Owner.append_child("Option").append_attribute("Name").set_value("X");
    const TQXCharRangeList Saved{TQXCharRange::Create(0x41, 0x5A), TQXCharRange::Create(0x10FFFF, 0x10000),
                                 TQXCharRange::Create(0, 0)};
    // Saving appends one "Chars" child per range after the children already there. Each bound is
    // written as upper-case hex padded to four digits, with more digits when needed, as "10000"
    // shows. The range created as (0x10FFFF, 0x10000) is stored in order.
    SaveCharRangesToXml(Saved, Owner);

    std::vector<std::string> Names, Starts, Stops;
    for (pugi::xml_node Child : Owner.children()) {
        Names.push_back(Child.name());
        Starts.push_back(Child.attribute("Start").value());
        Stops.push_back(Child.attribute("Stop").value());
    }
    EXPECT_EQ(Names, (std::vector<std::string>{"Option", "Chars", "Chars", "Chars"}));
    EXPECT_EQ(Starts, (std::vector<std::string>{"", "0041", "10000", "0000"}));
    EXPECT_EQ(Stops, (std::vector<std::string>{"", "005A", "10FFFF", "0000"}));
    // The child that was there before saving keeps its place and its attribute.
    EXPECT_STREQ(Owner.first_child().attribute("Name").value(), "X");

    // Loading replaces the list instead of appending, so the preset {7,7} must be gone. The
    // "Option" child is skipped.
    TQXCharRangeList Loaded{{7, 7}};
    LoadCharRangesFromXml(Loaded, Owner);
    EXPECT_EQ(Loaded, Saved);
}

TEST(CharRangeXmlTest, LoadToleratesBadChildrenAndNullNode) {
    pugi::xml_document Doc;
    ASSERT_TRUE(Doc.load_string(R"(<Preset>
        <Chars Start="00ff" Stop="0100"/>
        <Chars Start="zz" Stop="0041"/>
        <Chars Start="0x41" Stop="12345678A"/>
        <Chars Start="0050"/>
        <Chars Stop="0050"/>
        <Other Start="0001" Stop="0002"/>
        <Group><Chars Start="0003" Stop="0004"/></Group>
        <Chars Start="0090" Stop="0080"/>
    </Preset>)"));
    // The preset {7,7} shows that loading starts from an empty list.
    TQXCharRangeList List{{7, 7}};
    LoadCharRangesFromXml(List, Doc.child("Preset"));
    // Lower case reads; non-hex, a prefix and overflow read as 0; a reversed pair is ordered;
    // only direct "Chars" children with both attributes count.
    EXPECT_EQ(List, (TQXCharRangeList{{0xFF, 0x100}, {0, 0x41}, {0, 0}, {0x80, 0x90}}));

    // A null node still empties the list.
    LoadCharRangesFromXml(List, pugi::xml_node());
    EXPECT_TRUE(List.empty());
    SaveCharRangesToXml({{1, 2}}, pugi::xml_node()); // no element: nothing to write, no crash
}

// ---- blocks ----

TEST(BlockTest, CreateFormsAndFirstLastSize) {
    // Create with two bounds orders them. Size counts inclusively: 0x7F - 0x20 + 1 = 0x60.
    const TQXBlock One = TQXBlock::Create("Latin", 0x7F, 0x20);
    EXPECT_EQ(One.FCharRange, (TQXCharRangeList{{0x20, 0x7F}}));
    EXPECT_EQ(One.First(), 0x20u);
    EXPECT_EQ(One.Last(), 0x7Fu);
    EXPECT_EQ(One.Size(), 0x60u);

    // Create with a count makes that many {0,0} ranges. Size still gives 1, not 3.
    const TQXBlock Zeroed = TQXBlock::Create("Z", 3u);
    EXPECT_EQ(Zeroed.FCharRange, (TQXCharRangeList(3, TQXCharRange{0, 0})));
    EXPECT_EQ(Zeroed.Size(), 1u);

    const TQXBlock Alphabet = TQXBlock::Create("de", TQXCharRangeList{{0x61, 0x7A}, {0xE4, 0xE4}});
    EXPECT_EQ(Alphabet.Name, "de");
    EXPECT_EQ(Alphabet.FCharRange.size(), 2u);
    // Size here gives 26, the letters a to z of the first range. The single character of the
    // second range is not added in.
    EXPECT_EQ(Alphabet.Size(), 26u);

    const TQXBlock Empty = TQXBlock::Create("E", TQXCharRangeList{});
    // A block without ranges reports 0 for First, Last and Size.
    EXPECT_EQ(Empty.First(), 0u);
    EXPECT_EQ(Empty.Last(), 0u);
    EXPECT_EQ(Empty.Size(), 0u);
}

TEST(BlockTest, CompareRangesThenNamesAndListSortsAndMax) {
    const TQXBlock Empty = TQXBlock::Create("b", TQXCharRangeList{});
    struct Case {
        TQXBlock L, R;
        int Expected;
    };
    // Ranges decide first: "z" at 1..5 sorts before "a" at 2..3. A block without ranges sorts
    // before any block with ranges. Two empty blocks compare by name. Names compare by byte, so
    // "B" (0x42) sorts before "a" (0x61).
    const Case Cases[] = {
        {TQXBlock::Create("z", 1, 5), TQXBlock::Create("a", 2, 3), -1},
        {TQXBlock::Create("a", 1, 6), TQXBlock::Create("z", 1, 5), 1},
        {Empty, TQXBlock::Create("a", 0, 0), -1},
        {TQXBlock::Create("a", 0, 0), Empty, 1},
        {Empty, TQXBlock::Create("a", TQXCharRangeList{}), 1}, // both empty: by name
        {TQXBlock::Create("B", 1, 1), TQXBlock::Create("a", 1, 1), -1}, // ordinal, case-sensitive
        {TQXBlock::Create("a", 1, 1), TQXBlock::Create("a", 1, 1), 0},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TQXBlock::Compare(C.L, C.R), C.Expected) << C.L.Name << " vs " << C.R.Name;

    TQXAlphabetList List;
    // An empty list has a Max of 0.
    EXPECT_EQ(List.Max(), 0u);
    List.push_back(TQXBlock::Create("High", 0x80000000u, 0x80000010u));
    List.push_back(TQXBlock::Create("Mid", 0x100, 0x17F));
    List.push_back(Empty);
    List.push_back(TQXBlock::Create("Low", 0, 0x7F));
    // Max is the largest last character of any block. The test uses a value above 0x7FFFFFFF that
    // only an unsigned comparison ranks highest.
    EXPECT_EQ(List.Max(), 0x80000010u);
    // Sort follows Compare, so the empty block "b" comes first and the rest go by their first
    // character.
    List.Sort();
    std::vector<std::string> Names;
    for (const TQXBlock& B : List) Names.push_back(B.Name);
    EXPECT_EQ(Names, (std::vector<std::string>{"b", "Low", "Mid", "High"}));
}

// ---- categories ----

TEST(CategoryTest, CreateAndPlaceholderAndClearKeepsSets) {
    // With an empty name, Create uses the gc string as the name. Parent and Color are kept as
    // given.
    EXPECT_EQ(TQXCategory::Create("Lu", "", 3, 5), (TQXCategory{"Lu", "Lu", 3, 5}));
    EXPECT_EQ(TQXCategory::Create("Lu", "Upper", -1, 0).Name, "Upper");

    TQXCategoryList List;
    // A new list already holds the placeholder: empty gc and name, parent -1, colour 0.
    ASSERT_EQ(List.size(), 1u);
    EXPECT_EQ(List[0], (TQXCategory{"", "", -1, 0}));
    EXPECT_TRUE(List.Letters().none());
    EXPECT_TRUE(List.NonPrintable().none());

    List.push_back(TQXCategory::Create("Lu", "", -1, 0));
    List.Letters().set(1);
    List.NonPrintable().set(255);
    // Clear leaves only a fresh placeholder, but the Letters and NonPrintable bits stay as they
    // were.
    List.Clear();
    ASSERT_EQ(List.size(), 1u);
    EXPECT_EQ(List[0], (TQXCategory{"", "", -1, 0}));
    EXPECT_TRUE(List.Letters().test(1));
    EXPECT_TRUE(List.NonPrintable().test(255));
}

TEST(CategoryTest, IndexOfGcIgnoresAsciiCaseAndAddsNew) {
    TQXCategoryList List;
    List.push_back(TQXCategory::Create("Lu", "Uppercase_Letter", -1, 0));
    List.push_back(TQXCategory::Create("\xC3\x84x", "", -1, 0)); // "Äx"
    struct Case {
        std::string Gc;
        int32_t Expected;
    };
    // Matching covers the whole string and folds only ASCII letters. So "\xC3\x84X" finds entry 2,
    // while the non-ASCII case change does not. An empty gc finds the placeholder at 0. A miss
    // returns -1 when adding is not asked for.
    const Case Cases[] = {{"Lu", 1}, {"LU", 1}, {"lu", 1}, {"", 0}, {"\xC3\x84X", 2},
                          {"\xC3\xA4x", -1}, // "äx": only ASCII letters fold
                          {"Lux", -1}, {"L", -1}};
    for (const Case& C : Cases) EXPECT_EQ(List.IndexOfGc(C.Gc, false), C.Expected) << C.Gc;
    // Misses without adding leave the list at three entries.
    EXPECT_EQ(List.size(), 3u);

    // A stale bit of an earlier load must not make the newcomer a letter or non-printable.
    List.Letters().set(3);
    List.NonPrintable().set(3);
    // Asking to add appends the unknown gc at the end, with its gc as its name and both of its
    // bits cleared.
    EXPECT_EQ(List.IndexOfGc("Zz", true), 3);
    ASSERT_EQ(List.size(), 4u);
    EXPECT_EQ(List[3], (TQXCategory{"Zz", "Zz", -1, 0}));
    EXPECT_FALSE(List.Letters().test(3));
    EXPECT_FALSE(List.NonPrintable().test(3));
    // A later lookup in another ASCII case finds the added entry and adds nothing.
    EXPECT_EQ(List.IndexOfGc("zZ", true), 3);
    EXPECT_EQ(List.size(), 4u);
}

TEST(CategoryTest, DefaultCategoryColorByExactGroupName) {
    struct Case {
        const char* Name;
        int32_t Color;
    };
    // Only the seven exact group names have a colour. Any other case, a trailing space, an empty
    // string or a gc gives 0.
    const Case Cases[] = {{"Other", 0x00F2F2F2},     {"Letter", 0x00DDF1EA}, {"Mark", 0x00F1D9C5},
                          {"Number", 0x00D9E9FD},    {"Punctuation", 0x00ECE0E5},
                          {"Symbol", 0x00F1E5DB},    {"Separator", 0x00DCDDF2},
                          {"letter", 0},             {"Letter ", 0}, {"", 0}, {"Lu", 0}};
    for (const Case& C : Cases) EXPECT_EQ(DefaultCategoryColor(C.Name), C.Color) << C.Name;
}

// ---- entries ----

TEST(CharListEntryTest, DataBitsKeepEachOther) {
    // The category sits above the checked bit: 5 << 1 | 1 = 11. Then category 3 gives 7,
    // unchecking gives 6, and category 127 while checked gives 255.
    TQXCharData D = TQXCharData::Create(5, true);
    EXPECT_EQ(D.Data, 11);
    D.SetCategory(3);
    EXPECT_EQ(D.Data, 7);
    D.SetChecked(false);
    EXPECT_EQ(D.Data, 6);
    EXPECT_EQ(D.Category(), 3);
    D.SetChecked(true);
    D.SetCategory(127);
    EXPECT_EQ(D.Data, 255);
    EXPECT_TRUE(D.Checked());
    EXPECT_EQ(TQXCharData::Create(0, false).Data, 0);

    // Categories above 127 do not fit the seven bits. They throw, and Data is left as it was.
    EXPECT_THROW(TQXCharData::Create(128, false), std::out_of_range);
    EXPECT_THROW(D.SetCategory(128), std::out_of_range);
    EXPECT_EQ(D.Data, 255);
}

// ---- the table ----

TEST(CharListTest, NewTableIsEmptyAndGrowsWithZeroEntries) {
    // A new table has no entries, no blocks, only the placeholder category and a default colour of
    // 0.
    TQXCharList List;
    EXPECT_EQ(List.GetCount(), 0u);
    EXPECT_TRUE(List.Blocks().empty());
    ASSERT_EQ(List.Categories().size(), 1u);
    EXPECT_EQ(List.DefaultColor(), 0);
    EXPECT_TRUE(List.GetCharRange().empty());

    List.SetCount(3);
    List.SetChecked(2, true);
    List.SetCategory(2, 9);
    // Growing keeps the existing entries and adds zeroed ones. Entry 2 reads 9 << 1 | 1 = 19.
    List.SetCount(5);
    EXPECT_EQ(List.Count(), 5u);
    EXPECT_EQ(List.GetItem(2).Data, 19);
    EXPECT_EQ(List.GetItem(3).Data, 0);
    EXPECT_EQ(List.GetItem(4).Data, 0);
}

TEST(CharListTest, RawAccessorsOutOfRangeThrowAndChangeNothing) {
    TQXCharList List = MakeTable(4);
    List.SetCategory(3, 1);
    List.SetChecked(3, true);
    const std::vector<uint8_t> CatsBefore = Categories(List);
    const std::vector<bool> CheckedBefore = CheckedBits(List);

    // Each raw accessor throws for any index at or above Count, up to the largest 32-bit value.
    for (UCS4Char Index : {4u, 0x110000u, 0xFFFFFFFFu}) {
        EXPECT_THROW(List.GetItem(Index), std::out_of_range) << Index;
        EXPECT_THROW(List.GetCategory(Index), std::out_of_range) << Index;
        EXPECT_THROW(List.SetCategory(Index, 1), std::out_of_range) << Index;
        EXPECT_THROW(List.SetChecked(Index, true), std::out_of_range) << Index;
    }
    // A category above 127 throws even at a valid index.
    EXPECT_THROW(List.SetCategory(3, 128), std::out_of_range);
    EXPECT_THROW(List.SetCategory(0, 255), std::out_of_range);
    EXPECT_EQ(List.GetCount(), 4u);
    // None of the throws changed a count, a category or a checked bit.
    EXPECT_EQ(Categories(List), CatsBefore);
    EXPECT_EQ(CheckedBits(List), CheckedBefore);
}

TEST(CharListTest, QueriesReadSetsAndAnswerSafelyBeyondCount) {
    TQXCharList List = MakeTable(4);
    List.SetCategory(1, 1);
    List.SetCategory(2, 2);
    List.SetCategory(3, 3);
    List.SetChecked(3, true);
    EXPECT_EQ((std::vector<bool>{List.IsLetter(0), List.IsLetter(1), List.IsLetter(2), List.IsLetter(3)}),
              (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ((std::vector<bool>{List.IsNonPrintable(0), List.IsNonPrintable(1), List.IsNonPrintable(2),
                                 List.IsNonPrintable(3)}),
              (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(List.GetChecked(3));

    // Beyond Count: unchecked, no letter, non-printable, whatever category 0 says.
    List.Categories().Letters().set(0);
    List.Categories().NonPrintable().reset(0);
    EXPECT_TRUE(List.IsLetter(0));
    EXPECT_FALSE(List.IsNonPrintable(0));
    // Beyond Count the answers stay fixed even though category 0 now says letter and printable.
    for (UCS4Char Cp : {4u, 0x10FFFFu, 0xFFFFFFFFu}) {
        EXPECT_FALSE(List.GetChecked(Cp)) << Cp;
        EXPECT_FALSE(List.IsLetter(Cp)) << Cp;
        EXPECT_TRUE(List.IsNonPrintable(Cp)) << Cp;
    }
}

// A category's own non-zero colour wins. Otherwise the parent's colour is used when the parent
// index lies in the list. Otherwise the table's default colour is used. A category index past the
// list gives an empty name and the default colour.
TEST(CharListTest, CategoryNameAndColorFallBack) {
    TQXCharList List = MakeTable(8);
    TQXCategoryList& Cats = List.Categories();
    List.SetDefaultColor(0x00FFFFFF);
    Cats[1].Color = 0x000000FF;                                               // own colour
    Cats[2].Parent = 1;                                                       // group's colour
    // The placeholder has colour 0, so this parent passes nothing on.
    Cats[3].Parent = 0;                                                       // neither: default
    Cats.push_back(TQXCategory::Create("Xx", "Broken", 99, 0));               // 4: parent outside list
    Cats.push_back(TQXCategory::Create("Yy", "", -1, 0));                     // 5: no parent
    Cats.push_back(TQXCategory::Create("Ww", "Own", 1, 0x0000FF00));          // 6: own beats group
    for (UCS4Char Cp = 1; Cp <= 6; ++Cp) List.SetCategory(Cp, uint8_t(Cp));
    // Category 100 fits the seven bits but lies past the seven categories in the list.
    List.SetCategory(7, 100);                                                 // outside the list

    struct Case {
        UCS4Char Cp;
        const char* Name;
        int32_t Color;
    };
    const Case Cases[] = {{0, "", 0x00FFFFFF},
                          {1, "Uppercase_Letter", 0x000000FF},
                          {2, "Control", 0x000000FF},
                          {3, "Decimal_Number", 0x00FFFFFF},
                          {4, "Broken", 0x00FFFFFF},
                          {5, "Yy", 0x00FFFFFF},
                          {6, "Own", 0x0000FF00},
                          {7, "", 0x00FFFFFF},
                          {8, "", 0x00FFFFFF}}; // beyond Count: as category 0
    for (const Case& C : Cases) {
        EXPECT_EQ(List.GetCategoryName(C.Cp), C.Name) << C.Cp;
        EXPECT_EQ(List.GetColor(C.Cp), C.Color) << C.Cp;
    }

    // A colour given to the placeholder also shows beyond Count.
    Cats[0].Color = 0x00123456;
    Cats[0].Name = "?";
    EXPECT_EQ(List.GetColor(1000), 0x00123456);
    EXPECT_EQ(List.GetCategoryName(1000), "?");
}

// GetCharRange joins consecutive checked entries into maximal inclusive runs, in ascending order.
TEST(CharListTest, GetCharRangeGivesMaximalRuns) {
    TQXCharList List = MakeTable(7);
    for (UCS4Char Cp : {0u, 1u, 2u, 4u, 6u}) List.SetChecked(Cp, true);
    EXPECT_EQ(List.GetCharRange(), (TQXCharRangeList{{0, 2}, {4, 4}, {6, 6}}));
    // Entry 5 bridges 4 and 6 into one run, and unchecking 0 shortens the first run to 1..2.
    List.SetChecked(5, true);
    List.SetChecked(0, false);
    EXPECT_EQ(List.GetCharRange(), (TQXCharRangeList{{1, 2}, {4, 6}}));
}

TEST(CharListTest, SetCharRangeChecksExactlyTheListAndKeepsCategories) {
    TQXCharList List = MakeTable(6);
    List.SetCategory(3, 2);
    List.SetChecked(0, true);
    List.SetChecked(5, true);

    // An empty list leaves the checked bits as they were: entries 0 and 5 stay checked.
    List.SetCharRange(TQXCharRangeList{});
    EXPECT_EQ(CheckedBits(List), (std::vector<bool>{true, false, false, false, false, true}));

    // A non-empty list unchecks every entry outside it, while categories stay as they were.
    List.SetCharRange(TQXCharRangeList{{2, 3}});
    EXPECT_EQ(CheckedBits(List), (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(List.GetCategory(3), 2);

    // The part of {5,9} past the table is dropped, and only entry 5 is checked.
    const TQXCharRangeList Several{{0, 0}, {2, 3}, {5, 9}}; // the last one passes the end
    List.SetCharRange(Several);
    EXPECT_EQ(CheckedBits(List), (std::vector<bool>{true, false, true, true, false, true}));
    const TQXCharRangeList Got = List.GetCharRange();
    // Setting the runs that GetCharRange returned restores the same checked entries.
    List.SetCharRange(TQXCharRangeList{{4, 4}});
    List.SetCharRange(Got);
    EXPECT_EQ(List.GetCharRange(), Got);
}

TEST(CharListTest, SetCharRangeNeverLeavesARangeEndingBelowTheCursor) {
    TQXCharList List = MakeTable(12);
    // The cursor reaches (6, 1) at entry 3: its end lies behind, so 8 and 9 are never reached.
    List.SetCharRange(TQXCharRangeList{{0, 2}, {6, 1}, {8, 9}});
    // Only the first range took effect; entries 8 and 9 stay unchecked.
    EXPECT_EQ(List.GetCharRange(), (TQXCharRangeList{{0, 2}}));

    // A reversed range whose end is still ahead is left at its end and checks nothing.
    List.SetCharRange(TQXCharRangeList{{5, 3}, {7, 8}});
    EXPECT_EQ(List.GetCharRange(), (TQXCharRangeList{{7, 8}}));
}

TEST(CharListTest, SetCharRangeWithTypeFiltersAndToggles) {
    // Entries 0-9: categories 1 (letter) at 1, 3, 5, 7; 2 (non-printable) at 0 and 9; 3 elsewhere.
    TQXCharList List = MakeTable(12);
    // Through MakeTable, category 1 is the letter category and category 2 is non-printable, so the
    // printable entries are those in categories 1 and 3.
    const uint8_t Cats[10] = {2, 1, 3, 1, 3, 1, 3, 1, 3, 2};
    for (UCS4Char Cp = 0; Cp < 10; ++Cp) List.SetCategory(Cp, Cats[Cp]);
    for (UCS4Char Cp : {0u, 1u, 2u, 10u}) List.SetChecked(Cp, true);

    // Inside the range, letter entries are inverted and the other entries end unchecked, as
    // entries 0 and 2 show. Entry 10 lies outside the range and keeps its bit.
    List.SetCharRange(csInverted, {{0, 9}}, qxcLetter);
    EXPECT_EQ(CheckedBits(List),
              (std::vector<bool>{false, false, false, true, false, true, false, true, false, false, true, false}));
    // Toggling checked bits leaves categories as they were.
    EXPECT_EQ(List.GetCategory(1), 1);

    List.SetCharRange(csChecked, {{9, 0}}, qxcPrintable); // reversed: put in order
    EXPECT_EQ(CheckedBits(List),
              (std::vector<bool>{false, true, true, true, true, true, true, true, true, false, true, false}));

    // With qxcAny every entry in the ranges is affected: 2 and 3 turn off, 11 turns on, then 6 to
    // 8 are unchecked.
    List.SetCharRange(csInverted, {{2, 3}, {11, 11}}, qxcAny);
    List.SetCharRange(csUnchecked, {{6, 8}}, qxcAny);
    EXPECT_EQ(CheckedBits(List),
              (std::vector<bool>{false, true, false, false, true, true, false, false, false, false, true, true}));

    // A range reaching Count is refused before anything changes.
    const std::vector<bool> Before = CheckedBits(List);
    // 12 equals Count, so the call throws. The valid {0,3} before it is not applied either.
    EXPECT_THROW(List.SetCharRange(csInverted, {{0, 3}, {10, 12}}, qxcAny), std::out_of_range);
    // Once ordered, this range ends at 0xFFFFFFFF, far past Count.
    EXPECT_THROW(List.SetCharRange(csChecked, {{0xFFFFFFFFu, 0}}, qxcAny), std::out_of_range);
    EXPECT_EQ(CheckedBits(List), Before);
}

// FitToBlocks has four outcomes. An empty table without blocks becomes 256 entries with one
// "ASCII" block. Otherwise, with no block or one block, the blocks become one "All-In-One" block
// covering the table. With several blocks, the table grows to one past their largest end and the
// blocks are kept.
TEST(CharListTest, FitToBlocksGrowsOrMakesOneBlock) {
    {
        TQXCharList List;
        List.FitToBlocks();
        EXPECT_EQ(List.GetCount(), 256u);
        EXPECT_EQ(List.Blocks(), (TQXBlockList{TQXBlock::Create("ASCII", 0, 255)}));
    }
    {
        TQXCharList List;
        List.SetCount(10);
        List.FitToBlocks();
        EXPECT_EQ(List.GetCount(), 10u);
        EXPECT_EQ(List.Blocks(), (TQXBlockList{TQXBlock::Create("All-In-One", 0, 9)}));
    }
    {
        TQXCharList List;
        List.SetCount(200);
        List.Blocks().push_back(TQXBlock::Create("Basic Latin", 0, 127));
        // The single block is replaced even though it covers only part of the table.
        List.FitToBlocks();
        EXPECT_EQ(List.GetCount(), 200u);
        EXPECT_EQ(List.Blocks(), (TQXBlockList{TQXBlock::Create("All-In-One", 0, 199)}));
    }
    {
        // Several blocks: the table grows to the largest end, the blocks stay.
        TQXCharList List;
        List.SetCount(5);
        List.SetChecked(4, true);
        const TQXBlockList Blocks{TQXBlock::Create("A", 0, 0x7F), TQXBlock::Create("C", 0x2000, 0x206F),
                                  TQXBlock::Create("B", 0x80, 0xFF)};
        List.Blocks() = Blocks;
        List.FitToBlocks();
        // Growth goes to the largest end plus one: 0x206F + 1 = 0x2070. The blocks keep their
        // given, unsorted order.
        EXPECT_EQ(List.GetCount(), 0x2070u);
        EXPECT_EQ(List.Blocks(), Blocks);
        // The grown table keeps the checked entry 4, and its new entries are zeroed.
        EXPECT_EQ(List.GetCharRange(), (TQXCharRangeList{{4, 4}}));
        EXPECT_EQ(List.GetItem(0x206F).Data, 0);

        List.SetCount(0x3000); // larger than the blocks: never shrinks
        List.FitToBlocks();
        EXPECT_EQ(List.GetCount(), 0x3000u);
    }
    {
        // One block beyond an empty table: grow first, then cover the table.
        TQXCharList List;
        List.Blocks().push_back(TQXBlock::Create("Latin-1", 0x80, 0xFF));
        // The block ends at 0xFF, so the table grows to 0x100 first and is then covered by one
        // block.
        List.FitToBlocks();
        EXPECT_EQ(List.GetCount(), 0x100u);
        EXPECT_EQ(List.Blocks(), (TQXBlockList{TQXBlock::Create("All-In-One", 0, 0xFF)}));
    }
}

TEST(CharListTest, FullUnicodeTableEndsAt10FFFF) {
    TQXCharList List;
    List.Blocks().push_back(TQXBlock::Create("Basic Latin", 0, 0x7F));
    List.Blocks().push_back(TQXBlock::Create("Supplementary Private Use Area-B", 0x100000, 0x10FFFF));
    List.FitToBlocks();
    // The largest block end 0x10FFFF gives 0x110000 entries, so 0x110000 lies just beyond Count
    // and reads as unchecked.
    ASSERT_EQ(List.GetCount(), 0x110000u);
    List.SetCharRange(csChecked, {{0x10FFF0, 0x10FFFF}}, qxcAny);
    EXPECT_TRUE(List.GetChecked(0x10FFFF));
    EXPECT_FALSE(List.GetChecked(0x110000));
    EXPECT_EQ(List.GetCharRange(), (TQXCharRangeList{{0x10FFF0, 0x10FFFF}}));
}
