/*
 * Exercises the Unicode data layer end to end: the parsers for Blocks.txt,
 * PropertyValueAliases.txt, UnicodeData.txt and alphabet lists, the XML caches they save to and
 * read from, the start-up loader LoadUcdData, the HTTP client and the web download
 * LoadUcdDataFromWeb. Fixture texts and small helpers in the anonymous namespaces feed the parsers
 * through string streams and flatten results into vectors, so whole lists compare at once. File
 * tests each work in a fresh TTempDir. Download tests point the configuration's sources at a
 * TLocalHttpServer, so requests, failures and cancels can be checked without a network.
 */
#include "base/uHttp.h"
#include "charset/uUcdCache.h"
#include "config/uXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "base/uExceptions.h"
#include "base/uProgress.h"
#include "charset/LocalHttpServer.h"

using QXTest::TTempDir;

namespace {

// A general category section with what the published file has: text before it, a group comment
// in the long-name field (L), one after an extra alias (M), a second group listing members of
// the first (LC), and a line after the closing blank line that is not read.
const char* const AliasesText = "# PropertyValueAliases\n"
                                "sc ; Latn ; Latin\n"
                                "\n"
                                "# General_Category (gc)\n"
                                "\n"
                                "gc ; C  ; Other                  # Cc | Cn\n"
                                "gc ; Cc ; Control                ; cntrl\n"
                                "gc ; Cn ; Unassigned\n"
                                "gc ; L  ; Letter                 # Ll | Lu\n"
                                "gc ; LC ; Cased_Letter           # Ll | Lu\n"
                                "gc ; Ll ; Lowercase_Letter\n"
                                "gc ; Lu ; Uppercase_Letter\n"
                                "gc ; M  ; Mark ; Combining_Mark  # Mn\n"
                                "gc ; Mn ; Nonspacing_Mark\n"
                                "gc ; Zs ; Space_Separator\n"
                                "\n"
                                "gc ; Xx ; Not_In_The_Section\n";

// Covers a control, a space, a cased pair, a mark and a First/Last pair. The pair is expected to
// fill 0x3400..0x4DBF with Lo, which AliasesText lacks, and its last code point makes the loaded
// table 0x4DC0 entries long.
const char* const UnicodeDataText = "0007;<control>;Cc;0;BN;;;;;N;BELL;;;;\n"
                                    "0020;SPACE;Zs;0;WS;;;;;N;;;;;\n"
                                    "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                                    "0061;LATIN SMALL LETTER A;Ll;0;L;;;;;N;;;0041;;0041\n"
                                    "0300;COMBINING GRAVE ACCENT;Mn;230;NSM;;;;;N;;;;;\n"
                                    "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n"
                                    "4DBF;<CJK Ideograph Extension A, Last>;Lo;0;L;;;;;N;;;;;\n";

// The lines are out of order, so loaders are expected to sort them. With the C0 split the list
// becomes four blocks starting with "Control characters", and its last block fits tables to 0x4DC0
// entries.
const char* const BlocksText = "# Blocks\n"
                               "0080..00FF; Latin-1 Supplement\n"
                               "0000..007F; Basic Latin\n"
                               "3400..4DBF; CJK Unified Ideographs Extension A\n";

// Each load consumes its stream, so a test that loads the same text twice needs two streams.
std::istringstream Text(const std::string& S) {
    return std::istringstream(S);
}

// Block names in list order, for checks where only names and order matter.
std::vector<std::string> Names(const TQXBlockList& Blocks) {
    std::vector<std::string> Result;
    for (const TQXBlock& Block : Blocks)
        Result.push_back(Block.Name);
    return Result;
}

// The raw Data byte of every code point from 0 to Count() - 1. The expected values in the cache
// tests fit a byte holding the category index times two plus the checked bit: category 5 gives 10,
// or 11 when checked.
std::vector<uint8_t> Entries(const TQXCharList& Chars) {
    std::vector<uint8_t> Result;
    for (UCS4Char C = 0; C < Chars.Count(); ++C)
        Result.push_back(Chars.GetItem(C).Data);
    return Result;
}

// The table after loading the category and character fixtures.
void LoadFixtures(TQXCharList& Chars) {
    // Categories are loaded first so the gc aliases in the character data resolve to their
    // indexes; the loader appends aliases it does not know, such as Lo.
    auto Aliases = Text(AliasesText);
    Chars.Categories().LoadFromStream(Aliases);
    auto Data = Text(UnicodeDataText);
    Chars.LoadFromStream(Data);
}

// Reads the whole file as text, byte for byte, so the XML output can be searched for exact
// substrings.
std::string ReadText(const std::string& FileName) {
    const QXTest::TBytes Bytes = QXTest::ReadFile(FileName);
    return std::string(Bytes.begin(), Bytes.end());
}

// Replaces the file with Content unchanged; tests use it to plant hand-made or damaged caches and
// configurations.
void WriteText(const std::string& FileName, const std::string& Content) {
    QXTest::WriteFile(FileName, QXTest::TBytes(Content.begin(), Content.end()));
}

} // namespace

// ---- Blocks.txt ----

TEST(UcdBlocks, C0BlockSplitsTheFirstBlock) {
    // Two streams of one text. With the split flag, Basic Latin 0..127 is cut into "Control
    // characters" 0..31 and Basic Latin 32..127; without it, the list stays as read.
    const std::string Two = "0000..007F; Basic Latin\n0080..00FF; Latin-1 Supplement\n";
    TQXBlockList With, Without;
    auto A = Text(Two), B = Text(Two);
    With.LoadFromStream(A, true);
    Without.LoadFromStream(B, false);
    EXPECT_EQ(With, (TQXBlockList{TQXBlock::Create("Control characters", 0, 31),
                                  TQXBlock::Create("Basic Latin", 32, 127),
                                  TQXBlock::Create("Latin-1 Supplement", 128, 255)}));
    EXPECT_EQ(Without, (TQXBlockList{TQXBlock::Create("Basic Latin", 0, 127),
                                     TQXBlock::Create("Latin-1 Supplement", 128, 255)}));

    // A first block ending below 32 is left alone.
    TQXBlockList Small;
    // 0x1F is 31, so the first block already ends inside the control range and nothing is inserted
    // or renamed.
    auto C = Text("0000..001F; Controls\n0020..007F; Rest\n");
    Small.LoadFromStream(C, true);
    EXPECT_EQ(Names(Small), (std::vector<std::string>{"Controls", "Rest"}));

    // Overlapping blocks of a damaged file: every one starting below 32 is trimmed, the list stays sorted.
    TQXBlockList Damaged;
    // Traced: A 0..0xAF and B 0..0xFF both start below 32 and become 32..175 and 32..255 after the
    // inserted control block. C 0x10..0x18 lies wholly below 32 and disappears.
    auto D = Text("0000..00AF; A\n0000..00FF; B\n0010..0018; C\n");
    Damaged.LoadFromStream(D, true);
    EXPECT_EQ(Damaged, (TQXBlockList{TQXBlock::Create("Control characters", 0, 31), TQXBlock::Create("A", 32, 175),
                                     TQXBlock::Create("B", 32, 255)}));
}

