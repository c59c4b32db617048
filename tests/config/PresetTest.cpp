/*
 * Tests how presets are stored in and restored from the configuration file: named presets,
 * path-linked presets, the working preset (empty name), and the clipboard text form. The fixture
 * owns a temporary folder, a configuration path inside it and a TQXList bound to that path. Each
 * test sets the list's options, save list, character ranges and filter list, then calls
 * SavePresetToXml, LoadPresetFromXml, SaveOptionsToXml or LoadPresetFromText. It then checks the
 * list's state, or re-reads the file through Stored(). Several tests loop over case tables and
 * delete the file between cases, so each case starts from an empty configuration.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "config/uXml.h"
#include "engine/uPresets.h"
#include "engine/uQuorix.h"
#include "TestUtil.h"

namespace {

using QXTest::TTempDir;

// Backslash-separated element path under the document root; the hand-written file in
// PresetWithOnlyScanStep shows it maps to Config/Presets.
const std::string PresetsPath = "Config\\Presets";

// Keeps document order, which SavedAttributes needs to check that the leading attributes come
// first and the option attributes follow.
std::vector<std::string> AttributeNames(pugi::xml_node Node) {
    std::vector<std::string> Names;
    for (pugi::xml_attribute A : Node.attributes()) Names.push_back(A.name());
    return Names;
}

// Writes the text byte for byte, so a test can plant an exact file and later compare it unchanged
// with ReadText.
void WriteText(const std::string& FileName, const std::string& Text) {
    QXTest::WriteFile(FileName, QXTest::TBytes(Text.begin(), Text.end()));
}

std::string ReadText(const std::string& FileName) {
    QXTest::TBytes Bytes = QXTest::ReadFile(FileName);
    return std::string(Bytes.begin(), Bytes.end());
}

// Patterns in list order, so comparisons also catch reordering, not just membership.
std::vector<std::string> Patterns(const TQXFilterList& List) {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Count(); ++i) Result.push_back(List[i].Pattern());
    return Result;
}

class PresetTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order (Dir, Cfg, List), so Cfg already holds the path
    // inside the temporary folder when List is built from it. The highest code point the tests put
    // in a range, 0x3C9, lies below the 0x400 set here.
    PresetTest() : Cfg(Dir / "quorix.cfg"), List(Cfg) { List.CharList().SetCount(0x400); }

    // The "Preset" elements of the file as it is now; the document stays open with the fixture.
    std::vector<pugi::xml_node> Stored() {
        // Reassigning FDoc on every call rereads the file, so each result reflects what the last
        // save actually wrote. FDoc also keeps that document alive while the test holds the
        // returned nodes.
        FDoc = OpenConfigDoc(Cfg);
        std::vector<pugi::xml_node> Result;
        // Only direct "Preset" children of the presets element are collected, in file order.
        for (pugi::xml_node N : FindPath(FDoc->Document(), PresetsPath).children("Preset")) Result.push_back(N);
        return Result;
    }

    // Stores a filter list of Patterns under Name and leaves it loaded and named.
    void StoreFilterList(const std::string& Name, const std::vector<std::string>& Pats) {
        TQXFilterList& Filters = List.FilterList();
        Filters.Clear();
        for (const std::string& P : Pats) Filters.Add(std::make_unique<TQXFilterData>(P, true));
        // The list is written under Name in Config\Filters before the name is set on it, so a
        // later preset save can refer to it by name.
        Filters.SaveToXml(Name, "Config\\Filters");
        Filters.FPresetName = Name;
    }

    TTempDir Dir;
    std::string Cfg;
    TQXList List;

private:
    // Holds the document that the nodes from the latest Stored() call belong to.
    IXmlDoc FDoc;
};

// Which attributes lead a stored preset, and which options follow them.
TEST_F(PresetTest, SavedAttributes) {
    // Counts the options reported active by a default TQXOptionData; the working-preset case
    // expects exactly this many option attributes, whatever the save list says.
    const int ActiveCount = [] {
        TQXOptionData Data;
        int Count = 0;
        for (int i = 0; i < QXOptionCount; ++i) Count += Data.GetActiveOptions().Contains(i);
        return Count;
    }();
    // Leading lists the attributes expected before the options, in order; OptionCount is how many
    // option attributes follow them.
    struct TCase {
        std::string Name;
        bool NameIsPath, FilterOn;
        std::string FilterName;
        std::vector<std::string> Leading;
        int OptionCount;
    };
    const std::string Path = Dir / "Game";
    const TCase Cases[] = {
        {"A", false, true, "F", {"Name", "Filter"}, 2},
        {Path, true, true, "F", {"Path", "Filter"}, 2},
        {"A", false, false, "F", {"Name"}, 2},        // filter off
        {"A", false, true, "", {"Name"}, 2},          // filter list without a name
        {"", false, true, "F", {}, ActiveCount},      // working preset: every active option
    };
    // Each case deletes the file first, so exactly one preset is stored. Filter list "F" is saved
    // every time, and only the list's name is then replaced by the case's FilterName.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name + (Case.FilterOn ? " on " : " off ") + Case.FilterName);
        std::filesystem::remove(Cfg);
        StoreFilterList("F", {"x"});
        List.FilterList().FPresetName = Case.FilterName;
        List.SetFilterOn(Case.FilterOn);
        // A save list of two options; named and path presets must then write exactly two option
        // attributes.
        List.Options().SetSaveList({qxoSubStrLen, qxoBigEndian});
        List.CharList().SetCharRange({TQXCharRange::Create(0x41, 0x5A), TQXCharRange::Create(0x100, 0x17F)});
        SavePresetToXml(List, Case.Name, Case.NameIsPath, PresetsPath);

        auto Presets = Stored();
        ASSERT_EQ(Presets.size(), 1u);
        std::vector<std::string> Names = AttributeNames(Presets[0]);
        // For example, the path case expects 2 leading + 2 options = 4 attributes. The working
        // case expects 0 + ActiveCount.
        ASSERT_EQ(Names.size(), Case.Leading.size() + size_t(Case.OptionCount));
        EXPECT_EQ(std::vector<std::string>(Names.begin(), Names.begin() + long(Case.Leading.size())), Case.Leading);
        if (!Case.Leading.empty()) {
            EXPECT_EQ(Presets[0].attribute(Case.Leading[0].c_str()).value(), Case.Name);
            EXPECT_EQ(Names[Case.Leading.size()], "SubStrLen") << "options follow in ordinal order";
        }
        if (Case.Leading.size() > 1) {
            EXPECT_STREQ(Presets[0].attribute("Filter").value(), "F");
        }
        TQXCharRangeList Ranges;
        // The stored ranges must read back equal to the two ranges set at the start of the case.
        LoadCharRangesFromXml(Ranges, Presets[0]);
        EXPECT_EQ(Ranges, List.CharList().GetCharRange());
        List.SetFilterOn(false);
    }
}

// Saves preset "A", changes every saved piece of state, loads "A" back, then checks each piece and
// how the options-change handler behaves.
TEST_F(PresetTest, NamedPresetRestoresStateAndFilterList) {
    StoreFilterList("F", {"foo"});
    List.SetFilterOn(true);
    List.Options().SetValue(qxoSubStrLen, 20);
    List.Options().SetValue(qxoEncoding, 1251);
    List.Options().SetSaveList({qxoSubStrLen, qxoEncoding});
    const TQXCharRangeList Ranges = {TQXCharRange::Create(0x41, 0x5A), TQXCharRange::Create(0x100, 0x17F)};
    List.CharList().SetCharRange(Ranges);
    SavePresetToXml(List, "A", false, PresetsPath);
    // PresetName was never set, so it must still be empty after the save.
    EXPECT_EQ(List.PresetName(), "") << "saving leaves the name alone";

    List.SetFilterOn(false);
    List.FilterList().Clear();
    List.FilterList().FPresetName.clear();
    List.Options().SetValue(qxoSubStrLen, 5);
    List.Options().SetValue(qxoEncoding, 1252);
    List.Options().SetSaveList({qxoScanFreq});
    List.CharList().SetCharRange({TQXCharRange::Create(0x30, 0x39)});
    int Events = 0;
    // Counts calls to the outside handler, to show whether loading fires it.
    List.OnOptionsChange = [&](uint8_t, bool) { ++Events; };

    ASSERT_TRUE(LoadPresetFromXml(List, "A", false, PresetsPath));
    EXPECT_EQ(Events, 0) << "the outside handler is detached while loading";
    // Encoding follows the loaded value 1251 even though no event reached the outside handler.
    EXPECT_EQ(List.Encoding().CodePage(), 1251u) << "the engine's own reaction still runs";
    EXPECT_EQ(List.Options().Int(qxoSubStrLen), 20);
    EXPECT_EQ(List.Options().SaveList(), (TQXOptions{qxoSubStrLen, qxoEncoding}));
    EXPECT_EQ(List.CharList().GetCharRange(), Ranges);
    EXPECT_TRUE(List.FilterOn());
    EXPECT_EQ(Patterns(List.FilterList()), (std::vector<std::string>{"foo"}));
    EXPECT_EQ(List.FilterList().FPresetName, "F");
    EXPECT_EQ(List.PresetName(), "A");
    // A change made after loading must reach the handler, counting it up to 1.
    List.Options().SetValue(qxoSubStrLen, 21);
    EXPECT_EQ(Events, 1) << "the handler is attached again";

    // The filter list "F" is gone: the preset loads with the filter off and the list kept, unnamed.
    IXmlDoc Doc = OpenConfigDoc(Cfg);
    // Removes the Filter element whose Name attribute is "F", so the preset now refers to a
    // missing list.
    ASSERT_TRUE(Doc->DeleteNode("Config\\Filters\\Filter", "Name", "F"));
    Doc->Save();
    List.FilterList().Clear();
    // A distinct pattern, to prove the current list survives a load whose filter list is missing.
    List.FilterList().Add(std::make_unique<TQXFilterData>("bar", true));
    ASSERT_TRUE(LoadPresetFromXml(List, "A", false, PresetsPath));
    EXPECT_FALSE(List.FilterOn());
    EXPECT_EQ(Patterns(List.FilterList()), (std::vector<std::string>{"bar"}));
    EXPECT_EQ(List.FilterList().FPresetName, "");
}

// Stores the working preset with the default-active options, then loads it back into a changed
// list.
TEST_F(PresetTest, WorkingPresetKeepsSaveList) {
    List.Options().SetValue(qxoMaxFileSize, 4096);
    List.Options().SetSaveList({qxoSubStrLen});
    SavePresetToXml(List, "", false, PresetsPath);

    List.Options().SetValue(qxoMaxFileSize, 2048);
    List.Options().SetSaveList({qxoBigEndian});
    List.SetPresetName("X");
    // Loading the working preset restores the option values but keeps the current save list and
    // clears the preset name set just before.
    ASSERT_TRUE(LoadPresetFromXml(List, "", false, PresetsPath));
    EXPECT_EQ(List.Options().Int(qxoMaxFileSize), 4096) << "written although not in the save list";
    EXPECT_EQ(List.Options().SaveList(), TQXOptions{qxoBigEndian});
    EXPECT_EQ(List.PresetName(), "");
}

TEST_F(PresetTest, PresetWithOnlyScanStep) {
    // The file holds one preset named "S" with only a ScanStep attribute: no other options and no
    // ranges.
    WriteText(Cfg, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<Config><Presets><Preset Name=\"S\" ScanStep=\"2\"/></Presets></Config>");
    TQXOptionData& Options = List.Options();
    Options.SetValue(qxoExpertMode, true);
    Options.SetValue(qxoStrLenSize, 1);
    Options.SetValue(qxoSubStrLen, 20);
    // Expert mode is on and all options are saved, so the test can see which missing options are
    // reset and which are kept.
    Options.SaveAll();
    const TQXCharRangeList Ranges = {TQXCharRange::Create(0x30, 0x39)};
    List.CharList().SetCharRange(Ranges);

    // Requesting "s" finds "S". The save list afterwards holds only the option found in the
    // preset.
    ASSERT_TRUE(LoadPresetFromXml(List, "s", false, PresetsPath)) << "names compare ignoring case";
    EXPECT_EQ(Options.SaveList(), TQXOptions{qxoScanStep});
    EXPECT_EQ(Options.Int(qxoScanStep), 2);
    EXPECT_EQ(Options.GetValue(qxoStrLenSize), OptionInfos()[qxoStrLenSize].Default) << "missing expert option";
    EXPECT_EQ(Options.Int(qxoSubStrLen), 20) << "missing other option keeps its value";
    EXPECT_EQ(List.CharList().GetCharRange(), Ranges) << "a preset without ranges leaves the table";
    EXPECT_EQ(List.PresetName(), "s");
}

// Stores "A" and a path preset with SubStrLen 30, then tries lookups that must fail. Every failure
// leaves options (5) and save list (BigEndian) alone and touches only PresetName.
TEST_F(PresetTest, NothingFoundChangesOnlyPresetName) {
    const std::string Data = Dir / "Game/Data";
    List.Options().SetValue(qxoSubStrLen, 30);
    List.Options().SetSaveList({qxoSubStrLen});
    SavePresetToXml(List, "A", false, PresetsPath);
    SavePresetToXml(List, Data, true, PresetsPath);
    List.Options().SetValue(qxoSubStrLen, 5);
    List.Options().SetSaveList({qxoBigEndian});

    struct TCase {
        std::string Name;
        bool NameIsPath;
        std::string PresetName;
    };
    const TCase Cases[] = {
        {"Missing", false, "Missing"},
        {"", false, ""},                             // no working preset stored
        {Dir / "Game/Other", true, ""},
        {Data, false, Data},                         // a path is not a name
        {"A", true, ""},                             // nor a name a path
    };
    for (const TCase& Case : Cases) {
        List.SetPresetName("X");
        // On failure the preset name becomes the requested name when it is not a path, and "" for
        // a path or the working preset (see the PresetName column).
        EXPECT_FALSE(LoadPresetFromXml(List, Case.Name, Case.NameIsPath, PresetsPath)) << Case.Name;
        EXPECT_EQ(List.PresetName(), Case.PresetName);
        EXPECT_EQ(List.Options().Int(qxoSubStrLen), 5);
        EXPECT_EQ(List.Options().SaveList(), TQXOptions{qxoBigEndian});
    }

    // A path typed with a relative step finds the preset of its full path.
    List.SetPresetName("X");
    // The path with a ".." step loads the preset stored for Dir/Game/Data. Loading by path sets
    // the preset name to "".
    ASSERT_TRUE(LoadPresetFromXml(List, Dir / "Game/Data/../Data", true, PresetsPath));
    EXPECT_EQ(List.Options().Int(qxoSubStrLen), 30);
    EXPECT_EQ(List.PresetName(), "");
}

// Builds a file holding a, N, b and the working preset with SubStrLen 20, then saves one more path
// preset with SubStrLen 30 under a varying MaxPathCount.
TEST_F(PresetTest, PathLinkedPresetsAreLimited) {
    // Presets in file order: a path's last step, the name, or "-" for the working preset.
    auto Layout = [&] {
        // For example, a path preset for Dir/a, a preset named N and the working preset give
        // "a,N,-".
        std::string Text;
        for (pugi::xml_node P : Stored()) {
            if (!Text.empty()) Text += ',';
            if (pugi::xml_attribute Path = P.attribute("Path"))
                Text += std::filesystem::path(Path.value()).filename().string();
            else
                Text += P.attribute("Name") ? P.attribute("Name").value() : "-";
        }
        return Text;
    };
    struct TCase {
        int Max;
        std::string Saved, Layout;
    };
    const TCase Cases[] = {
        {2, "c", "N,b,-,c"},          // the earliest path-linked preset goes
        {2, "b", "a,N,b,-"},          // rewritten in its place, nothing removed
        {2, "x/../b", "a,N,b,-"},     // the same full path
        {3, "c", "a,N,b,-,c"},
        {0, "c", "a,N,b,-,c"},        // no limit
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Max) + " " + Case.Saved);
        std::filesystem::remove(Cfg);
        // A limit of 10 keeps the four-preset base layout from ever being trimmed.
        List.SetMaxPathCount(10);
        List.Options().SetSaveList({qxoSubStrLen});
        List.Options().SetValue(qxoSubStrLen, 20);
        SavePresetToXml(List, Dir / "a", true, PresetsPath);
        SavePresetToXml(List, "N", false, PresetsPath);
        SavePresetToXml(List, Dir / "b", true, PresetsPath);
        SavePresetToXml(List, "", false, PresetsPath);

        List.SetMaxPathCount(Case.Max);
        List.Options().SetValue(qxoSubStrLen, 30);
        SavePresetToXml(List, Dir / Case.Saved, true, PresetsPath);
        EXPECT_EQ(Layout(), Case.Layout);
        // Only the preset just saved may carry 30; all the others keep the 20 they were written
        // with.
        for (pugi::xml_node P : Stored()) {
            const bool Rewritten = std::string(P.attribute("Path").value()) == Dir / Case.Saved;
            EXPECT_EQ(P.attribute("SubStrLen").as_int(), Rewritten ? 30 : 20) << P.attribute("Path").value();
        }
    }
}

// SaveOptionsToXml writes options into the working preset while leaving its stored ranges as they
// were.
TEST_F(PresetTest, SaveOptionsKeepsRangesOfWorkingPreset) {
    // No file yet: the working preset is created, without ranges.
    List.CharList().SetCharRange({TQXCharRange::Create(0x41, 0x5A)});
    SaveOptionsToXml(List, PresetsPath);
    auto Presets = Stored();
    ASSERT_EQ(Presets.size(), 1u);
    // With no file, a new working preset is made without a Chars child and without a Name
    // attribute.
    EXPECT_FALSE(Presets[0].child("Chars"));
    EXPECT_FALSE(Presets[0].attribute("Name"));

    std::filesystem::remove(Cfg);
    List.Options().SetValue(qxoExpertMode, true);
    SavePresetToXml(List, "N", false, PresetsPath);
    // Written with expert mode on and ranges 0x41–0x5A; as the second preset it is Stored()[1],
    // and it carries ScanStep.
    SavePresetToXml(List, "", false, PresetsPath);
    ASSERT_TRUE(Stored()[1].attribute("ScanStep"));

    List.Options().SetValue(qxoExpertMode, false);
    List.Options().SetValue(qxoSubStrLen, 33);
    List.CharList().SetCharRange({TQXCharRange::Create(0x30, 0x39)});
    // Ranges are now 0x30–0x39, yet the stored ranges must stay 0x41–0x5A from the save in the
    // preceding block.
    SaveOptionsToXml(List, PresetsPath);
    Presets = Stored();
    ASSERT_EQ(Presets.size(), 2u);
    EXPECT_STREQ(Presets[0].attribute("Name").value(), "N");
    pugi::xml_node Working = Presets[1];
    EXPECT_EQ(Working.attribute("SubStrLen").as_int(), 33);
    EXPECT_FALSE(Working.attribute("ScanStep")) << "attributes are rewritten, not merged";
    TQXCharRangeList Ranges;
    LoadCharRangesFromXml(Ranges, Working);
    EXPECT_EQ(Ranges, TQXCharRangeList{TQXCharRange::Create(0x41, 0x5A)});
}

TEST_F(PresetTest, ClipboardForm) {
    TQXOptionData& Options = List.Options();
    // Nothing to save: an empty element.
    Options.SetSaveList({});
    pugi::xml_document Empty;
    // With an empty save list the text is a bare "Preset" element with no attributes and no
    // children.
    ASSERT_TRUE(Empty.load_string(GetPresetAsXml(List).c_str()));
    EXPECT_STREQ(Empty.document_element().name(), "Preset");
    EXPECT_TRUE(Empty.document_element().attributes().empty());
    EXPECT_TRUE(Empty.document_element().children().empty());

    // One pattern made only of spaces and one made of multi-byte UTF-8, to check that both survive
    // the copy and paste unchanged.
    StoreFilterList("F", {"  ", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"});
    List.SetFilterOn(true);
    Options.SetValue(qxoSubStrLen, 20);
    Options.SetValue(qxoBigEndian, true);
    Options.SetSaveList({qxoSubStrLen, qxoBigEndian});
    const TQXCharRangeList Ranges = {TQXCharRange::Create(0x41, 0x5A), TQXCharRange::Create(0x3B1, 0x3C9)};
    List.CharList().SetCharRange(Ranges);
    const std::string PresetText = GetPresetAsXml(List);
    pugi::xml_document Parsed;
    ASSERT_TRUE(Parsed.load_string(PresetText.c_str()));
    // Only save-list options appear as attributes, in save-list order; the filter list is not part
    // of the preset text.
    EXPECT_EQ(AttributeNames(Parsed.document_element()), (std::vector<std::string>{"SubStrLen", "BigEndian"}));
    // The pasted form: preset text, a CRLF, then the filter list's own XML text.
    const std::string Copied = PresetText + "\r\n" + List.FilterList().GetAsXml();

    // Pasting preset and filter text: options, ranges and the pasted patterns, filter on.
    auto Reset = [&] {
        List.SetFilterOn(false);
        List.FilterList().Clear();
        List.FilterList().Add(std::make_unique<TQXFilterData>("old", true));
        List.FilterList().FPresetName = "Old";
        Options.SetValue(qxoSubStrLen, 5);
        Options.SetValue(qxoBigEndian, false);
        Options.SetSaveList({qxoScanFreq});
        List.CharList().SetCharRange({TQXCharRange::Create(0x30, 0x39)});
        List.SetPresetName("X");
    };
    Reset();
    ASSERT_TRUE(LoadPresetFromText(List, Copied));
    EXPECT_EQ(Options.Int(qxoSubStrLen), 20);
    EXPECT_TRUE(Options.Bool(qxoBigEndian));
    EXPECT_EQ(Options.SaveList(), (TQXOptions{qxoSubStrLen, qxoBigEndian}));
    EXPECT_EQ(List.CharList().GetCharRange(), Ranges);
    EXPECT_TRUE(List.FilterOn());
    EXPECT_EQ(Patterns(List.FilterList()), (std::vector<std::string>{"  ", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}));
    // Pasted patterns come without a list name, and the preset name is cleared as well.
    EXPECT_EQ(List.FilterList().FPresetName, "");
    EXPECT_EQ(List.PresetName(), "");

    // Preset text alone: filter off, the list as it was.
    Reset();
    List.SetFilterOn(true);
    ASSERT_TRUE(LoadPresetFromText(List, PresetText));
    // Filter was on before the paste; preset text without filter text turns it off and keeps the
    // "old" list.
    EXPECT_FALSE(List.FilterOn());
    EXPECT_EQ(Patterns(List.FilterList()), (std::vector<std::string>{"old"}));
    EXPECT_EQ(Options.Int(qxoSubStrLen), 20);

    // Text without a "Preset" element directly inside changes nothing.
    for (const std::string& Text : {std::string(), std::string("plain text"), List.FilterList().GetAsXml(),
                                   "<Presets>" + PresetText + "</Presets>", "<a b=></a>" + PresetText}) {
        Reset();
        List.SetFilterOn(true);
        EXPECT_FALSE(LoadPresetFromText(List, Text)) << Text;
        EXPECT_TRUE(List.FilterOn());
        EXPECT_EQ(Patterns(List.FilterList()), (std::vector<std::string>{"old"}));
        EXPECT_EQ(List.FilterList().FPresetName, "Old");
        EXPECT_EQ(Options.Int(qxoSubStrLen), 5);
        EXPECT_EQ(Options.SaveList(), TQXOptions{qxoScanFreq});
        EXPECT_EQ(List.PresetName(), "X");
    }
}

// A malformed file: the error names the file and line, and no operation overwrites the file.
TEST_F(PresetTest, MalformedFileIsReportedAndKept) {
    const std::string Bad = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config>\r\n\t<Presets>\r\n"
                            "\t\t<Preset Name=\"A\" SubStrLen=\"20\"\r\n\t</Presets>\r\n</Config>\r\n";
    struct TCase {
        const char* What;
        std::function<void()> Run;
    };
    const TCase Cases[] = {
        {"load", [&] { LoadPresetFromXml(List, "A", false, PresetsPath); }},
        {"save named", [&] { SavePresetToXml(List, "A", false, PresetsPath); }},
        {"save path", [&] { SavePresetToXml(List, Dir / "a", true, PresetsPath); }},
        {"save working", [&] { SavePresetToXml(List, "", false, PresetsPath); }},
        {"save options", [&] { SaveOptionsToXml(List, PresetsPath); }},
    };
    for (const TCase& Case : Cases) {
        // Rewritten before each case, so every operation starts from the same bad bytes.
        WriteText(Cfg, Bad);
        List.SetPresetName("X");
        try {
            Case.Run();
            // Reached only when Run returns without throwing; any exception other than EXmlError
            // escapes and fails the test.
            ADD_FAILURE() << Case.What << ": no error";
        } catch (const EXmlError& E) {
            EXPECT_EQ(E.FileName(), Cfg) << Case.What;
            EXPECT_EQ(E.Line(), 5u) << E.what(); // where the unclosed tag meets "</Presets>"
            EXPECT_NE(std::string(E.what()).find(Cfg), std::string::npos) << E.what();
        }
        // The file must be byte-identical afterwards: no operation may rewrite or repair it.
        EXPECT_EQ(ReadText(Cfg), Bad) << Case.What;
        // The folder must hold only the configuration file, with no temporary or backup file
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1) << "no file left behind";
        // A failed operation must not touch the preset name, even in the load case.
        EXPECT_EQ(List.PresetName(), "X") << Case.What;
    }
}

} // namespace
