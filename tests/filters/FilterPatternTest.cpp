/*
 * Tests a text-filter module built on pugixml. A single filter (TQXFilterData) holds a pattern
 * plus options and matches text in three modes: plain substring, whole text, or regular
 * expression. The options are case, whole, regex, neighbor settings and a file mask, and they can
 * be stored typed or as text. A list (TQXFilterList) owns the filters and hands its change handler
 * to filters as they are added. It builds a per-file work list of checked filters whose mask fits,
 * and it reads and writes the Pattern elements of a Filter node. Each test builds its own objects,
 * so no state carries between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "filters/uFilters.h"

namespace {

// Builds a filter whose second constructor argument sets its checked state to true. The three
// flags are then applied through SetOption, the same path a caller uses at run time.
std::unique_ptr<TQXFilterData> MakeFilter(const std::string& Pattern, bool Case, bool Whole, bool RegEx) {
    auto F = std::make_unique<TQXFilterData>(Pattern, true);
    F->SetOption(qxfCase, Case);
    F->SetOption(qxfWhole, Whole);
    F->SetOption(qxfRegEx, RegEx);
    return F;
}

// Records the change events a handler receives.
struct TEventLog {
    std::vector<int> Events;
    // The lambda captures this, so the log must outlive every list holding the handler; each test
    // declares Log before List so the list is destroyed first.
    TQXFilterChangeEvent Handler() {
        // Options arrive as uint8_t and are widened to int, so the recorded vector compares
        // directly with option enumerators and with QXFilterListChanged.
        return [this](uint8_t Option) { Events.push_back(Option); };
    }
};

// Patterns in list order, used to check what Add, Delete and the XML readers left behind.
std::vector<std::string> Patterns(const TQXFilterList& List) {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Count(); ++i) Result.push_back(List[i].Pattern());
    return Result;
}

// Every value of every filter as text, for comparing lists.
std::vector<std::string> AllValues(const TQXFilterList& List) {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Count(); ++i)
        for (int o = 0; o < QXFilterValueCount; ++o) Result.push_back(List[i].GetOption(TQXFilter(o)).AsString());
    return Result;
}

// Attribute names in document order, used to check the fixed attribute layout of written Pattern
// elements.
std::vector<std::string> AttributeNames(pugi::xml_node Node) {
    std::vector<std::string> Names;
    for (pugi::xml_attribute A : Node.attributes()) Names.push_back(A.name());
    return Names;
}

} // namespace

// ---- Matching ----

struct TMatchCase {
    // One row of the matching table: a filter setup, a subject text and the expected
    // GetMainFiltered result.
    const char* Pattern;
    bool Case, Whole, RegEx;
    const char* Text;
    bool Expected;
};

TEST(FilterPatternMatch, ModesAndOptions) {
    // Plain mode folds only A-Z, so é never meets É, while expressions fold Unicode. An empty
    // plain pattern matches nothing, but an empty whole pattern matches empty text. In regex mode
    // Whole adds word boundaries, so dog fails in dogma, and ^ and $ work per line. An empty match
    // does not count: x* fails on abc but succeeds on axc, where it consumes the x.
    const TMatchCase Cases[] = {
        // Plain substring search; without Case only A-Z fold.
        {"abc", false, false, false, "xxABCxx", true},
        {"abc", true, false, false, "xxabcxx", true},
        {"abc", true, false, false, "xxABCxx", false},
        {"abc", false, false, false, "xxABxCx", false},
        {"", false, false, false, "abc", false},
        {"", false, false, false, "", false},
        {"\xC3\xA9", false, false, false, "caf\xC3\x89", false}, // é does not fold to É
        {"\xC3\xA9", false, false, false, "caf\xC3\xA9", true},
        {"\xD0\xBF\xD1\x80\xD0\xB8", false, false, false, "\xD0\x9F\xD0\xA0\xD0\x98", false}, // Cyrillic: no folding
        // Whole text, not a substring.
        {"abc", false, true, false, "ABC", true},
        {"abc", false, true, false, "ABC ", false},
        {"abc", false, true, false, "xabc", false},
        {"abc", true, true, false, "ABC", false},
        {"abc", true, true, false, "abc", true},
        {"\xC3\xA9", false, true, false, "\xC3\x89", false},
        {"", false, true, false, "", true},
        // Regular expressions: caseless, multi-line, whole as a word, empty matches do not count.
        {"cat|dog", false, true, true, "hot dog stand", true},
        {"cat|dog", false, true, true, "dogma", false},
        {"cat|dog", false, true, true, "HOT DOG", true},
        {"cat|dog", false, false, true, "dogma", true},
        {"^a", false, false, true, "xyz\nAbc", true},
        {"^a", true, false, true, "xyz\nAbc", false},
        {"^a", false, false, true, "x a", false},
        {"b$", false, false, true, "ab\ncd", true},
        {"x*", false, false, true, "abc", false},
        {"x*", false, false, true, "axc", true},
        {"", false, true, true, "abc", false}, // "\b()\b" can only match empty
        {"\xC3\xA9", false, false, true, "\xC3\x89", true}, // Unicode folding in expressions
        {"^.$", false, false, true, "\xE2\x82\xAC", true},   // one code point, not three bytes
        {"dog", false, true, true, "\xC3\xA9" "dog", false}, // é is a word character
    };
    for (const TMatchCase& C : Cases) {
        auto F = MakeFilter(C.Pattern, C.Case, C.Whole, C.RegEx);
        // The message carries every input so a failing row of the table can be found.
        EXPECT_EQ(F->GetMainFiltered(C.Text), C.Expected)
            << "pattern '" << C.Pattern << "' text '" << C.Text << "' case " << C.Case << " whole " << C.Whole
            << " regex " << C.RegEx;
    }
}

// Invalid UTF-8 in the subject yields a plain result instead of an error. The valid abc between
// stray bytes still matches, and . does not treat a lone \xFF or \x80 as a character.
TEST(FilterPatternMatch, InvalidUtf8SubjectNeverFails) {
    auto F = MakeFilter("abc", false, false, true);
    EXPECT_TRUE(F->GetMainFiltered("\xFF" "abc\xC3"));
    EXPECT_FALSE(F->GetMainFiltered("\xFF\xFE\xC3"));
    auto Any = MakeFilter(".", false, false, true);
    EXPECT_FALSE(Any->GetMainFiltered("\xFF\x80"));
}

// Compilation is lazy and happens on the first match, which throws ERegExError with the offset in
// the message. Offset 4 is the end of the four-character pattern (abc, where the closing
// parenthesis was expected.
TEST(FilterPatternMatch, RegExErrors) {
    auto F = MakeFilter("(abc", false, false, true);
    try {
        F->GetMainFiltered("abc");
        ADD_FAILURE() << "no error";
    } catch (const ERegExError& E) {
        EXPECT_STREQ(E.what(), "Error in regular expression at offset 4: missing closing parenthesis");
    }
    // After the failed compile, a new pattern compiles fresh and matches.
    F->SetPattern("abc");
    EXPECT_TRUE(F->GetMainFiltered("xabcx")) << "a failed compile leaves nothing behind";

    // An empty pattern throws in regex mode, whereas the table shows an empty plain pattern just
    // returns false.
    auto Empty = MakeFilter("", false, false, true);
    try {
        Empty->GetMainFiltered("abc");
        ADD_FAILURE() << "no error";
    } catch (const ERegExError& E) {
        EXPECT_STREQ(E.what(), "A regular expression specified in RegEx is required");
    }
    auto Plain = MakeFilter("(abc", false, false, false);
    EXPECT_TRUE(Plain->GetMainFiltered("x(abc")) << "plain mode takes the pattern literally";
}

// The compiled expression follows Case, Pattern, Whole and RegEx, so each change is seen by the
// next match.
TEST(FilterPatternMatch, CompiledExpressionFollowsChanges) {
    auto F = MakeFilter("abc", false, false, true);
    EXPECT_TRUE(F->GetMainFiltered("xABCx"));
    F->SetOption(qxfCase, true);
    EXPECT_FALSE(F->GetMainFiltered("xABCx"));
    F->SetPattern("ABC");
    EXPECT_TRUE(F->GetMainFiltered("xABCx"));
    F->SetOption(qxfWhole, true);
    EXPECT_FALSE(F->GetMainFiltered("xABCx"));
    // With Whole on, ABC matches only as a separate word, so the spaced text passes where xABCx
    // failed.
    EXPECT_TRUE(F->GetMainFiltered("x ABC x"));
    // StoreOption fires no change event, yet the next match uses the new pattern, so recompiling
    // cannot depend on events.
    F->StoreOption(qxfPattern, "x"); // a reader's store, no event: still recompiled
    EXPECT_TRUE(F->GetMainFiltered("a x b"));
    // With RegEx off, Whole means the entire text must equal x, so the subject a x b fails.
    F->SetOption(qxfRegEx, false);
    EXPECT_FALSE(F->GetMainFiltered("a x b")) << "plain whole text now";
}

TEST(FilterPatternMatch, IgnoresCheckedAndMaskButFileNameVariantDoesNot) {
    auto F = MakeFilter("abc", false, false, false);
    F->SetChecked(false);
    F->SetOption(qxfFileMask, "*.txt");
    EXPECT_TRUE(F->GetMainFiltered("abc"));
    EXPECT_FALSE(F->GetFilteredWithFileName("abc", ""));
    EXPECT_TRUE(F->GetFilteredWithFileName("abc", "C:\\data\\a.TXT"));
    EXPECT_TRUE(F->GetFilteredWithFileName("abc", "/data/a.txt"));
    EXPECT_FALSE(F->GetFilteredWithFileName("abc", "C:\\data\\a.bin"));
    EXPECT_FALSE(F->GetFilteredWithFileName("xyz", "C:\\data\\a.txt"));
    EXPECT_FALSE(F->GetFilteredWithFileName("abc", "/data/x.txt/a.bin")) << "only the name part counts";
    F->SetOption(qxfFileMask, "*.*");
    // An empty file name fails here even with *.*, although MatchesFilterMask alone accepts an
    // empty name against *.*.
    EXPECT_FALSE(F->GetFilteredWithFileName("abc", "")) << "an empty name never passes";
}

// Values kept as text (as read from XML) convert when used.
TEST(FilterPatternMatch, TextValuesConvertWhenUsed) {
    // Stored words convert case-insensitively (True, YES, No), and integers count as true when
    // nonzero, so -1 is true.
    const std::pair<const char*, bool> Words[] = {
        {"True", true}, {"false", false}, {"YES", true}, {"No", false}, {"1", true}, {"0", false}, {"-1", true}};
    for (const auto& [Word, CaseOn] : Words) {
        auto F = MakeFilter("abc", false, false, false);
        F->StoreOption(qxfCase, Word);
        // Case on stops abc from matching ABC, hence the expected result is the inverse of the
        // word's value.
        EXPECT_EQ(F->GetMainFiltered("ABC"), !CaseOn) << Word;
    }
    // Storing a bad word succeeds; the EConvertError only appears when the match reads the value.
    // An empty string and 1x fail like maybe.
    for (const char* Bad : {"maybe", "", "1x"}) {
        auto F = MakeFilter("abc", false, false, false);
        F->StoreOption(qxfWhole, Bad);
        EXPECT_THROW(F->GetMainFiltered("abc"), EConvertError) << "'" << Bad << "'";
    }
    auto F = MakeFilter("abc", false, false, false);
    // Neigbor is stored as text and parsed as a signed integer on read, so -3 comes back as -3 and
    // two throws.
    F->StoreOption(qxfNeigbor, "-3");
    EXPECT_EQ(F->Neigbor(), -3);
    F->StoreOption(qxfNeigbor, "two");
    EXPECT_THROW(F->Neigbor(), EConvertError);
}

// ---- File masks and the work list ----

TEST(FilterPatternMask, Masks) {
    // Masks compare without case, so [a-c] accepts B and [!a] rejects A. A ? needs exactly one
    // character, and *.* accepts names with no dot, including the empty name.
    const struct {
        const char* Name;
        const char* Mask;
        bool Expected;
    } Cases[] = {
        {"a.TXT", "*.txt", true},   {"a.bin", "*.txt", false},  {"a.txt.bak", "*.txt", false},
        {"README", "*.*", true},    {"", "*.*", true},          {"README", "*", true},
        {"b.dat", "[a-c]*", true},  {"B.dat", "[a-c]*", true},  {"d.dat", "[a-c]*", false},
        {"abc", "[!a]*", false},    {"xbc", "[!a]*", true},     {"Abc", "[!a]*", false},
        {"ab", "a?", true},         {"a", "a?", false},         {"abc", "a?", false},
        {"a1.dat", "a[0-9x].dat", true}, {"ax.dat", "a[0-9x].dat", true}, {"ay.dat", "a[0-9x].dat", false},
        {"data.bin", "d*a.b*", true}, {"dat.bin", "d*x*", false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MatchesFilterMask(C.Name, C.Mask), C.Expected) << C.Name << " vs " << C.Mask;
}

// PrepareWork rebuilds the work list from checked filters whose mask fits the file name, keeping
// list order. Off is unchecked, and Broken's Checked text fails to convert, so both are left out
// without an error.
TEST(FilterPatternMask, WorkListHoldsEnabledMatchingFiltersInOrder) {
    TQXFilterList List;
    TQXFilterData& Txt = List.Add(std::make_unique<TQXFilterData>("this", true));
    Txt.SetOption(qxfFileMask, "*.txt");
    TQXFilterData& Off = List.Add(std::make_unique<TQXFilterData>("off", false));
    TQXFilterData& All = List.Add(std::make_unique<TQXFilterData>("all", true));
    TQXFilterData& Broken = List.Add(std::make_unique<TQXFilterData>("broken", true));
    Broken.StoreOption(qxfChecked, "maybe"); // does not convert: left out, no error
    TQXFilterData& Bin = List.Add(std::make_unique<TQXFilterData>("b", true));
    Bin.SetOption(qxfFileMask, "*.bin");

    auto Work = [&] {
        std::vector<const TQXFilterData*> W;
        for (int i = 0; i < List.WorkCount(); ++i) W.push_back(&List.GetWorkItem(i));
        return W;
    };
    List.PrepareWork("C:\\data\\a.TXT");
    EXPECT_EQ(Work(), (std::vector<const TQXFilterData*>{&Txt, &All}));
    List.PrepareWork("C:\\data\\a.bin");
    // The second call replaces the previous work list instead of appending, so Txt drops out for
    // a.bin.
    EXPECT_EQ(Work(), (std::vector<const TQXFilterData*>{&All, &Bin})) << "rebuilt, not extended";
    // Only README counts as the name; the x.txt directory does not satisfy *.txt.
    List.PrepareWork("/home/x.txt/README");
    EXPECT_EQ(Work(), (std::vector<const TQXFilterData*>{&All}));
    List.PrepareWork("D:notes.txt");
    EXPECT_EQ(Work(), (std::vector<const TQXFilterData*>{&Txt, &All}));
    // GetWorkItem checks its index against WorkCount in both directions and throws
    // std::out_of_range.
    EXPECT_THROW(List.GetWorkItem(2), std::out_of_range);
    EXPECT_THROW(List.GetWorkItem(-1), std::out_of_range);
    (void)Off;

    // WorkMatch scans the work list from the last PrepareWork, here Txt then All, and returns the
    // first filter that matches. For all this, both this and all match, so Txt wins.
    EXPECT_EQ(List.WorkMatch("all"), &All);
    EXPECT_EQ(List.WorkMatch("all this"), &Txt) << "the first match in list order";
    EXPECT_FALSE(List.WorkMatches("nothing"));
    Txt.SetChecked(false);
    All.SetChecked(false);
    // With both matching filters unchecked, the rebuilt list is empty and WorkMatches returns
    // false.
    List.PrepareWork("a.txt");
    EXPECT_EQ(List.WorkCount(), 0);
    EXPECT_FALSE(List.WorkMatches("all")) << "an empty work list matches nothing";
}

// ---- Construction and events ----

TEST(FilterPatternData, ConstructorTakesValuesInOrdinalOrder) {
    // The expected row is indexed by option ordinal: nine values, where the constructor's checked
    // argument feeds Checked and the rest are defaults. Neigbor is stored as an integer, not a
    // Boolean.
    TQXFilterData Defaults("p", false);
    const TQXVariant Expected[] = {"p", false, false, false, false, 0, true, false, "*.*"};
    for (int o = 0; o < QXFilterValueCount; ++o) EXPECT_EQ(Defaults.GetOption(TQXFilter(o)), Expected[o]) << o;
    EXPECT_TRUE(Defaults.GetOption(qxfNeigbor).IsInt());
    EXPECT_FALSE(Defaults.Checked());

    // Values go to the options of the set in ordinal order; when they run out, Booleans become
    // true and the others take their defaults.
    TQXFilterData F("p", FilterOption(qxfFileMask) | FilterOption(qxfWhole) | FilterOption(qxfNeigbor) |
                             FilterOption(qxfNeigborMain) | FilterOption(qxfNeigborTween),
                    {false, 7, false}, true);
    // The set, in ordinal order, is Whole, Neigbor, NeigborMain, NeigborTween and FileMask. The
    // values false, 7 and false go to the first three, NeigborTween gets true as a Boolean without
    // a value, and FileMask keeps *.*. Case and RegEx lie outside the set and stay false.
    EXPECT_EQ(F.GetOption(qxfCase), TQXVariant(false)) << "not in the set";
    EXPECT_EQ(F.GetOption(qxfWhole), TQXVariant(false));
    EXPECT_EQ(F.GetOption(qxfRegEx), TQXVariant(false));
    EXPECT_EQ(F.GetOption(qxfNeigbor), TQXVariant(7));
    EXPECT_EQ(F.GetOption(qxfNeigborMain), TQXVariant(false));
    EXPECT_EQ(F.GetOption(qxfNeigborTween), TQXVariant(true)) << "Boolean without a value";
    EXPECT_EQ(F.GetOption(qxfFileMask).AsString(), "*.*") << "string without a value";
    EXPECT_TRUE(F.Checked());

    // An empty value list still applies the set: the Boolean Case becomes true and the integer
    // Neigbor becomes 0.
    TQXFilterData NoValues("p", FilterOption(qxfCase) | FilterOption(qxfNeigbor), {}, true);
    EXPECT_EQ(NoValues.GetOption(qxfCase), TQXVariant(true));
    EXPECT_EQ(NoValues.GetOption(qxfNeigbor), TQXVariant(0));

    // RegEx takes the only slot in the set, so 5 and x are dropped and Neigbor and FileMask keep
    // their defaults.
    TQXFilterData Extra("p", FilterOption(qxfRegEx), {true, 5, "x"}, true);
    EXPECT_EQ(Extra.GetOption(qxfRegEx), TQXVariant(true));
    EXPECT_EQ(Extra.GetOption(qxfNeigbor), TQXVariant(0)) << "surplus values are ignored";
    EXPECT_EQ(Extra.GetOption(qxfFileMask).AsString(), "*.*");
}

// SetOption compares the new value with the current one and fires the handler with the option's
// ordinal only when they differ. Writing defaults fires nothing, and a repeated Case true fires
// once.
TEST(FilterPatternEvents, SetOptionFiresOnlyOnChange) {
    TEventLog Log;
    TQXFilterList List;
    List.FOnChange = Log.Handler();
    TQXFilterData& F = List.Add(std::make_unique<TQXFilterData>("p", true));
    F.SetOption(qxfCase, false);   // the default
    F.SetPattern("p");
    F.SetChecked(true);
    F.SetOption(qxfNeigbor, 0);
    F.SetOption(qxfFileMask, "*.*");
    EXPECT_TRUE(Log.Events.empty());
    F.SetOption(qxfCase, true);
    F.SetOption(qxfCase, true);
    F.SetPattern("q");
    F.SetChecked(false);
    F.SetOption(qxfNeigbor, -2);
    F.SetOption(qxfFileMask, "*.txt");
    EXPECT_EQ(Log.Events, (std::vector<int>{qxfCase, qxfPattern, qxfChecked, qxfNeigbor, qxfFileMask}));
    EXPECT_EQ(F.GetOption(qxfNeigbor), TQXVariant(-2));
    EXPECT_EQ(F.Pattern(), "q");
    // Neigbor has no range check; any integer is kept.
    F.SetOption(qxfNeigbor, 1000); // not validated
    EXPECT_EQ(F.Neigbor(), 1000);
}

// The list's handler is handed to a filter when it is added, so a handler assigned afterward does
// not reach Early.
TEST(FilterPatternEvents, ListEvents) {
    TEventLog Log;
    TQXFilterList List;
    TQXFilterData& Early = List.Add(std::make_unique<TQXFilterData>("early", true));
    List.FOnChange = Log.Handler();
    Early.SetPattern("changed");
    EXPECT_TRUE(Log.Events.empty()) << "a handler assigned later does not reach filters already in the list";

    // Add with no argument appends a filter whose every value is empty.
    TQXFilterData& Blank = List.Add();
    for (int o = 0; o < QXFilterValueCount; ++o) EXPECT_TRUE(Blank.GetOption(TQXFilter(o)).IsEmpty()) << o;
    TQXFilterData& Disabled = List.Add(std::make_unique<TQXFilterData>("off", FilterOption(qxfNeigbor), std::vector<TQXVariant>{3}, false));
    EXPECT_TRUE(Log.Events.empty()) << "Add fires nothing";

    // AddCopy appends a copy of the values but sets the copy checked, and it fires
    // QXFilterListChanged, which plain Add does not.
    TQXFilterData& Copy = List.AddCopy(Disabled);
    EXPECT_EQ(Log.Events, (std::vector<int>{QXFilterListChanged}));
    EXPECT_TRUE(Copy.Checked());
    EXPECT_FALSE(Disabled.Checked());
    EXPECT_EQ(Copy.Pattern(), "off");
    EXPECT_EQ(Copy.Neigbor(), 3);
    EXPECT_EQ(List.Count(), 4);
    EXPECT_EQ(&List[3], &Copy);

    Log.Events.clear();
    Copy.SetPattern("copy");
    EXPECT_EQ(Log.Events, (std::vector<int>{qxfPattern})) << "the copy has the list's handler";

    Log.Events.clear();
    // Delete removes the given filter by address and fires QXFilterListChanged; the remaining
    // filters keep their order.
    List.Delete(&Blank);
    EXPECT_EQ(Log.Events, (std::vector<int>{QXFilterListChanged}));
    EXPECT_EQ(Patterns(List), (std::vector<std::string>{"changed", "off", "copy"}));
}

// ---- XML ----

TEST(FilterPatternXml, ReadFromNode) {
    // ReadFromNode replaces the list, fires no event and takes only direct Pattern children that
    // have text. Empty and self-closing Patterns, nested ones and other elements are skipped. A
    // missing or unknown Enabled counts as enabled, while False, no and 0 disable. Other
    // attributes are stored as text and converted when used, and missing ones take defaults,
    // NeigborMain being true.
    pugi::xml_document Doc;
    ASSERT_TRUE(Doc.load_string(R"(<Filter>
        <Pattern>plain</Pattern>
        <Pattern Enabled="False" Case="yes" Neigbor="+2" NeigborMain="0" FileMask="*.txt">second</Pattern>
        <Pattern Enabled="True"></Pattern>
        <Pattern Enabled="no"/>
        <Group><Pattern>nested</Pattern></Group>
        <Other>other</Other>
        <Pattern Enabled="maybe" Whole="sometimes">third</Pattern>
        <Pattern Enabled="0" RegEx="TRUE">&lt;a&amp;b&gt;</Pattern>
        </Filter>)"));
    TEventLog Log;
    TQXFilterList List;
    List.Add(std::make_unique<TQXFilterData>("old", true));
    List.FOnChange = Log.Handler();
    List.ReadFromNode(Doc.child("Filter"));
    EXPECT_TRUE(Log.Events.empty());
    ASSERT_EQ(Patterns(List), (std::vector<std::string>{"plain", "second", "third", "<a&b>"}));

    const TQXFilterData& Plain = List[0];
    EXPECT_TRUE(Plain.Checked()) << "no Enabled: enabled";
    EXPECT_FALSE(Plain.BoolOption(qxfCase));
    EXPECT_EQ(Plain.Neigbor(), 0);
    EXPECT_TRUE(Plain.BoolOption(qxfNeigborMain));
    EXPECT_FALSE(Plain.BoolOption(qxfNeigborTween));
    EXPECT_EQ(Plain.GetOption(qxfFileMask).AsString(), "*.*");

    const TQXFilterData& Second = List[1];
    EXPECT_FALSE(Second.Checked());
    EXPECT_TRUE(Second.BoolOption(qxfCase));
    EXPECT_EQ(Second.Neigbor(), 2);
    EXPECT_FALSE(Second.BoolOption(qxfNeigborMain));
    EXPECT_EQ(Second.GetOption(qxfFileMask).AsString(), "*.txt");

    EXPECT_TRUE(List[2].Checked()) << "an unknown word for Enabled: enabled";
    // Whole=sometimes was stored without complaint and only fails once a match reads it.
    EXPECT_THROW(List[2].GetMainFiltered("third"), EConvertError) << "Whole does not convert";
    EXPECT_FALSE(List[3].Checked());
    EXPECT_TRUE(List[3].BoolOption(qxfRegEx));

    List[0].SetPattern("x");
    EXPECT_EQ(Log.Events, (std::vector<int>{qxfPattern})) << "read filters carry the list's handler";
}

TEST(FilterPatternXml, WriteToNodeLayoutAndValuesAsRead) {
    // WriteToNode appends one Pattern per filter after the existing children. Attributes come in
    // fixed ordinal order, Booleans are written as True or False, and the pattern is the element
    // text, so quotes, angle brackets and ampersands come back intact.
    TQXFilterList List;
    TQXFilterData& F = List.Add(std::make_unique<TQXFilterData>("a\"<b>&'c", true));
    F.SetOption(qxfCase, true);
    F.SetOption(qxfNeigbor, -2);
    F.SetOption(qxfNeigborMain, false);
    F.SetOption(qxfFileMask, "*\"x\".txt");
    List.Add(std::make_unique<TQXFilterData>("off", false));

    pugi::xml_document Doc;
    pugi::xml_node Node = Doc.append_child("Filter");
    Node.append_child("Keep");
    List.WriteToNode(Node);
    ASSERT_EQ(std::distance(Node.children().begin(), Node.children().end()), 3) << "appends, removes nothing";
    EXPECT_STREQ(Node.first_child().name(), "Keep");
    pugi::xml_node P = Node.child("Pattern");
    EXPECT_EQ(AttributeNames(P), (std::vector<std::string>{"Enabled", "Case", "Whole", "RegEx", "Neigbor",
                                                           "NeigborMain", "NeigborTween", "FileMask"}));
    std::vector<std::string> Values;
    for (pugi::xml_attribute A : P.attributes()) Values.push_back(A.value());
    EXPECT_EQ(Values, (std::vector<std::string>{"True", "True", "False", "False", "-2", "False", "False", "*\"x\".txt"}));
    EXPECT_STREQ(P.child_value(), "a\"<b>&'c");
    EXPECT_STREQ(P.next_sibling("Pattern").attribute("Enabled").value(), "False");

    // Texts read are written back as read.
    pugi::xml_document In;
    // Values read as text are written back unchanged (yes, +3, 1), Enabled is written as True, and
    // attributes absent on input are written with their defaults.
    ASSERT_TRUE(In.load_string(R"(<Filter><Pattern Enabled="yes" Case="yes" Neigbor="+3" NeigborTween="1">p</Pattern></Filter>)"));
    TQXFilterList Read;
    Read.ReadFromNode(In.child("Filter"));
    pugi::xml_document Out;
    Read.WriteToNode(Out.append_child("Filter"));
    pugi::xml_node Q = Out.child("Filter").child("Pattern");
    EXPECT_STREQ(Q.attribute("Enabled").value(), "True");
    EXPECT_STREQ(Q.attribute("Case").value(), "yes");
    EXPECT_STREQ(Q.attribute("Neigbor").value(), "+3");
    EXPECT_STREQ(Q.attribute("NeigborTween").value(), "1");
    EXPECT_STREQ(Q.attribute("Whole").value(), "False");
    EXPECT_STREQ(Q.attribute("NeigborMain").value(), "True");
}

TEST(FilterPatternXml, ClipboardRoundTrip) {
    // GetAsXml produces a bare Filter root with no declaration and no attributes. LoadFromText
    // replaces the list, clears FPresetName and fires no event. The values survive in full,
    // including multi-byte UTF-8, a four-byte character, markup characters and leading or trailing
    // blanks.
    TQXFilterList List;
    TQXFilterData& A = List.Add(std::make_unique<TQXFilterData>("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true));
    A.SetOption(qxfRegEx, true);
    A.SetOption(qxfWhole, true);
    A.SetOption(qxfFileMask, "\xE6\x97\xA5*.txt");
    TQXFilterData& B = List.Add(std::make_unique<TQXFilterData>("a < b & \"c\" \xF0\x9F\x98\x80", false));
    B.SetOption(qxfNeigbor, -5);
    B.SetOption(qxfNeigborTween, true);
    B.SetOption(qxfCase, true);
    List.Add(std::make_unique<TQXFilterData>(" lead and trail ", true));

    const std::string Xml = List.GetAsXml();
    EXPECT_NE(Xml.rfind("<Filter>", 0), std::string::npos) << Xml;
    EXPECT_EQ(Xml.find("<?xml"), std::string::npos);
    pugi::xml_document Parsed;
    ASSERT_TRUE(Parsed.load_string(Xml.c_str()));
    EXPECT_TRUE(AttributeNames(Parsed.first_child()).empty());

    TQXFilterList Copy;
    Copy.FPresetName = "Stored";
    Copy.Add(std::make_unique<TQXFilterData>("replaced", true));
    TEventLog Log;
    Copy.FOnChange = Log.Handler();
    ASSERT_TRUE(Copy.LoadFromText(Xml));
    EXPECT_TRUE(Copy.FPresetName.empty());
    EXPECT_TRUE(Log.Events.empty());
    EXPECT_EQ(AllValues(Copy), AllValues(List));
    EXPECT_TRUE(Copy[0].GetMainFiltered("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!"));
    EXPECT_EQ(Copy[1].Neigbor(), -5);
    EXPECT_FALSE(Copy[1].Checked());
}

// A pattern of blanks only (two blanks, to find doubled spaces) must survive the clipboard form:
// a parser that drops whitespace-only text would leave it empty, and the reader would skip it.
TEST(FilterPatternXml, BlankPatternSurvivesRoundTrip) {
    TQXFilterList List;
    // Two blanks are the whole pattern.
    List.Add(std::make_unique<TQXFilterData>("  ", true));
    TQXFilterList Copy;
    ASSERT_TRUE(Copy.LoadFromText(List.GetAsXml()));
    EXPECT_EQ(Patterns(Copy), (std::vector<std::string>{"  "}));
}

// LoadFromText needs a top-level Filter element. Empty input, plain text, a Preset alone, a Filter
// nested in Filters, or a parse error before any Filter all return false and leave the list and
// FPresetName unchanged.
TEST(FilterPatternXml, LoadFromText) {
    TQXFilterList List;
    List.FPresetName = "Kept";
    List.Add(std::make_unique<TQXFilterData>("before", true));

    for (const char* NoFilter : {"", "plain text", "<Preset Name=\"p\"/>", "<Filters><Filter><Pattern>x</Pattern></Filter></Filters>",
                                 "<a b=></a><Filter><Pattern>after error</Pattern></Filter>"}) {
        EXPECT_FALSE(List.LoadFromText(NoFilter)) << NoFilter;
        EXPECT_EQ(Patterns(List), (std::vector<std::string>{"before"})) << NoFilter;
        EXPECT_EQ(List.FPresetName, "Kept");
    }

    // Several top-level fragments are accepted; the Preset is passed over and only the first
    // Filter is read.
    ASSERT_TRUE(List.LoadFromText("<Preset Name=\"p\"><Option Name=\"x\">1</Option></Preset>\n"
                                  "<Filter><Pattern>one</Pattern><Pattern Enabled=\"False\">two</Pattern></Filter>"
                                  "<Filter><Pattern>second list</Pattern></Filter>"));
    EXPECT_EQ(Patterns(List), (std::vector<std::string>{"one", "two"})) << "the first Filter element";
    EXPECT_TRUE(List.FPresetName.empty());

    // A parse error midway keeps what was parsed before it.
    ASSERT_TRUE(List.LoadFromText("<Filter><Pattern>a</Pattern><Pattern>b</Pattern><Bad x=></Bad><Pattern>c</Pattern></Filter>"));
    EXPECT_EQ(Patterns(List), (std::vector<std::string>{"a", "b"}));
}

TEST(FilterPatternXml, FindNamedElement) {
    // With the last argument false, elements are compared by Name, folding only A-Z. An empty name
    // selects an element with neither Name nor Path, or one whose Name is empty. With the last
    // argument true, only Path counts: both sides are resolved against the current directory, dot
    // segments are removed and letter case is ignored.
    pugi::xml_document Doc;
    ASSERT_TRUE(Doc.load_string(R"(<r>
        <Filter Path="sub/list.qxp"/>
        <Filter Name="Main"/>
        <Filter/>
        <Filter Name="main" Path="/elsewhere"/>
        <Filter Name="&#xC9;cole"/>
        <Filter Name=""/>
        </r>)"));
    std::vector<pugi::xml_node> E;
    for (pugi::xml_node N : Doc.child("r").children("Filter")) E.push_back(N);
    ASSERT_EQ(E.size(), 6u);

    // An empty element list returns a null node.
    EXPECT_EQ(FindNamedElement({}, "", false), pugi::xml_node());
    EXPECT_EQ(FindNamedElement(E, "MAIN", false), E[1]) << "A-Z ignoring case, the first";
    EXPECT_EQ(FindNamedElement(E, "", false), E[2]) << "the element without Name and Path";
    EXPECT_EQ(FindNamedElement({E[0], E[5]}, "", false), E[5]) << "an empty Name attribute is a name";
    EXPECT_EQ(FindNamedElement({E[0], E[1]}, "", false), pugi::xml_node()) << "a Path element is no unnamed entry";
    EXPECT_EQ(FindNamedElement(E, "\xC3\xA9" "cole", false), pugi::xml_node()) << "only A-Z fold";
    // The Name attribute holds É as a character reference, so only the ASCII letters COLE need
    // folding.
    EXPECT_EQ(FindNamedElement(E, "\xC3\x89" "COLE", false), E[4]);
    EXPECT_EQ(FindNamedElement(E, "sub/list.qxp", false), pugi::xml_node()) << "Path is not a name";
    EXPECT_EQ(FindNamedElement(E, "none", false), pugi::xml_node());

    // The current directory resolves the relative Path sub/list.qxp, so the absolute spelling must
    // find the same element.
    const std::string Cwd = std::filesystem::current_path().string();
    EXPECT_EQ(FindNamedElement(E, Cwd + "/sub/list.qxp", true), E[0]) << "relative vs absolute";
    EXPECT_EQ(FindNamedElement(E, "./SUB/x/../List.QXP", true), E[0]);
    EXPECT_EQ(FindNamedElement(E, "/ELSEWHERE", true), E[3]);
    EXPECT_EQ(FindNamedElement(E, "Main", true), pugi::xml_node()) << "elements without Path never qualify";
    EXPECT_EQ(FindNamedElement(E, "sub/other.qxp", true), pugi::xml_node());
}