TEST(UcdBlocks, SkipsBadLinesSortsAndKeepsOldListWithoutBlocks) {
    TQXBlockList Blocks;
    // A BOM, CRLF endings, a comment, a blank line, a non-hex start, a line with no range and one
    // past the code space are all skipped. The reversed range is expected back as 0x80..0xFF, and
    // a '#' after a name stays part of the name.
    auto Mixed = Text("\xEF\xBB\xBF# comment\r\n\r\nzz..00FF; X\r\n0100; No range\r\n00FF..0080; Reversed\r\n"
                      "0000..007F; Basic Latin # not a comment here\r\n0000..0FFFFFFF; Too large\r\n");
    Blocks.LoadFromStream(Mixed, false);
    EXPECT_EQ(Blocks, (TQXBlockList{TQXBlock::Create("Basic Latin # not a comment here", 0, 0x7F),
                                    TQXBlock::Create("Reversed", 0x80, 0xFF)}));

    // Even with the split flag set, a text without blocks leaves the two previous blocks
    // untouched.
    auto Comments = Text("# only\n# comments\n");
    Blocks.LoadFromStream(Comments, true);
    EXPECT_EQ(Blocks.size(), 2u) << "a text without blocks keeps the old list";
}

TEST(UcdBlocks, LoadFromFileFailsOnMissingFile) {
    // A failing open throws std::system_error before the list is touched.
    TQXBlockList Blocks{TQXBlock::Create("Kept", 0, 1)};
    EXPECT_THROW(Blocks.LoadFromFile("/nonexistent/Blocks.txt", false), std::system_error);
    EXPECT_EQ(Names(Blocks), std::vector<std::string>{"Kept"});
}

// ---- PropertyValueAliases.txt ----

TEST(UcdCategories, GroupsMembersLettersAndNonPrintables) {
    // The test expects an empty placeholder at index 0, underscores in long names turned into
    // spaces, the extra alias of M ignored and the line after the section's closing blank not
    // read.
    TQXCategoryList Cats;
    auto Aliases = Text(AliasesText);
    Cats.LoadFromStream(Aliases);

    struct Expected {
        const char* Gc;
        const char* Name;
        int32_t Parent;
        int32_t Color;
    };
    // Parent is the index of the group whose comment lists the member: Cc and Cn point to C at 1,
    // and Ll and Lu to L at 4, although LC lists them too. Groups get DefaultCategoryColor of
    // their name, except LC, which the test expects with colour 0.
    const Expected Table[] = {
        {"", "", -1, 0},
        {"C", "Other", -1, DefaultCategoryColor("Other")},
        {"Cc", "Control", 1, 0},
        {"Cn", "Unassigned", 1, 0},
        {"L", "Letter", -1, DefaultCategoryColor("Letter")},
        {"LC", "Cased Letter", -1, 0},
        {"Ll", "Lowercase Letter", 4, 0},
        {"Lu", "Uppercase Letter", 4, 0},
        {"M", "Mark", -1, DefaultCategoryColor("Mark")},
        {"Mn", "Nonspacing Mark", 8, 0},
        {"Zs", "Space Separator", -1, 0},
    };
    ASSERT_EQ(Cats.size(), std::size(Table));
    for (size_t I = 0; I < Cats.size(); ++I) {
        EXPECT_EQ(Cats[I], TQXCategory::Create(Table[I].Gc, Table[I].Name, Table[I].Parent, Table[I].Color))
            << I;
        EXPECT_EQ(Cats.Letters()[I], I == 6 || I == 7) << I; // the members of Letter, not the group itself
        // Only the placeholder and the members Cc and Cn count as non-printable, not the group C
        // itself.
        EXPECT_EQ(Cats.NonPrintable()[I], I == 0 || I == 2 || I == 3) << I;
    }
}

TEST(UcdCategories, ReloadKeepsColoursByAliasAndDropsOldCategories) {
    TQXCategoryList Cats;
    auto First = Text(AliasesText);
    Cats.LoadFromStream(First);
    // Colours set by hand on L and Zs, plus an extra "Old" category, are state that the reload
    // must either carry over or drop.
    Cats[Cats.IndexOfGc("L", false)].Color = 0x123456;
    Cats[Cats.IndexOfGc("Zs", false)].Color = 0x654321;
    Cats.IndexOfGc("Old", true);

    // The second text puts L, Lu and Zs at indexes 1, 2 and 3. Colours follow the alias, so Zs
    // keeps 0x654321 although it moves from index 10 to 3, and Old, absent from the text, is
    // removed.
    auto Second = Text("gc ; L ; Letter # Lu\ngc ; Lu ; Uppercase_Letter\ngc ; Zs ; Space_Separator\n");
    Cats.LoadFromStream(Second);
    ASSERT_EQ(Cats.size(), 4u);
    EXPECT_EQ(Cats[1].Color, 0x123456);
    EXPECT_EQ(Cats[2].Parent, 1);
    EXPECT_EQ(Cats[3].Color, 0x654321);
    EXPECT_EQ(Cats.IndexOfGc("Old", false), -1);
    EXPECT_EQ(Cats.Letters().count(), 1u);
    EXPECT_TRUE(Cats.Letters()[2]);

    // No section: the placeholder alone, the sets reset.
    auto None = Text("# nothing\nsc ; Latn ; Latin\n");
    // A text with no gc lines leaves only the placeholder, which stays non-printable.
    Cats.LoadFromStream(None);
    EXPECT_EQ(Cats.size(), 1u);
    EXPECT_TRUE(Cats.Letters().none());
    EXPECT_EQ(Cats.NonPrintable().count(), 1u);
    EXPECT_TRUE(Cats.NonPrintable()[0]);
}

// ---- UnicodeData.txt ----

