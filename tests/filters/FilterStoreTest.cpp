// Filter lists stored in the configuration file.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestUtil.h"
#include "config/uXml.h"
#include "filters/uFilters.h"

using namespace QXTest;

namespace {

// Returns the whole file as raw bytes, so the checks below can search the XML exactly as written,
// CR and LF included.
std::string ReadText(const std::string& Name) {
    TBytes B = ReadFile(Name);
    return std::string(B.begin(), B.end());
}

// Resumes one byte past each hit, so overlapping occurrences count: "aa" in "aaa" gives 2. The
// tags searched below cannot overlap themselves, so this is a plain element count.
int Count(const std::string& Text, const std::string& Part) {
    int N = 0;
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++N;
    return N;
}

} // namespace

// Saving the unnamed list twice must keep a single element. Names match without regard to case:
// saving "Main" replaces "main", and loading "MAIN" finds it and keeps that spelling in
// FPresetName.
TEST(FilterStore, SaveAndLoadByName) {
    TTempDir Dir;
    TQXFilterList List;
    List.FCfgFileName = Dir / "q.cfg";
    // A multibyte UTF-8 pattern, checked after loading to come back byte for byte.
    List.Add(std::make_unique<TQXFilterData>("\xD0\x9F\xD1\x80\xD0\xB8", true));
    List.Add(std::make_unique<TQXFilterData>("^m_", FilterOption(qxfRegEx), std::vector<TQXVariant>{}, false));

    List.SaveToXml("", "Config\\Filters");
    List.SaveToXml("", "Config\\Filters");
    List.SaveToXml("main", "Config\\Filters");
    std::string Text = ReadText(Dir / "q.cfg");
    EXPECT_EQ(Count(Text, "<Filter>"), 1) << "the unnamed list saved twice stays one element";
    // The path "Config\\Filters" becomes nested Config and Filters elements, written after the
    // declaration with CRLF line breaks and tab indentation.
    EXPECT_EQ(Text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config>\r\n\t<Filters>"), 0u) << Text;

    List.Clear();
    List.Add(std::make_unique<TQXFilterData>("other", true));
    List.SaveToXml("Main", "Config\\Filters"); // replaces "main" in place
    Text = ReadText(Dir / "q.cfg");
    // Unnamed elements are written as "<Filter>" and named ones as "<Filter ", so a total of 2
    // proves the second save replaced an element instead of adding a third.
    EXPECT_EQ(Count(Text, "<Filter>") + Count(Text, "<Filter "), 2);
    EXPECT_NE(Text.find("<Filter Name=\"Main\">"), std::string::npos);
    EXPECT_EQ(Text.find("Name=\"main\""), std::string::npos);
    EXPECT_LT(Text.find("<Filter>"), Text.find("Name=\"Main\"")) << "kept its place after the unnamed list";

    TQXFilterList Loaded;
    Loaded.FCfgFileName = Dir / "q.cfg";
    // An unknown name returns false and leaves the list empty.
    EXPECT_FALSE(Loaded.LoadFromXml("missing", "Config\\Filters"));
    EXPECT_EQ(Loaded.Count(), 0);
    ASSERT_TRUE(Loaded.LoadFromXml("", "Config\\Filters"));
    ASSERT_EQ(Loaded.Count(), 2);
    EXPECT_EQ(Loaded[0].Pattern(), "\xD0\x9F\xD1\x80\xD0\xB8");
    // Index 1 is the regular-expression filter that was saved unchecked.
    EXPECT_FALSE(Loaded[1].Checked());
    EXPECT_TRUE(Loaded[1].BoolOption(qxfRegEx));
    ASSERT_TRUE(Loaded.LoadFromXml("MAIN", "Config\\Filters"));
    EXPECT_EQ(Loaded.FPresetName, "MAIN");
    EXPECT_EQ(Loaded[0].Pattern(), "other");
}

TEST(FilterStore, MissingOrMalformedConfiguration) {
    TTempDir Dir;
    TQXFilterList List;
    List.FCfgFileName = Dir / "none.cfg";
    EXPECT_FALSE(List.LoadFromXml("", "Config\\Filters"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "none.cfg")) << "loading never saves";

    // The Filter element is never closed, so with CRLF breaks the mismatch shows on the fourth
    // line, at "</Filters>".
    const std::string Bad = "<Config>\r\n<Filters>\r\n<Filter Name=\"x\">\r\n</Filters></Config>";
    WriteFile(Dir / "bad.cfg", TBytes(Bad.begin(), Bad.end()));
    List.FCfgFileName = Dir / "bad.cfg";
    List.Add(std::make_unique<TQXFilterData>("p", true));
    try {
        // Saving reads the existing file first, so it throws before anything is written, as the
        // check after the catch confirms.
        List.SaveToXml("x", "Config\\Filters");
        FAIL() << "saved into a malformed file";
    } catch (const EXmlError& E) {
        EXPECT_NE(std::string(E.what()).find("bad.cfg"), std::string::npos) << E.what();
        EXPECT_EQ(E.Line(), 4u) << E.what();
    }
    EXPECT_EQ(ReadText(Dir / "bad.cfg"), Bad) << "the file is left as it was";
    // Loading a malformed file throws rather than returning false.
    EXPECT_THROW(List.LoadFromXml("x", "Config\\Filters"), EXmlError);
}

TEST(FilterStore, BlanksAndLineBreaksOfPatternsSurviveTheConfiguration) {
    // Blanks, tabs and every mix of CR and LF: XML end-of-line handling would turn raw CR and CRLF
    // into LF, so these only round-trip if the save escapes them.
    const std::string Patterns[] = {"   ", "\t", "a\rb", "a\r\nb", "a\nb", "\r", " x \r"};
    TTempDir Dir;
    TQXFilterList List;
    List.FCfgFileName = Dir / "q.cfg";
    for (const std::string& P : Patterns) List.Add(std::make_unique<TQXFilterData>(P, true));
    List.SaveToXml("", "Config\\Filters");
    List.SaveToXml("other", "Config\\Filters"); // a second save reads the first list back and rewrites it

    std::string Text = ReadText(Dir / "q.cfg");
    // Every LF in the file must follow a CR, so a pattern's own line breaks can never appear raw
    // in the text.
    for (size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == '\n') {
            ASSERT_TRUE(i > 0 && Text[i - 1] == '\r') << "a bare LF at " << i;
        }
    // Both lists are checked, and the unnamed one has been through a read and rewrite by the
    // second save.
    for (const char* Name : {"", "other"}) {
        TQXFilterList Loaded;
        Loaded.FCfgFileName = Dir / "q.cfg";
        ASSERT_TRUE(Loaded.LoadFromXml(Name, "Config\\Filters"));
        ASSERT_EQ(Loaded.Count(), int(std::size(Patterns))) << Name;
        for (int i = 0; i < Loaded.Count(); ++i) EXPECT_EQ(Loaded[i].Pattern(), Patterns[i]) << Name << " #" << i;
    }
}