TEST(UcdChars, RangesSingleCodePointsAndCategories) {
    TQXCharList Chars;
    LoadFixtures(Chars);
    // The count is the last listed code point plus one: 0x4DBF + 1 = 0x4DC0.
    ASSERT_EQ(Chars.Count(), 0x4DC0u);
    EXPECT_EQ(Chars.GetCategoryName(0x07), "Control");
    EXPECT_TRUE(Chars.IsNonPrintable(0x07));
    EXPECT_TRUE(Chars.IsNonPrintable(0x08)) << "unlisted code points keep the placeholder";
    EXPECT_FALSE(Chars.IsNonPrintable(0x20));
    EXPECT_TRUE(Chars.IsLetter('A'));
    EXPECT_TRUE(Chars.IsLetter('a'));
    EXPECT_FALSE(Chars.IsLetter(0x300));
    // Lo is absent from AliasesText, so a lookup that does not add finds it only because loading
    // the data appended it.
    const uint8_t Lo = uint8_t(Chars.Categories().IndexOfGc("Lo", false));
    ASSERT_GT(Lo, 0) << "an unknown alias is appended";
    // The whole First/Last range shares Lo, while 0x33FF just below it stays at the placeholder 0.
    for (UCS4Char C : {0x3400u, 0x3401u, 0x4000u, 0x4DBFu})
        EXPECT_EQ(Chars.GetCategory(C), Lo) << std::hex << C;
    EXPECT_EQ(Chars.GetCategory(0x33FF), 0);
}

TEST(UcdChars, ResizesKeepingCheckedBits) {
    TQXCharList Chars;
    // A full table of 0x110000 entries with two checked bits. Data whose largest code point is
    // 0x10FFFD resizes it to 0x10FFFE (1114110), and both bits are kept.
    Chars.SetCount(0x110000);
    Chars.SetChecked(0x41, true);
    Chars.SetChecked(0x10FFFC, true);
    // With no categories loaded, Lu and Co are appended, and a category's name then reads as its
    // alias.
    auto Big = Text("0041;A;Lu;\n10FFFD;<private-use>;Co;\n");
    Chars.LoadFromStream(Big);
    EXPECT_EQ(Chars.Count(), 1114110u);
    EXPECT_TRUE(Chars.GetChecked(0x41));
    EXPECT_TRUE(Chars.GetChecked(0x10FFFC));
    EXPECT_EQ(Chars.GetCategoryName(0x41), "Lu");

    // A First line at the end, or a First/Last pair broken up, sets nothing.
    auto Broken =
        Text("0041;A;Lu;\n0050;<R, First>;Ll;\n0052;B;Lu;\n0060;<R, Last>;Ll;\n0070;<S, First>;Ll;");
    // Traced: the First at 0x50 is followed by 0x52, not a Last, so 0x50..0x51 stay unset while
    // 0x52 gets Lu. The Last at 0x60 has no First, and the First at 0x70 ends the text. The
    // largest code point 0x70 shrinks the table to 0x71 entries, keeping the bit at 0x41.
    Chars.LoadFromStream(Broken);
    EXPECT_EQ(Chars.Count(), 0x71u) << "the table is cut down";
    EXPECT_TRUE(Chars.GetChecked(0x41));
    for (UCS4Char C : {0x50u, 0x51u, 0x60u, 0x70u})
        EXPECT_NE(Chars.GetCategoryName(C), "Ll") << std::hex << C;
    EXPECT_EQ(Chars.GetCategoryName(0x52), "Lu");

    // No line yields a code point, so the table is emptied to zero entries.
    auto Nothing = Text("# no code points\nxyz;A;Lu\n");
    Chars.LoadFromStream(Nothing);
    EXPECT_EQ(Chars.Count(), 0u);
}

// ---- Alphabets ----

TEST(UcdAlphabets, EntriesRangesAndNames) {
    // The "Stale" entry checks that a load replaces the list. Section ids are expected capitalised
    // into names. old-italic, which has no set line, is not added, while empty, with an empty set,
    // is.
    TQXAlphabetList Alphabets{TQXBlock::Create("Stale", 1, 2)};
    auto List =
        Text("[latin]\nset: a,c,b,b,x\nnoise\n[old-italic]\n[empty]\nset:\n"
             "[astral]\nset: \xF0\x90\x8C\x81,\xF0\x90\x8C\x80,zz,,q\n[greek]\nset: \xCE\xB1,\xCE\xB2");
    // Set entries are UTF-8 characters, sorted and merged into ranges with duplicates dropped:
    // a,c,b,b,x becomes 0x61..0x63 and 0x78. For astral the test expects only z and the two code
    // points 0x10300..0x10301.
    Alphabets.LoadFromStream(List);
    const TQXAlphabetList Expected{
        TQXBlock::Create("Latin", TQXCharRangeList{{0x61, 0x63}, {0x78, 0x78}}),
        TQXBlock::Create("Empty", TQXCharRangeList{}),
        TQXBlock::Create("Astral", TQXCharRangeList{{0x7A, 0x7A}, {0x10300, 0x10301}}),
        TQXBlock::Create("Greek", TQXCharRangeList{{0x3B1, 0x3B2}}),
    };
    EXPECT_EQ(Alphabets, Expected);

    // Locale keys are expected to match ids regardless of case ("LATIN") and to rename in place
    // while leaving ranges alone. The hand-appended "Old Italic" takes the name given for
    // old-italic.
    auto Locale = Text("LATIN: Latina\ngreek:Graeca\nold-italic: x\n");
    Alphabets.push_back(TQXBlock::Create("Old Italic", 0x10300, 0x1032F));
    Alphabets.LoadLocaleFromStream(Locale);
    EXPECT_EQ(Names(Alphabets), (std::vector<std::string>{"Latina", "Empty", "Astral", "Graeca", "x"}));
    EXPECT_EQ(Alphabets[0].FCharRange, Expected[0].FCharRange);

    // Unlike a block text, an alphabet text with no section empties the list.
    auto None = Text("nothing here\n");
    Alphabets.LoadFromStream(None);
    EXPECT_TRUE(Alphabets.empty());
}

// ---- XML caches ----

TEST(UcdCache, BlocksRoundTripAndDefaults) {
    TTempDir Dir;
    const std::string Ucd = Dir / "ucd.xml";
    const TQXBlockList Blocks{TQXBlock::Create("Basic Latin", 0, 0x7F),
                              TQXBlock::Create("Last", 0x100000, 0x10FFFF)};
    // Code points are written in hex with at least four digits, as "0000" and "100000".
    Blocks.SaveToXml(Ucd, UcdBlocksPath);
    EXPECT_NE(ReadText(Ucd).find("<block first-cp=\"100000\" last-cp=\"10FFFF\" name=\"Last\""),
              std::string::npos);
    TQXBlockList Back{TQXBlock::Create("Replaced", 5, 6)};
    Back.LoadFromXml(Ucd, UcdBlocksPath);
    EXPECT_EQ(Back, Blocks);

    WriteText(
        Ucd,
        "<?xml version=\"1.0\"?><ucd><blocks>"
        "<block first-cp=\"0000\" last-cp=\"007F\"/><block first-cp=\"zz\" last-cp=\"00FF\" name=\"Bad\"/>"
        "<block first-cp=\"0080\"/><block first-cp=\"0080\" last-cp=\"00FF\"/>"
        "<block first-cp=\"0100\" last-cp=\"017F\" name=\"Named\"/></blocks></ucd>");
    // In the damaged cache, a block with bad hex and one without last-cp are skipped. Nameless
    // blocks get "Block_NN" numbered among the accepted blocks, so the 0080..00FF block becomes
    // Block_02.
    Back.LoadFromXml(Ucd, UcdBlocksPath);
    EXPECT_EQ(Back,
              (TQXBlockList{TQXBlock::Create("Block_01", 0, 0x7F), TQXBlock::Create("Block_02", 0x80, 0xFF),
                            TQXBlock::Create("Named", 0x100, 0x17F)}));

    // A missing cache empties the list, and the file is not created.
    Back.LoadFromXml(Dir / "missing.xml", UcdBlocksPath);
    EXPECT_TRUE(Back.empty());
    EXPECT_FALSE(std::filesystem::exists(Dir / "missing.xml")) << "a reader never saves";
}

TEST(UcdCache, RepertoireRunsRoundTrip) {
    TTempDir Dir;
    const std::string Ucd = Dir / "ucd.xml";
    TQXCharList Chars;
    TQXCategoryList& Cats = Chars.Categories();
    // IndexOfGc with true appends, so A..G get indexes 1..7 after the placeholder; 5 is E and 7 is
    // G.
    for (const char* Gc : {"A", "B", "C", "D", "E", "F", "G"})
        Cats.IndexOfGc(Gc, true);
    Chars.SetCount(4);
    for (UCS4Char C = 0; C < 4; ++C)
        Chars.SetCategory(C, C < 3 ? 5 : 7);
    // Consecutive code points with the same category are saved as one run with first-cp and
    // last-cp; a lone code point uses cp.
    Chars.SaveToXml(Ucd, UcdRepertoirePath);
    const std::string Xml = ReadText(Ucd);
    EXPECT_NE(Xml.find("<char first-cp=\"0000\" last-cp=\"0002\" gc=\"E\" />"), std::string::npos) << Xml;
    EXPECT_NE(Xml.find("<char cp=\"0003\" gc=\"G\" />"), std::string::npos) << Xml;

    TQXCharList Back;
    for (const char* Gc : {"A", "B", "C", "D", "E", "F", "G"})
        Back.Categories().IndexOfGc(Gc, true);
    // Ten entries and a checked bit at 1: reading four code points shrinks the table to 4, and the
    // kept bit gives 11 at code point 1.
    Back.SetCount(10);
    Back.SetChecked(1, true);
    Back.LoadFromXml(Ucd, UcdRepertoirePath);
    EXPECT_EQ(Back.Count(), 4u);
    EXPECT_EQ(Entries(Back), (std::vector<uint8_t>{10, 11, 10, 14}))
        << "categories read back, checked bit kept";

    // An empty table writes nothing; the file keeps its content.
    EXPECT_THROW(TQXCharList().SaveToXml(Ucd, UcdRepertoirePath), std::out_of_range);
    EXPECT_EQ(ReadText(Ucd), Xml);

    // Categories out of the list are written without "gc" and read as the placeholder; bad values skip.
    WriteText(
        Ucd,
        "<ucd><repertoire><char cp=\"0001\" gc=\"g\"/><char first-cp=\"0002\" last-cp=\"zz\" gc=\"G\"/>"
        "<char first-cp=\"0005\" last-cp=\"0003\" gc=\"G\"/><char cp=\"0004\"/><char/></repertoire></ucd>");
    // Traced: the largest valid code point is 4, so Count becomes 5. "g" is expected to resolve to
    // G and keep the checked bit, giving 15. Code point 4, with no gc, becomes the placeholder 0.
    // The runs with bad hex and reversed ends are skipped, so 0, 2 and 3 keep their earlier bytes.
    Back.LoadFromXml(Ucd, UcdRepertoirePath);
    EXPECT_EQ(Entries(Back), (std::vector<uint8_t>{10, 15, 10, 14, 0}))
        << "largest is 4; only cp 1 and 4 are set";
}

TEST(UcdCache, CategoriesRoundTripAndReaderRules) {
    TTempDir Dir;
    const std::string Cfg = Dir / "quorix.cfg";
    // The configuration already holds other content. The save must keep Other and the Note
    // attribute of Categories, and replace the children of Categories.
    WriteText(
        Cfg,
        "<?xml version=\"1.0\"?><Config><Other keep=\"1\"/><UCD><Categories Note=\"x\"><Stale/></Categories>"
        "</UCD></Config>");
    TQXCategoryList Cats;
    auto Aliases = Text(AliasesText);
    Cats.LoadFromStream(Aliases);
    Cats[Cats.IndexOfGc("Mn", false)].Color = 0x0000FF;
    Cats.SaveToXml(Cfg, UcdCategoriesPath);
    const std::string Xml = ReadText(Cfg);
    EXPECT_NE(Xml.find("<Other keep=\"1\""), std::string::npos);
    EXPECT_NE(Xml.find("Note=\"x\""), std::string::npos);
    EXPECT_EQ(Xml.find("Stale"), std::string::npos);
    // The colour is written as six upper-case hex digits.
    EXPECT_NE(Xml.find("<Category GC=\"Mn\" Name=\"Nonspacing Mark\" Color=\"0000FF\" />"), std::string::npos)
        << Xml;

    TQXCategoryList Back;
    Back.LoadFromXml(Cfg, UcdCategoriesPath);
    // Tops come first in the file, so indexes change, but every category keeps its data and group.
    ASSERT_EQ(Back.size(), Cats.size());
    // Index 0 is the placeholder and is skipped; parents are compared by their group's gc because
    // indexes differ.
    for (size_t I = 1; I < Cats.size(); ++I) {
        const int32_t J = Back.IndexOfGc(Cats[I].Gc, false);
        ASSERT_GT(J, 0) << Cats[I].Gc;
        EXPECT_EQ(Back[J].Name, Cats[I].Name);
        EXPECT_EQ(Back[J].Color, Cats[I].Color);
        const std::string Group = Cats[I].Parent < 0 ? "" : Cats[Cats[I].Parent].Gc;
        EXPECT_EQ(Back[J].Parent < 0 ? "" : Back[Back[J].Parent].Gc, Group) << Cats[I].Gc;
        EXPECT_EQ(Back.Letters()[J], Cats.Letters()[I]) << Cats[I].Gc;
        EXPECT_EQ(Back.NonPrintable()[J], Cats.NonPrintable()[I]) << Cats[I].Gc;
    }

    // Reader rules, traced: nested Category elements become members holding their parent's index,
    // and a missing Name falls back to GC. Deep, at the third level, and NoGc, which has no GC,
    // are not loaded. The colour "zz" falls back to the group's default. A top with neither GC nor
    // Name is expected as "Category_06", with Xa under it.
    WriteText(Cfg,
              "<Config><UCD><Categories>"
              "<Category GC=\"L\" Name=\"Letter\"><Category GC=\"Lu\"/><Category Name=\"NoGc\"/></Category>"
              "<Category GC=\"S\" Name=\"Symbol\" Color=\"zz\"><Category GC=\"Sm\" IsLetters=\"True\"/>"
              "<Category GC=\"Sk\" IsLetters=\"-1\"><Category GC=\"Deep\"/></Category><Category "
              "GC=\"So\"/></Category>"
              "<Category IsLetters=\"true\"><Category GC=\"Xa\"/></Category>"
              "</Categories></UCD></Config>");
    Back.LoadFromXml(Cfg, UcdCategoriesPath);
    const std::vector<TQXCategory> Expected{
        TQXCategory{},
        TQXCategory::Create("L", "Letter", -1, DefaultCategoryColor("Letter")),
        TQXCategory::Create("Lu", "Lu", 1, 0),
        TQXCategory::Create("S", "Symbol", -1, DefaultCategoryColor("Symbol")),
        TQXCategory::Create("Sm", "Sm", 3, 0),
        TQXCategory::Create("Sk", "Sk", 3, 0),
        TQXCategory::Create("So", "So", 3, 0),
        TQXCategory::Create("", "Category_06", -1, 0),
        TQXCategory::Create("Xa", "Xa", 7, 0),
    };
    EXPECT_EQ(std::vector<TQXCategory>(Back.begin(), Back.end()), Expected);
    for (size_t I = 0; I < Expected.size(); ++I) {
        // Lu, Sm (IsLetters "True"), Sk ("-1") and Xa, whose group carries IsLetters, are letters.
        // With no Cc or Cn present, only the placeholder is non-printable.
        EXPECT_EQ(Back.Letters()[I], I == 2 || I == 4 || I == 5 || I == 8) << I;
        EXPECT_EQ(Back.NonPrintable()[I], I == 0) << I;
    }
}

TEST(UcdCache, AlphabetsKeepLocaleAndOtherAttributes) {
    TTempDir Dir;
    const std::string Cfg = Dir / "quorix.cfg";
    WriteText(Cfg, "<Config><UCD><Alphabets Locale=\"de\" Extra=\"1\"><Alphabet "
                   "Name=\"Old\"/></Alphabets></UCD></Config>");
    const TQXAlphabetList Alphabets{TQXBlock::Create("Latin", TQXCharRangeList{{0x41, 0x5A}, {0x61, 0x7A}}),
                                    TQXBlock::Create("Greek", 0x391, 0x3A9)};
    // Saving keeps the attributes of the Alphabets element and replaces its children, so Old
    // disappears.
    Alphabets.SaveToXml(Cfg, UcdAlphabetsPath);
    const std::string Xml = ReadText(Cfg);
    EXPECT_NE(Xml.find("<Alphabets Locale=\"de\" Extra=\"1\">"), std::string::npos) << Xml;
    EXPECT_EQ(Xml.find("Old"), std::string::npos);

    TQXAlphabetList Back;
    Back.LoadFromXml(Cfg, UcdAlphabetsPath);
    EXPECT_EQ(Back, Alphabets);

    // An alphabet without a Name is not loaded, and when nothing loads the list keeps its previous
    // alphabets.
    WriteText(Cfg, "<Config><UCD><Alphabets><Alphabet/></Alphabets></UCD></Config>");
    Back.LoadFromXml(Cfg, UcdAlphabetsPath);
    EXPECT_EQ(Back, Alphabets) << "no named alphabet keeps the list";
}

// ---- Start-up load ----

TEST(UcdLoadData, WithoutCachesOrDataGivesAsciiBlock) {
    TTempDir Dir;
    TQXCharList Chars;
    // No configuration, no cache and no data folder: the table falls back to 256 entries under one
    // ASCII block with only the placeholder category, and nothing is written.
    LoadUcdData(Chars, Dir / "quorix.cfg", "");
    EXPECT_EQ(Chars.Count(), 256u);
    EXPECT_EQ(Names(Chars.Blocks()), std::vector<std::string>{"ASCII"});
    EXPECT_EQ(Chars.Categories().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
}

TEST(UcdLoadData, ReadsTheCachesAndFitsTheTable) {
    TTempDir Dir;
    const std::string Cfg = Dir / "quorix.cfg";
    // The repertoire and blocks cache sits beside the configuration as ucd.xml, while the
    // categories live in the configuration.
    const std::string Ucd = UcdXmlFileName(Cfg);
    EXPECT_EQ(Ucd, Dir / "ucd.xml");
    TQXCharList Source;
    LoadFixtures(Source);
    auto Blocks = Text(BlocksText);
    Source.Blocks().LoadFromStream(Blocks, true);
    // Beyond reaches past the repertoire to 0x1FFFF, so the load grows the table to 0x20000.
    Source.Blocks().push_back(TQXBlock::Create("Beyond", 0x10000, 0x1FFFF));
    Source.Categories().SaveToXml(Cfg, UcdCategoriesPath);
    Source.SaveToXml(Ucd, UcdRepertoirePath);
    Source.Blocks().SaveToXml(Ucd, UcdBlocksPath);

    TQXCharList Chars;
    Chars.SetCount(5);
    // The existing table has a checked bit at 3 that must survive the load.
    Chars.SetChecked(3, true);
    LoadUcdData(Chars, Cfg, UcdDataDir()); // the caches exist, so the data is not used
    EXPECT_EQ(Chars.Count(), 0x20000u) << "grown to the last block";
    EXPECT_EQ(Names(Chars.Blocks()).front(), "Control characters");
    EXPECT_EQ(Chars.Blocks().size(), 5u);
    EXPECT_TRUE(Chars.GetChecked(3));
    for (UCS4Char C : {0x07u, 0x20u, 0x41u, 0x61u, 0x300u, 0x3400u, 0x4DBFu}) {
        EXPECT_EQ(Chars.GetCategoryName(C), Source.GetCategoryName(C)) << std::hex << C;
        EXPECT_EQ(Chars.IsLetter(C), Source.IsLetter(C)) << std::hex << C;
        EXPECT_EQ(Chars.IsNonPrintable(C), Source.IsNonPrintable(C)) << std::hex << C;
        EXPECT_EQ(Chars.GetColor(C), Source.GetColor(C)) << std::hex << C;
    }

    // Without blocks the table gets one block over the repertoire.
    TQXBlockList().SaveToXml(Ucd, UcdBlocksPath);
    TQXCharList Again;
    LoadUcdData(Again, Cfg, "");
    EXPECT_EQ(Again.Blocks(), (TQXBlockList{TQXBlock::Create("All-In-One", 0, 0x4DBF)}));
}

TEST(UcdLoadData, MalformedCacheStillFitsAndThrows) {
    TTempDir Dir;
    const std::string Cfg = Dir / "quorix.cfg";
    WriteText(Dir / "ucd.xml", "<ucd><blocks><block first-cp=\"0000\" last-cp=\"00FF\"");
    TQXCharList Chars;
    // Old ends at 0x1FF, so the table is fitted to 0x200 before the throw escapes.
    Chars.Blocks().push_back(TQXBlock::Create("Old", 0, 0x1FF));
    EXPECT_THROW(LoadUcdData(Chars, Cfg, UcdDataDir()), EXmlError)
        << "a malformed cache is no reason to seed";
    EXPECT_EQ(Chars.Count(), 0x200u) << "fitted to the blocks it had";
    EXPECT_FALSE(std::filesystem::exists(Cfg));
}

TEST(UcdLoadData, SeedsEmptyFolderFromShippedData) {
    const std::string DataDir = UcdDataDir();
    ASSERT_FALSE(DataDir.empty()) << "the repository's data folder is found from the test executable";
    TTempDir Dir;
    TQXList List(Dir / "quorix.cfg");
    // On an empty folder, LoadData is expected to parse the shipped UCD files and write the
    // caches.
    List.LoadData();
    const TQXCharList& Chars = List.CharList();
    EXPECT_EQ(Chars.Count(), 0x110000u);
    EXPECT_EQ(Chars.Blocks().front(), TQXBlock::Create("Control characters", 0, 31));
    const std::vector<std::string> BlockNames = Names(Chars.Blocks());
    for (const char* Name : {"Basic Latin", "Cyrillic", "Supplementary Private Use Area-B"})
        EXPECT_NE(std::find(BlockNames.begin(), BlockNames.end(), Name), BlockNames.end()) << Name;
    EXPECT_TRUE(Chars.IsLetter('A'));
    EXPECT_TRUE(Chars.IsLetter(0x416));  // Cyrillic capital Zhe
    EXPECT_TRUE(Chars.IsLetter(0x4E00)); // inside a First/Last range
    EXPECT_FALSE(Chars.IsLetter('1'));
    EXPECT_TRUE(Chars.IsNonPrintable(7));
    EXPECT_TRUE(Chars.IsNonPrintable(0x0378)) << "unassigned";
    EXPECT_FALSE(Chars.IsNonPrintable(' '));
    EXPECT_EQ(Chars.GetCategoryName('A'), "Uppercase Letter");
    EXPECT_EQ(Chars.GetColor('A'), DefaultCategoryColor("Letter"));

    // The caches were written, and the next start reads them to the same table.
    EXPECT_TRUE(std::filesystem::exists(Dir / "ucd.xml"));
    TQXCharList Next;
    // A second start with no data folder must rely on the caches alone; the loop stops at the
    // first differing code point to keep the output short.
    LoadUcdData(Next, List.CfgFileName(), "");
    EXPECT_EQ(Next.Blocks(), Chars.Blocks());
    EXPECT_EQ(Next.Categories().size(), Chars.Categories().size());
    ASSERT_EQ(Next.Count(), Chars.Count());
    for (UCS4Char C = 0; C < Chars.Count(); ++C)
        if (Next.GetCategoryName(C) != Chars.GetCategoryName(C) || Next.IsLetter(C) != Chars.IsLetter(C)) {
            ADD_FAILURE() << "code point " << std::hex << C;
            break;
        }
}

TEST(UcdLoadData, NoSeedingWhenCategoriesAreCached) {
    TTempDir Dir;
    const std::string Cfg = Dir / "quorix.cfg";
    // Cached categories in the configuration stop seeding even though ucd.xml is missing. The
    // table stays at the 256-entry default with the placeholder and L.
    WriteText(Cfg,
              "<Config><UCD><Categories><Category GC=\"L\" Name=\"Letter\"/></Categories></UCD></Config>");
    TQXCharList Chars;
    LoadUcdData(Chars, Cfg, UcdDataDir());
    EXPECT_FALSE(std::filesystem::exists(Dir / "ucd.xml"));
    EXPECT_EQ(Chars.Count(), 256u);
    EXPECT_EQ(Chars.Categories().size(), 2u);
}

// ---- HTTP client ----

TEST(UcdHttp, OnlyTwoHundredsAnswer) {
    QXTest::TLocalHttpServer Server;
    Server.Serve("/file.txt", "body");
    THttpClient Http;
    // The hang path waits until Stop or ten seconds, so this timeout makes the client give up
    // first.
    Http.TimeoutMs = 300;
    std::string Body = "stale";
    EXPECT_TRUE(Http.Get(Server.Url("/file.txt"), Body));
    EXPECT_EQ(Body, "body");
    EXPECT_EQ(Http.Status(), 200);
    // The server answers "/redirect/file.txt" with a 302 to "/file.txt", which the client follows.
    EXPECT_TRUE(Http.Get(Server.Url("/redirect/file.txt"), Body)) << Http.ErrorText();
    EXPECT_EQ(Body, "body");

    struct Case {
        std::string Path;
        long Status;
    };
    // Get is expected to return false for a 404, for a body shorter than its Content-Length
    // (status 200 already read) and for no answer (status 0). In each case the body is cleared and
    // an error text is set.
    for (const Case& C : {Case{"/missing.txt", 404}, Case{QXTest::TLocalHttpServer::ClosePath, 200},
                          Case{QXTest::TLocalHttpServer::HangPath, 0}}) {
        Body = "stale";
        EXPECT_FALSE(Http.Get(Server.Url(C.Path), Body)) << C.Path;
        EXPECT_EQ(Body, "") << C.Path;
        EXPECT_EQ(Http.Status(), C.Status) << C.Path;
        EXPECT_FALSE(Http.ErrorText().empty()) << C.Path;
    }

    // MaxBodySize is inclusive: the four-byte body fails at 3 and passes at 4.
    Http.MaxBodySize = 3;
    EXPECT_FALSE(Http.Get(Server.Url("/file.txt"), Body));
    Http.MaxBodySize = 4;
    EXPECT_TRUE(Http.Get(Server.Url("/file.txt"), Body));

    // The URL is built before Stop; afterwards the port refuses connections, which the client
    // reports as status 0.
    const std::string Dead = Server.Url("/file.txt");
    Server.Stop();
    EXPECT_FALSE(Http.Get(Dead, Body));
    EXPECT_EQ(Http.Status(), 0);
}

// ---- Download ----

namespace {

// A configuration whose sources point at the server, plus the server's fixture files.
struct TDownloadFixture {
    // Member order matters: Cfg is built from Dir, and on destruction the server stops before the
    // folder is removed.
    TTempDir Dir;
    QXTest::TLocalHttpServer Server;
    std::string Cfg = Dir / "quorix.cfg";

    TDownloadFixture() {
        Server.Serve("/ucd/PropertyValueAliases.txt", AliasesText);
        Server.Serve("/ucd/UnicodeData.txt", UnicodeDataText);
        Server.Serve("/ucd/Blocks.txt", BlocksText);
        // Alphabet data and localised names sit under one base, as data/ and loc/<locale>/.
        Server.Serve("/alpha/data/alphabets.txt", "[latin]\nset: a,b,c\n[greek]\nset: \xCE\xB1\n");
        Server.Serve("/alpha/loc/de/alphabets.txt", "latin: Lateinisch\n");
        // Alphabets carries a locale and an extra attribute that a download must keep.
        WriteText(
            Cfg,
            "<?xml version=\"1.0\"?><Config><UCD><Alphabets Locale=\"de\" Other=\"kept\"/></UCD></Config>");
        // The UCD base has no trailing slash and the alphabet base has one; the requested paths
        // show a single slash either way.
        WriteUcdSources(Cfg, TQXUcdSources{Server.Url("/ucd"), Server.Url("/alpha/")});
    }
};

TQXUcdDownload All() {
    // Every switch is on, so all five files are fetched.
    return TQXUcdDownload{true, true, true, true, true};
}

} // namespace

TEST(UcdDownload, FetchesEverythingAndRewritesTheCaches) {
    TDownloadFixture F;
    TQXCharList Chars;
    Chars.SetCount(0x50);
    Chars.SetChecked(0x41, true);
    // Requests come in order: categories, character data, blocks, alphabets, then the names for
    // the configured locale de.
    EXPECT_TRUE(LoadUcdDataFromWeb(Chars, F.Cfg, All()));
    EXPECT_EQ(
        F.Server.Requests(),
        (std::vector<std::string>{"/ucd/PropertyValueAliases.txt", "/ucd/UnicodeData.txt", "/ucd/Blocks.txt",
                                  "/alpha/data/alphabets.txt", "/alpha/loc/de/alphabets.txt"}));
    // The table is fitted to 0x4DBF + 1 entries, and the bit set before the download is kept.
    EXPECT_EQ(Chars.Count(), 0x4DC0u);
    EXPECT_TRUE(Chars.GetChecked(0x41));
    EXPECT_TRUE(Chars.IsLetter(0x41));
    EXPECT_EQ(Names(Chars.Blocks()).front(), "Control characters");

    // The caches hold what arrived: a fresh start reads the same table.
    TQXCharList Next;
    LoadUcdData(Next, F.Cfg, "");
    EXPECT_EQ(Next.Blocks(), Chars.Blocks());
    for (UCS4Char C : {0x07u, 0x41u, 0x300u, 0x3400u})
        EXPECT_EQ(Next.GetCategoryName(C), Chars.GetCategoryName(C)) << std::hex << C;

    TQXAlphabetList Alphabets;
    Alphabets.LoadFromXml(F.Cfg, UcdAlphabetsPath);
    // latin gets its German name, while greek, absent from the names file, keeps its own.
    EXPECT_EQ(Names(Alphabets), (std::vector<std::string>{"Lateinisch", "Greek"}));
    EXPECT_NE(ReadText(F.Cfg).find("<Alphabets Locale=\"de\" Other=\"kept\">"), std::string::npos);
}

TEST(UcdDownload, NoAnswerChangesNothing) {
    // 404 for every file; the connection broken mid-body; a server that is gone.
    enum TFault { NotFound, Closed, Dead };
    // Each fault gets a fresh fixture with caches written beforehand, so every failure is compared
    // with the same state.
    for (TFault Fault : {NotFound, Closed, Dead}) {
        TDownloadFixture F;
        TQXCharList Chars;
        LoadFixtures(Chars);
        auto Blocks = Text(BlocksText);
        Chars.Blocks().LoadFromStream(Blocks, false);
        Chars.Categories()[1].Color = 0x111111;
        Chars.Categories().SaveToXml(F.Cfg, UcdCategoriesPath);
        Chars.SaveToXml(UcdXmlFileName(F.Cfg), UcdRepertoirePath);
        Chars.Blocks().SaveToXml(UcdXmlFileName(F.Cfg), UcdBlocksPath);
        if (Fault == NotFound) WriteUcdSources(F.Cfg, {F.Server.Url("/nothing/"), F.Server.Url("/nothing/")});
        // A base ending in "?" turns each file name into a query. The redirect points at /close,
        // whose route ignores the query, so every file costs two requests and ends with a broken
        // body.
        if (Fault == Closed)
            WriteUcdSources(F.Cfg, {F.Server.Url("/redirect/close?"), F.Server.Url("/redirect/close?")});
        // Stopping the server makes every connection fail, so request counts are not checked for
        // this case.
        if (Fault == Dead) F.Server.Stop();
        const std::string CfgBefore = ReadText(F.Cfg), UcdBefore = ReadText(UcdXmlFileName(F.Cfg));
        const std::vector<uint8_t> EntriesBefore = Entries(Chars);
        const TQXBlockList BlocksBefore = Chars.Blocks();
        const std::vector<TQXCategory> CatsBefore(Chars.Categories().begin(), Chars.Categories().end());

        // A failure of any file leaves the table, blocks, categories and both cache files exactly
        // as they were.
        EXPECT_FALSE(LoadUcdDataFromWeb(Chars, F.Cfg, All())) << Fault;
        EXPECT_EQ(ReadText(F.Cfg), CfgBefore) << Fault;
        EXPECT_EQ(ReadText(UcdXmlFileName(F.Cfg)), UcdBefore) << Fault;
        EXPECT_EQ(Entries(Chars), EntriesBefore) << Fault;
        EXPECT_EQ(Chars.Blocks(), BlocksBefore) << Fault;
        EXPECT_EQ(std::vector<TQXCategory>(Chars.Categories().begin(), Chars.Categories().end()), CatsBefore)
            << Fault;
        // Four files asked (not the locale), each through a redirect when the connection breaks.
        if (Fault != Dead) {
            EXPECT_EQ(F.Server.Requests().size(), Fault == NotFound ? 4u : 8u) << Fault;
        }
    }
}

TEST(UcdDownload, SwitchesChooseTheFiles) {
    TDownloadFixture F;
    TQXCharList Chars;
    // Category without Chars fetches nothing for categories.
    EXPECT_TRUE(LoadUcdDataFromWeb(Chars, F.Cfg, TQXUcdDownload{true, false, false, true, false}));
    // Only Blocks.txt is requested. Here the test expects Basic Latin first, without the Control
    // characters block of the full download.
    EXPECT_EQ(F.Server.Requests(), std::vector<std::string>{"/ucd/Blocks.txt"});
    EXPECT_EQ(Names(Chars.Blocks()).front(), "Basic Latin");
    EXPECT_EQ(Chars.Count(), 0x4DC0u) << "fitted to the blocks";
    EXPECT_EQ(Chars.Categories().size(), 1u);

    // With an empty locale the names are asked for at "loc//alphabets.txt"; no line matches then.
    WriteText(F.Cfg, "<Config><UCD><Alphabets Locale=\"\"/></UCD></Config>");
    // The alphabet base now lacks its trailing slash, while the UCD base has one.
    WriteUcdSources(F.Cfg, TQXUcdSources{F.Server.Url("/ucd/"), F.Server.Url("/alpha")});
    // The names file for the empty locale has no key that matches, so the saved names stay Latin
    // and Greek.
    F.Server.Serve("/alpha/loc//alphabets.txt", "other: Other\n");
    EXPECT_TRUE(LoadUcdDataFromWeb(Chars, F.Cfg, TQXUcdDownload{false, false, false, false, true}));
    EXPECT_EQ(F.Server.Requests().back(), "/alpha/loc//alphabets.txt");
    TQXAlphabetList Alphabets;
    Alphabets.LoadFromXml(F.Cfg, UcdAlphabetsPath);
    EXPECT_EQ(Names(Alphabets), (std::vector<std::string>{"Latin", "Greek"}));
}

TEST(UcdDownload, CategoriesWithoutCharactersRemapTheTable) {
    TTempDir Dir;
    const std::string Cfg = Dir / "quorix.cfg";
    QXTest::TLocalHttpServer Server; // serves the categories, not UnicodeData.txt
    Server.Serve("/ucd/PropertyValueAliases.txt", AliasesText);
    WriteUcdSources(Cfg, TQXUcdSources{Server.Url("/ucd/"), Server.Url("/alpha/")});
    TQXCharList Chars;
    Chars.Categories().IndexOfGc("Zs", true);
    Chars.Categories().IndexOfGc("Lu", true);
    Chars.SetCount(0x42);
    Chars.SetCategory(0x20, 1);
    // In the old table, index 1 is Zs for the space and index 2 is Lu for A.
    Chars.SetCategory(0x41, 2);
    // UnicodeData.txt and Blocks.txt answer 404, so the call fails. Yet the fetched categories are
    // saved to the configuration with 11 entries, the table's entries are remapped to the new
    // indexes, and ucd.xml is not created.
    EXPECT_FALSE(LoadUcdDataFromWeb(Chars, Cfg, TQXUcdDownload{false, false, true, true, false}));
    // The entries keep meaning space and capital letter under the new category indexes.
    EXPECT_EQ(Chars.GetCategoryName(0x20), "Space Separator");
    EXPECT_EQ(Chars.GetCategoryName(0x41), "Uppercase Letter");
    EXPECT_TRUE(Chars.IsLetter(0x41));
    EXPECT_EQ(Chars.GetCategory(0), 0);
    EXPECT_FALSE(std::filesystem::exists(UcdXmlFileName(Cfg)));
    TQXCategoryList Cached;
    Cached.LoadFromXml(Cfg, UcdCategoriesPath);
    EXPECT_EQ(Cached.size(), 11u);
}

TEST(UcdDownload, CancelLeavesTableAndCachesAsTheyWere) {
    // Five requests, one step each; a cancel at any of them (or before) changes nothing.
    struct TCancelAtStep : IQXProgressListener {
        // Must point at the progress the listener is attached to before Start is called.
        TQXProgress* Progress = nullptr;
        // At is the step that triggers the cancel, with 0 meaning at Start; Steps counts the steps
        // seen so far.
        int64_t At = 0, Steps = 0;
        std::vector<std::string> Texts;
        void Start(int64_t) override {
            if (At == 0) Progress->CancelFlag().Set();
        }
        void Step(int64_t) override {
            if (++Steps == At) Progress->CancelFlag().Set();
        }
        // Receives the URL of each request, so its count matches the requests made.
        void Text(const std::string& Url) override { Texts.push_back(Url); }
        void Stop(bool, int64_t) override {}
    };
    // 0 cancels before any request, 2 after the second, and 5 after the last download but before
    // anything is committed.
    for (int64_t At : {0, 2, 5}) {
        SCOPED_TRACE(At);
        TDownloadFixture F;
        TQXCharList Chars;
        LoadFixtures(Chars);
        Chars.SaveToXml(UcdXmlFileName(F.Cfg), UcdRepertoirePath);
        const std::string CfgBefore = ReadText(F.Cfg), UcdBefore = ReadText(UcdXmlFileName(F.Cfg));
        const std::vector<uint8_t> EntriesBefore = Entries(Chars);
        const TQXBlockList BlocksBefore = Chars.Blocks();
        TQXProgress Progress;
        TCancelAtStep Listener;
        Listener.Progress = &Progress;
        Listener.At = At;
        // A batch of one reports each request as its own step.
        Progress.SetBatch(1);
        Progress.AddListener(&Listener);
        // The cancel surfaces as EQuorixCancelled rather than as a false result.
        EXPECT_THROW(LoadUcdDataFromWeb(Chars, F.Cfg, All(), &Progress), EQuorixCancelled);
        EXPECT_EQ(F.Server.Requests().size(), size_t(At)) << "no request after the cancel";
        EXPECT_EQ(Listener.Texts.size(), size_t(At));
        EXPECT_EQ(ReadText(F.Cfg), CfgBefore);
        EXPECT_EQ(ReadText(UcdXmlFileName(F.Cfg)), UcdBefore);
        EXPECT_EQ(Entries(Chars), EntriesBefore);
        EXPECT_EQ(Chars.Blocks(), BlocksBefore);
    }
}
