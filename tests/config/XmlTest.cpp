/*
 * Tests the XML settings layer. It covers encoding names mapped to code pages, backslash-separated
 * element paths that are found or created, loading files in several encodings and saving them as
 * UTF-8 with CR LF line ends, and saves that keep the old file and leave no temporary file when
 * they fail. Documents come from OpenConfigDoc or OpenXmlDoc by file name, or from a bare TXmlDoc
 * fed through a stream or Document(). Save writes either to FFileName or to a stream. The
 * component tests use fake controls that keep their properties in maps: each write stores
 * attributes under Components, and each read calls SetProperty, which records the order in
 * Applied.
 */
#include "config/uXml.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "config/uEncodingNames.h"

namespace {

using QXTest::TTempDir;
namespace fs = std::filesystem;

// The string's bytes go to the file unchanged, so test strings that are not valid UTF-8 reach the
// loader exactly as written.
void WriteText(const std::string& FileName, const std::string& Bytes) {
    QXTest::WriteFile(FileName, QXTest::TBytes(Bytes.begin(), Bytes.end()));
}

// Returns the raw bytes, so comparisons see the exact line ends and encoding bytes.
std::string ReadText(const std::string& FileName) {
    QXTest::TBytes Bytes = QXTest::ReadFile(FileName);
    return std::string(Bytes.begin(), Bytes.end());
}

// Writes each UTF-16 code unit as two bytes, high byte first when BigEndian, and adds no BOM; u'<'
// (0x003C) gives "\x3C\x00" little-endian and "\x00\x3C" big-endian.
std::string Utf16(const std::u16string& Text, bool BigEndian) {
    std::string Out;
    for (char16_t C : Text) {
        char Hi = char(C >> 8), Lo = char(C & 0xFF);
        Out += BigEndian ? Hi : Lo;
        Out += BigEndian ? Lo : Hi;
    }
    return Out;
}

// A configuration document that is never saved.
IXmlDoc InMemoryConfig() {
    // No test creates this folder, so the file is missing and the open yields an empty
    // configuration; opening alone never writes, so nothing reaches disk.
    return OpenConfigDoc((fs::temp_directory_path() / "quorix-no-such-folder" / "quorix.cfg").string());
}

// Directory iteration order is unspecified, so results are compared only with one-entry lists.
std::vector<std::string> Files(const fs::path& Folder) {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Folder)) Names.push_back(Entry.path().filename().string());
    return Names;
}

// ---------------------------------------------------------------------------------------------
// Encoding names

TEST(XmlEncodingNames, MapsDeclarationNamesToTableCodePages) {
    // Case and surrounding spaces do not matter, and unknown, empty or incomplete names give 0.
    const std::pair<const char*, uint32_t> Cases[] = {
        {"UTF-8", 65001},      {"utf-16", 1200},     {"UTF-16BE", 1201},     {"unicode", 1200},
        {"windows-1251", 1251}, {"cp1252", 1252},    {"x-cp1250", 1250},     {" Windows-1252 ", 1252},
        {"ISO-8859-1", 28591}, {"latin1", 28591},    {"iso-8859-5", 28595},  {"KOI8-R", 20866},
        {"koi8-u", 21866},     {"Shift_JIS", 932},   {"GB2312", 936},        {"GBK", 936},
        {"gb18030", 54936},    {"Big5", 950},        {"EUC-KR", 949},        {"EUC-JP", 51932},
        {"US-ASCII", 20127},   {"IBM866", 866},      {"cp866", 866},         {"macintosh", 10000},
        {"x-klingon", 0},      {"", 0},              {"cp99999", 0},         {"windows-", 0},
    };
    for (const auto& [Name, CodePage] : Cases) EXPECT_EQ(CodePageByName(Name), CodePage) << Name;
    // Every row of the table is found by its own converter name.
    for (const TQXCodePageInfo& Info : TQXEncoding::CodePages())
        EXPECT_EQ(CodePageByName(Info.IcuName), Info.CodePage) << Info.IcuName;
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST(XmlPath, EnsureCreatesMissingStepsAndFindStopsAtTheFirstMissingOne) {
    // Root holds two Presets and only the second already has a Preset. This shows that EnsurePath
    // does not look for an existing full path: it takes the first match at each step and creates
    // whatever is missing below it.
    pugi::xml_document Doc;
    pugi::xml_node Root = Doc.append_child("Config");
    pugi::xml_node First = Root.append_child("Presets");
    Root.append_child("Presets").append_child("Preset");

    pugi::xml_node Preset = EnsurePath(Root, "Presets\\Preset");
    // The new Preset lands under First, even though the second Presets already holds one.
    EXPECT_EQ(Preset.parent(), First) << "each step takes the first element of its name";
    EXPECT_EQ(EnsurePath(Root, "Presets\\Preset"), Preset) << "an existing path is not created twice";
    EXPECT_EQ(FindPath(Doc, "Config\\Presets\\Preset"), Preset);
    // An empty path yields the start node itself.
    EXPECT_EQ(FindPath(Root, ""), Root);
    EXPECT_FALSE(FindPath(Root, "Filters\\Filter"));
    EXPECT_FALSE(FindPath(pugi::xml_node(), "Config"));
    // Still two children, so neither EnsurePath call added a third Presets.
    EXPECT_EQ(std::distance(Root.children().begin(), Root.children().end()), 2);

    // An element name containing a space is refused rather than written as an unparsable element;
    // a null start node is refused too.
    EXPECT_THROW(EnsurePath(Root, "Components\\bad name"), std::invalid_argument);
    EXPECT_THROW(EnsurePath(pugi::xml_node(), "Config"), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// Opening, loading and saving

TEST(XmlDoc, MissingFileIsCreatedByTheFirstSaveInTheFileForm) {
    TTempDir Dir;
    std::string Name = Dir / "quorix.cfg";
    // Opening a missing file yields a document that has a root and a file name, with nothing on
    // disk.
    IXmlDoc Doc = OpenConfigDoc(Name);
    EXPECT_EQ(Doc->FFileName, Name);
    EXPECT_FALSE(fs::exists(Name)) << "opening never writes";
    EnsurePath(Doc->Root(), "Components\\frmMain").append_attribute("Tag") = "1";
    EnsurePath(Doc->Root(), "Filters\\Filter").text() = "x";
    Doc->Save();
    // The saved form has a UTF-8 declaration, tab indentation and CR LF after every line, and an
    // empty element is written with a space before "/>".
    EXPECT_EQ(ReadText(Name), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "<Config>\r\n"
                              "\t<Components>\r\n"
                              "\t\t<frmMain Tag=\"1\" />\r\n"
                              "\t</Components>\r\n"
                              "\t<Filters>\r\n"
                              "\t\t<Filter>x</Filter>\r\n"
                              "\t</Filters>\r\n"
                              "</Config>\r\n");
}

struct TEncodingCase {
    const char* Label;
    std::string Bytes;
};

// Every case must load to the same attribute value, whether the encoding comes from a BOM, a
// declaration, a UTF-16 byte pattern without BOM or the UTF-8 default. The last two cases show
// that an unknown name and a utf-16 label on UTF-8 bytes are both read as UTF-8.
TEST(XmlDoc, DetectsTheEncodingAndSavesAsUtf8) {
    // Each file holds a root with v="Жук" (or the text named in the label) in its encoding.
    const std::string Zhuk = "\xD0\x96\xD1\x83\xD0\xBA"; // "Жук" in UTF-8
    const TEncodingCase Cases[] = {
        {"UTF-8 BOM", "\xEF\xBB\xBF<?xml version=\"1.0\"?><Config v=\"" + Zhuk + "\"/>"},
        {"UTF-16 LE BOM", "\xFF\xFE" + Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Config v=\"Жук\"/>", false)},
        {"UTF-16 BE BOM", "\xFE\xFF" + Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Config v=\"Жук\"/>", true)},
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Config v=\"\xC6\xF3\xEA\"/>"},
        {"KOI8-R single quotes", "<?xml version='1.0' encoding='KOI8-R'?><Config v=\"\xF6\xD5\xCB\"/>"},
        {"UTF-16 LE, no BOM or declaration", Utf16(u"<Config v=\"Жук\" kind=\"xml\"/>", false)},
        {"UTF-16 BE, no BOM", Utf16(u"<?xml version=\"1.0\"?><Config v=\"Жук\"/>", true)},
        {"UTF-8 without xml anywhere", "<Config v=\"" + Zhuk + "\"/>"},
        {"unknown name, UTF-8", "<?xml version=\"1.0\" encoding=\"x-klingon\"?><Config v=\"" + Zhuk + "\"/>"},
        {"mislabelled utf-16", "<?xml version=\"1.0\" encoding=\"utf-16\"?><Config v=\"" + Zhuk + "\"/>"},
    };
    for (const TEncodingCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        TTempDir Dir;
        std::string Name = Dir / "a.xml";
        WriteText(Name, Case.Bytes);
        // The second argument names the root element the document is expected to have.
        IXmlDoc Doc = OpenXmlDoc(Name, "Config");
        ASSERT_TRUE(Doc->Root());
        EXPECT_STREQ(Doc->Root().name(), "Config") << "a file without declaration keeps its content";
        EXPECT_EQ(std::string(Doc->Root().attribute("v").value()), Zhuk);
        Doc->Save();
        std::string Saved = ReadText(Name);
        // 40 bytes are the 38-character declaration plus CR LF.
        EXPECT_EQ(Saved.substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        // The root follows the declaration's CR LF directly, with the value re-encoded as UTF-8
        // whatever the input encoding was.
        EXPECT_NE(Saved.find("\r\n<Config v=\"" + Zhuk + "\""), std::string::npos) << Saved;
    }
}

TEST(XmlDoc, SavedTextsAndAttributesSurviveAReload) {
    TTempDir Dir;
    std::string Name = Dir / "a.xml";
    IXmlDoc Doc = OpenXmlDoc(Name, "Root");
    pugi::xml_node Item = Doc->Root().append_child("Item");
    // One attribute holds CR, LF, tab and every markup character, to check that escaping survives
    // a reload.
    Item.append_attribute("a") = "x\ny\rz\t<&>\"'";
    Item.append_child("Windows").text() = "one\r\ntwo";
    Item.append_child("Unix").text() = "one\ntwo\n";
    Item.append_child("Mac").text() = "one\rtwo";
    Doc->Save();

    std::string Saved = ReadText(Name);
    // Every LF must be preceded by a CR. Reading i - 1 stays in range because the first LF ends
    // the declaration and is never at position 0.
    for (size_t i = Saved.find('\n'); i != std::string::npos; i = Saved.find('\n', i + 1))
        ASSERT_EQ(Saved[i - 1], '\r') << "every line ends in CR LF: " << Saved;
    // A CR LF inside a text must not become CR CR LF when line ends are converted.
    EXPECT_EQ(Saved.find("\r\r"), std::string::npos) << Saved;

    Doc = OpenXmlDoc(Name, "Root");
    pugi::xml_node Loaded = Doc->Root().child("Item");
    // XML parsers turn raw line breaks and tabs in attribute values into spaces, so exact values
    // mean these characters were written as references.
    EXPECT_STREQ(Loaded.attribute("a").value(), "x\ny\rz\t<&>\"'") << "attributes are exact";
    // Texts keep their line breaks as they were: a CR is written as a reference.
    EXPECT_STREQ(Loaded.child("Windows").text().get(), "one\r\ntwo");
    EXPECT_STREQ(Loaded.child("Unix").text().get(), "one\ntwo\n");
    EXPECT_STREQ(Loaded.child("Mac").text().get(), "one\rtwo");
}

TEST(XmlDoc, DeclarationIsRequiredByASaveAndCompletedByIt) {
    // A TXmlDoc built by hand has no declaration node until one is prepended.
    TXmlDoc Doc;
    Doc.Document().append_child("Root");
    std::ostringstream Out;
    // The failure comes before any output, so the stream stays empty.
    EXPECT_THROW(Doc.Save(Out), EXmlError);
    EXPECT_TRUE(Out.str().empty());

    pugi::xml_node Declaration = Doc.Document().prepend_child(pugi::node_declaration);
    Declaration.append_attribute("standalone") = "yes";
    // The save adds version and encoding ahead of the attribute already on the declaration, so
    // standalone ends up last.
    Doc.Save(Out);
    EXPECT_EQ(Out.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Root />\r\n");
}

// Loads Bytes, saves, reloads and saves again: the reload keeps the root's text and the second
// save is the first.
void ExpectStableSave(const std::string& Bytes) {
    TXmlDoc Doc;
    std::istringstream In(Bytes);
    ASSERT_NO_THROW(Doc.Load(In));
    std::ostringstream First;
    Doc.Save(First);
    // rfind with position 0 returns 0 only when the output starts with the declaration prefix.
    EXPECT_EQ(First.str().rfind("<?xml version=\"", 0), 0u) << First.str();
    TXmlDoc Again;
    std::istringstream Back(First.str());
    ASSERT_NO_THROW(Again.Load(Back)) << First.str();
    EXPECT_STREQ(Again.Root().text().get(), Doc.Root().text().get()) << First.str();
    std::ostringstream Second;
    Again.Save(Second);
    // A second save that equals the first shows the saved form is a fixed point.
    EXPECT_EQ(Second.str(), First.str());
}

// A saved file reads back as what was saved and saves again unchanged. The load takes the first
// "encoding=" near the start as the file's encoding, wherever it stands, yet a saved file is UTF-8.
TEST(XmlDoc, SavedFileReloadsAndSavesAgainUnchanged) {
    // The cases place "encoding=" inside CDATA, a comment, another attribute or the version value,
    // write the declaration in capitals, or hold texts that are only a reference to character 0.
    // Each must survive save, reload and save again.
    const std::pair<const char*, std::string> Cases[] = {
        {"CDATA before the declaration", "<![CDATA[encoding=\"UTF7\"]]><?xml?><R>+-AGE-</R>"},
        {"comment before it", "<!--encoding=\"UTF7\"--><?xml?><R>+-AGE-</R>"},
        {"comment turned invalid by a UTF-7 reading", "\r<![CDATA[encoding=\"UTF7\"]]><!--+---><?xml?><R/>"},
        {"bytes that are not UTF-8", "<![CDATA[\xFF" "encoding=\"UTF7\"]]><?xml?><R>+-AGE-</R>"},
        {"attribute before the version", "<?xml a=\"encoding='UTF7'\" version=\"1.0\"?><R>+-AGE-</R>"},
        {"attribute before the encoding", "<?xml version=\"1.0\" a=\"encoding='UTF7'\" encoding='UTF7'?><R>+-AGE-</R>"},
        {"version holding the key", "<?xml version=\"encoding='UTF7'\"?><R>+-AGE-</R>"},
        {"declaration in capitals", "<!--encoding=\"UTF7\"--><?XML version=\"1.0\"?><R>+-AGE-</R>"},
        {"text that is only a reference to character 0", "<?xml?><R>&#0;</R>"},
        {"such texts deeper down", "<?xml?><R><a>&#0;</a><b><c>&#0;</c>x&#0;y</b></R>"},
    };
    for (const auto& [Label, Bytes] : Cases) {
        SCOPED_TRACE(Label);
        ExpectStableSave(Bytes);
    }
}

TEST(XmlDoc, EmptyOrDeclarationOnlyFileGetsItsRoot) {
    // Empty, whitespace-only and declaration-only files open without error. Each gets the Config
    // root and a declaration, so a later Save has what it requires.
    for (const char* Content : {"", " \r\n", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"}) {
        TTempDir Dir;
        WriteText(Dir / "a.cfg", Content);
        IXmlDoc Doc = OpenConfigDoc(Dir / "a.cfg");
        EXPECT_STREQ(Doc->Root().name(), "Config") << '"' << Content << '"';
        EXPECT_TRUE(Doc->Declaration());
    }
}

TEST(XmlDoc, WhitespaceIsAnElementsTextOrLayout) {
    TTempDir Dir;
    WriteText(Dir / "a.xml", "<R>\r\n\t<a> </a>\r\n\t<b>\r\n\t</b>\r\n</R>");
    // False drops whitespace between elements but keeps an element whose whole text is whitespace,
    // as a's single space shows.
    IXmlDoc Doc = OpenXmlDoc(Dir / "a.xml", "R", false);
    EXPECT_STREQ(Doc->Root().child("a").text().get(), " ") << "an element's whole text is its value";
    EXPECT_EQ(Doc->Root().first_child().type(), pugi::node_element) << "layout between elements goes";
    // Passing true keeps the whitespace between elements as pcdata nodes.
    EXPECT_EQ(OpenXmlDoc(Dir / "a.xml", "R", true)->Root().first_child().type(), pugi::node_pcdata) << "unless asked";

    // A layout-only element given children later is still written with plain indentation.
    Doc->Root().child("b").append_child("c");
    Doc->Save();
    // b's original whitespace is replaced by plain indentation around the new c, while a keeps its
    // single space.
    EXPECT_EQ(ReadText(Dir / "a.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<R>\r\n\t<a> </a>\r\n\t<b>\r\n\t\t<c />\r\n\t</b>\r\n</R>\r\n");
}

struct TMalformedCase {
    const char* Label;
    std::string Bytes;
    // The expected 1-based position of the error as reported by EXmlError.
    size_t Line, Column;
};

TEST(XmlDoc, MalformedFileNamesFileAndLineAndIsNeverOverwritten) {
    const TMalformedCase Cases[] = {
        {"tag mismatch", "<?xml version=\"1.0\"?>\r\n<Config>\r\n\t<A>\r\n</Config>\r\n", 4, 3},
        {"after non-ASCII text", "<Config>\n<A v=\"\xD0\x96\xD0\x96\"></B>\n", 2, 13},
        {"UTF-16 lines count as text lines", "\xFF\xFE" + Utf16(u"<Config>\r\n\r\n<A></B>", false), 3, 6},
        {"no XML at all", "just some notes", 1, 16},
    };
    for (const TMalformedCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        TTempDir Dir;
        std::string Name = Dir / "quorix.cfg";
        WriteText(Name, Case.Bytes);
        try {
            OpenConfigDoc(Name);
            ADD_FAILURE() << "no error";
        } catch (const EXmlError& Error) {
            EXPECT_EQ(Error.FileName(), Name);
            EXPECT_EQ(Error.Line(), Case.Line);
            EXPECT_EQ(Error.Column(), Case.Column);
            std::string Message = Error.what();
            EXPECT_NE(Message.find(Name), std::string::npos) << Message;
            EXPECT_NE(Message.find("line " + std::to_string(Case.Line)), std::string::npos) << Message;
        }
        // The file is left byte for byte as it was: a failed open never saves over it.
        EXPECT_EQ(ReadText(Name), Case.Bytes);
    }
}

TEST(XmlDoc, FailedLoadLeavesNothingToSave) {
    TTempDir Dir;
    std::string Good = Dir / "good.cfg", Bad = Dir / "bad.cfg";
    // The unclosed A makes this file fail to load.
    WriteText(Bad, "<Config><A></Config>");
    IXmlDoc Doc = OpenConfigDoc(Good);
    Doc->Save();
    std::string Before = ReadText(Good);
    EXPECT_THROW(Doc->Load(Bad), EXmlError);
    EXPECT_EQ(Doc->FFileName, Good);
    // A failed Load keeps the earlier file name but discards the tree.
    EXPECT_FALSE(Doc->Root()) << "no partial tree";
    // Without a tree, Save refuses, so the good file written earlier cannot be overwritten with an
    // empty document.
    EXPECT_THROW(Doc->Save(), EXmlError);
    EXPECT_EQ(ReadText(Good), Before);
}

// Saves under a file-size limit smaller than the document, so that writing fails midway.
class XmlAtomicSave : public testing::Test {
protected:
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing the
    // test process.
    void SetUp() override {
        getrlimit(RLIMIT_FSIZE, &FOldLimit);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Restores both the limit and the handler, so later tests run without the cap.
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &FOldLimit);
        std::signal(SIGXFSZ, FOldHandler);
    }
    // Only the soft limit changes, and the hard limit is kept, so TearDown may raise it back.
    void LimitFileSize(rlim_t Bytes) {
        rlimit Limit = FOldLimit;
        Limit.rlim_cur = Bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
    }
    rlimit FOldLimit{};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(XmlAtomicSave, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TTempDir Dir;
    std::string Name = Dir / "quorix.cfg";
    IXmlDoc Doc = OpenConfigDoc(Name);
    Doc->Save();
    std::string Before = ReadText(Name);
    // 64 KiB of text makes the document far larger than the 4096-byte cap, so the write fails
    // partway.
    EnsurePath(Doc->Root(), "Filters").text() = std::string(64 * 1024, 'x').c_str();
    // The cap is set after the first Save so that the baseline file could still be written.
    LimitFileSize(4096);
    try {
        Doc->Save();
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& Error) {
        EXPECT_NE(std::string(Error.what()).find(Name), std::string::npos) << Error.what();
    }
    EXPECT_EQ(ReadText(Name), Before);
    // Only the original name remains, so the temporary file the save wrote into was removed after
    // the failure.
    EXPECT_EQ(Files(Dir.Path()), std::vector<std::string>{"quorix.cfg"});
}

TEST(XmlDoc, SaveFailuresNameTheFileAndLeaveNoTemporaryFile) {
    TTempDir Dir;
    // The folder does not exist, so the save cannot create its file there.
    IXmlDoc Doc = OpenConfigDoc(Dir / "folder/quorix.cfg");
    EXPECT_THROW(Doc->Save(), std::system_error) << "missing folder";

    fs::create_directory(Dir / "quorix.cfg");
    // FFileName is a public field, and changing it redirects the next Save.
    Doc->FFileName = Dir / "quorix.cfg";
    try {
        Doc->Save();
        ADD_FAILURE() << "a directory was replaced";
    } catch (const std::system_error& Error) {
        EXPECT_NE(std::string(Error.what()).find(Doc->FFileName), std::string::npos) << Error.what();
    }
    // A directory at the target must not be replaced by the saved file.
    EXPECT_TRUE(fs::is_directory(Dir / "quorix.cfg"));
    EXPECT_EQ(Files(Dir.Path()), std::vector<std::string>{"quorix.cfg"});
}

TEST(XmlDoc, SaveThroughALinkReplacesTheLinkedFile) {
    TTempDir Dir;
    WriteText(Dir / "real.cfg", "<Config/>");
    fs::create_symlink(Dir / "real.cfg", Dir / "link.cfg");
    IXmlDoc Doc = OpenConfigDoc(Dir / "link.cfg");
    Doc->Root().append_child("Filters");
    // The save follows the link: link.cfg stays a link and the new content lands in real.cfg.
    Doc->Save();
    EXPECT_TRUE(fs::is_symlink(Dir / "link.cfg"));
    EXPECT_NE(ReadText(Dir / "real.cfg").find("<Filters />"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Deleting nodes

// The "Name" of every Preset below each Presets: "-" when absent; Presets groups split by "|".
std::string PresetNames(const TXmlDoc& Doc) {
    // For example, "<Presets><Preset Name='A'/><Preset/></Presets><Presets/>" gives "'A'-|".
    std::string Out;
    for (pugi::xml_node Group : Doc.Root().children("Presets")) {
        if (!Out.empty()) Out += "|";
        for (pugi::xml_node Preset : Group.children("Preset")) {
            pugi::xml_attribute Name = Preset.attribute("Name");
            if (Name) {
                Out += '\'';
                Out += Name.value();
                Out += '\'';
            } else {
                Out += '-';
            }
        }
    }
    return Out;
}

// Each case loads a fresh document and expects DeleteNode to remove at most one Preset, the first
// whose Name matches. An empty string and a null variant both remove the Preset without Name,
// which comes before the one with Name=''. The match is case-sensitive, so "a" removes nothing,
// and it compares variants, so 5 matches '5'. Matches are searched below every Presets group, not
// only the first.
TEST(XmlDeleteNode, ByPathAttributeAndValue) {
    struct TCase {
        const char* Path;
        TQXVariant Value;
        bool Deleted;
        const char* Left;
    };
    const TCase Cases[] = {
        {"Config\\Presets\\Preset", "", true, "'A''5'''|'B'"},        // first without Name
        {"Config\\Presets\\Preset", TQXVariant(), true, "'A''5'''|'B'"},
        {"Config\\Presets\\Preset", "B", true, "'A'-'5'''|"},          // found below the second group
        {"Config\\Presets\\Preset", 5, true, "'A'-''|'B'"},            // variant equality
        {"Config\\Presets\\Preset", "a", false, "'A'-'5'''|'B'"},
        {"Config\\Filters\\Filter", "", false, "'A'-'5'''|'B'"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Path << " = " << Case.Value);
        TXmlDoc Doc;
        Doc.Document().load_string("<Config><Presets><Preset Name='A'/><Preset/><Preset Name='5'/>"
                                   "<Preset Name=''/></Presets><Presets><Preset Name='B'/></Presets></Config>");
        EXPECT_EQ(Doc.DeleteNode(Case.Path, "Name", Case.Value), Case.Deleted);
        EXPECT_EQ(PresetNames(Doc), Case.Left);
    }
}

TEST(XmlDeleteNode, ByPathAndByNode) {
    TXmlDoc Doc;
    Doc.Document().load_string("<Config><UCD><A/></UCD><UCD/></Config>");
    // With only a path, the first match goes, together with its children.
    EXPECT_TRUE(Doc.DeleteNode("Config\\UCD"));
    EXPECT_FALSE(Doc.Root().child("UCD").first_child()) << "the first UCD went";
    EXPECT_FALSE(Doc.DeleteNode("Config\\Missing"));
    // A missing path, an empty path and a null node all return false and delete nothing.
    EXPECT_FALSE(Doc.DeleteNode(""));
    EXPECT_TRUE(Doc.DeleteNode(Doc.Root().child("UCD")));
    EXPECT_FALSE(Doc.DeleteNode(pugi::xml_node()));
    EXPECT_FALSE(Doc.Root().first_child());
}

// ---------------------------------------------------------------------------------------------
// Component state

// Properties of a fake control. Setting converts text by the type of the current value, as the
// platform converts to the property's type: "True"/"False" for Booleans, decimal for integers.
template <class TBase> class TFakeProperties : public TBase {
public:
    // SetProperty only changes names already present, so each test's map lists exactly the
    // properties the control has.
    std::map<std::string, TQXVariant> Props;
    std::map<std::string, IQXPersistent*> Objects; // nullptr: an empty object property
    std::map<std::string, std::vector<std::string>> Lists;
    std::vector<std::string> Applied;              // property names set, in order
    // Makes IsStringList true, so the object's content is read and written as lines through Lines
    // and SetLines.
    bool ListItself = false;
    std::vector<std::string> OwnLines;

    bool GetProperty(const std::string& Name, TQXVariant& Value) const override {
        // "Boom" throws from both get and set, so tests can check that a throwing property does
        // not escape WriteComponent or ReadComponent.
        if (Name == "Boom") throw std::runtime_error("boom");
        auto It = Props.find(Name);
        if (It == Props.end()) return false;
        Value = It->second;
        return true;
    }
    // Other text, such as "yes" for a Boolean or "1.5" for an integer, returns false and leaves
    // both the value and Applied unchanged.
    bool SetProperty(const std::string& Name, const std::string& Text) override {
        if (Name == "Boom") throw std::runtime_error("boom");
        auto It = Props.find(Name);
        if (It == Props.end()) return false;
        TQXVariant& Value = It->second;
        int64_t Number;
        if (Value.IsBool() && (Text == "True" || Text == "False"))
            Value = Text == "True";
        else if (Value.IsInt() && TryStrToInt64(Text, Number))
            Value = Number;
        else if (Value.IsString())
            Value = Text;
        else
            return false;
        Applied.push_back(Name);
        return true;
    }
    bool GetObjectProperty(const std::string& Name, IQXPersistent*& Object) const override {
        auto It = Objects.find(Name);
        if (It == Objects.end()) return false;
        Object = It->second;
        return true;
    }
    bool IsStringListProperty(const std::string& Name) const override { return Lists.count(Name) > 0; }
    // at throws std::out_of_range for a name that is not in Lists.
    std::vector<std::string> GetStringList(const std::string& Name) const override { return Lists.at(Name); }
    bool SetStringList(const std::string& Name, const std::vector<std::string>& Lines) override {
        if (!Lists.count(Name)) return false;
        Lists[Name] = Lines;
        Applied.push_back(Name);
        return true;
    }
    bool IsStringList() const override { return ListItself; }
    std::vector<std::string> Lines() const override { return OwnLines; }
    void SetLines(const std::vector<std::string>& Lines) override { OwnLines = Lines; }
};

using TFakeObject = TFakeProperties<IQXPersistent>;

// Children are owned through unique_ptr, so references returned by Add stay valid while more are
// added: the vector moves pointers, not components.
class TFakeComponent : public TFakeProperties<IQXComponent> {
public:
    explicit TFakeComponent(std::string Name = {}) : FName(std::move(Name)) {}
    std::string Name() const override { return FName; }
    // Returns the children in the order they were added; ownership stays with this component.
    std::vector<IQXComponent*> Components() const override {
        std::vector<IQXComponent*> Out;
        for (const auto& C : FOwned) Out.push_back(C.get());
        return Out;
    }
    TFakeComponent& Add(std::string Name) { return *FOwned.emplace_back(std::make_unique<TFakeComponent>(std::move(Name))); }

private:
    std::string FName;
    std::vector<std::unique_ptr<TFakeComponent>> FOwned;
};

// The application: a main form with a combo box, a toggle button and two frames that each own a
// menu item of the same name.
struct TFakeApp {
    // Members initialise in declaration order, so each reference is bound after the component it
    // is added to exists; reordering them would bind to an unconstructed member.
    TFakeComponent App;
    TFakeComponent& Main = App.Add("frmMain");
    TFakeComponent& Path = Main.Add("cbbPath");
    TFakeComponent& Filter = Main.Add("btnFilter");
    TFakeComponent& Result = Main.Add("frResult");
    TFakeComponent& ResultPanel = Result.Add("nSearchPanel");
    TFakeComponent& Filters = Main.Add("frFilter");
    TFakeComponent& FilterPanel = Filters.Add("nSearchPanel");

    TFakeApp() {
        // The stored values fix the types SetProperty converts into: integers for size and
        // position, strings for WindowState and Text, Booleans for Down and Checked.
        Main.Props = {{"Height", 0}, {"Width", 0}, {"Left", 0}, {"Top", 0}, {"WindowState", "wsNormal"}, {"Tag", 0}};
        Path.Props = {{"Text", ""}};
        Path.Lists = {{"Items", {}}};
        Filter.Props = {{"Down", false}};
        ResultPanel.Props = {{"Checked", false}};
        FilterPanel.Props = {{"Checked", false}};
    }
};

std::string Attributes(pugi::xml_node Node) {
    std::string Out;
    // Produces "a=1 b=2" in document order, so tests see the order of the attributes as well as
    // their values.
    for (pugi::xml_attribute A : Node.attributes()) Out += std::string(Out.empty() ? "" : " ") + A.name() + "=" + A.value();
    return Out;
}

TEST(XmlComponents, WrittenStateIsStoredInTheLayoutAndRestored) {
    TTempDir Dir;
    std::string Name = Dir / "quorix.cfg";
    {
        TFakeApp Ui;
        // Left=-8 checks that negative integers round-trip.
        Ui.Main.Props = {{"Height", 600}, {"Width", 800}, {"Left", -8}, {"Top", 10}, {"WindowState", "wsMaximized"}, {"Tag", 1}};
        Ui.Path.Props["Text"] = "/games/a b";
        Ui.Path.Lists["Items"] = {"/games/a b", "", "/ü"};
        Ui.Filter.Props["Down"] = true;
        Ui.ResultPanel.Props["Checked"] = true;
        IXmlDoc Doc = OpenConfigDoc(Name);
        for (const char* Prop : {"Height", "Width", "Left", "Top", "WindowState", "Tag"}) Doc->WriteComponent(Ui.Main, Prop);
        Doc->WriteComponent(Ui.Path, "Text");
        Doc->WriteComponent(Ui.Path, "Items");
        Doc->WriteComponent(Ui.Filter, "Down");
        // The overload that takes a parent frame stores the panel under that frame's element, so
        // the two nSearchPanel items get separate elements.
        Doc->WriteComponent(&Ui.Result, Ui.ResultPanel, "Checked");
        Doc->WriteComponent(&Ui.Filters, Ui.FilterPanel, "Checked");
        Doc->Save();
    }
    IXmlDoc Doc = OpenConfigDoc(Name);
    pugi::xml_node Components = FindPath(Doc->Root(), "Components");
    EXPECT_EQ(Attributes(Components.child("frmMain")), "Height=600 Width=800 Left=-8 Top=10 WindowState=wsMaximized Tag=1");
    EXPECT_EQ(Attributes(Components.child("btnFilter")), "Down=True");
    EXPECT_EQ(Attributes(FindPath(Components, "frResult\\nSearchPanel")), "Checked=True");
    EXPECT_EQ(Attributes(FindPath(Components, "frFilter\\nSearchPanel")), "Checked=False");
    pugi::xml_node Items = FindPath(Components, "cbbPath\\Items");
    std::vector<std::string> Stored;
    for (pugi::xml_node S : Items.children()) Stored.push_back(std::string(S.name()) + ":" + S.text().get());
    // Each list entry becomes a "string" child, empty entries included.
    EXPECT_EQ(Stored, (std::vector<std::string>{"string:/games/a b", "string:", "string:/ü"}));

    TFakeApp Ui;
    // A stale entry shows that reading replaces the list rather than appending to it.
    Ui.Path.Lists["Items"] = {"old"};
    // Reads everything under Components into the fresh controls reached from Ui.App.
    Doc->ReadComponents(nullptr, {}, &Ui.App);
    EXPECT_EQ(Ui.Main.Props["Height"], 600);
    EXPECT_EQ(Ui.Main.Props["Left"], -8);
    EXPECT_EQ(Ui.Main.Props["WindowState"], "wsMaximized");
    EXPECT_EQ(Ui.Path.Props["Text"], "/games/a b");
    EXPECT_EQ(Ui.Path.Lists["Items"], (std::vector<std::string>{"/games/a b", "", "/ü"}));
    EXPECT_EQ(Ui.Filter.Props["Down"], true);
    EXPECT_EQ(Ui.ResultPanel.Props["Checked"], true) << "each frame keeps its own menu item state";
    EXPECT_EQ(Ui.FilterPanel.Props["Checked"], false);
}

TEST(XmlComponents, StringListIsReplacedOnEachWrite) {
    TFakeApp Ui;
    IXmlDoc Doc = InMemoryConfig();
    Ui.Path.Lists["Items"] = {"a", "b", "c"};
    Doc->WriteComponent(Ui.Path, "Items");
    pugi::xml_node Items = FindPath(Doc->Root(), "Components\\cbbPath\\Items");
    EXPECT_EQ(std::distance(Items.children("string").begin(), Items.children("string").end()), 3);
    Ui.Path.Lists["Items"] = {"z"};
    Doc->WriteComponent(Ui.Path, "Items");
    // The second write reuses the same Items element and replaces all of its children.
    EXPECT_EQ(FindPath(Doc->Root(), "Components\\cbbPath\\Items"), Items);
    EXPECT_EQ(std::distance(Items.children().begin(), Items.children().end()), 1);
    EXPECT_STREQ(Items.child("string").text().get(), "z");
}

// Deleting an attribute and writing it again appends it at the end. Reads apply attributes in
// stored order, so WindowState is set after size and position.
TEST(XmlComponents, DeletedAndRewrittenAttributeMovesBehindAndIsAppliedLast) {
    TFakeApp Ui;
    IXmlDoc Doc = InMemoryConfig();
    for (const char* Prop : {"WindowState", "Height", "Width", "Left", "Top"}) Doc->WriteComponent(Ui.Main, Prop);
    Doc->DeleteComponent(Ui.Main, "WindowState");
    Ui.Main.Props["WindowState"] = "wsMaximized";
    Doc->WriteComponent(Ui.Main, "WindowState");
    pugi::xml_node Main = FindPath(Doc->Root(), "Components\\frmMain");
    EXPECT_EQ(Attributes(Main), "Height=0 Width=0 Left=0 Top=0 WindowState=wsMaximized");

    TFakeApp Fresh;
    Doc->ReadComponent(Fresh.Main);
    EXPECT_EQ(Fresh.Main.Applied, (std::vector<std::string>{"Height", "Width", "Left", "Top", "WindowState"}));
}

TEST(XmlComponents, PropertyPathsThroughObjects) {
    TFakeObject Font, Lines;
    Font.Props = {{"Size", 12}, {"Color", 0}};
    Lines.ListItself = true;
    Lines.OwnLines = {"plain", "with space", "quo\"te", "a,b", ""};
    TFakeComponent Memo("mmoNotes");
    Memo.Objects = {{"Font", &Font}, {"Lines", &Lines}, {"PopupMenu", nullptr}};
    Memo.Props = {{"Tag", 3}, {"Boom", 0}};

    IXmlDoc Doc = InMemoryConfig();
    for (const char* Prop : {"Font.Size", "Lines.Text", "PopupMenu.AutoPopup", "Missing.Size", "Boom", "Tag"})
        EXPECT_NO_THROW(Doc->WriteComponent(Memo, Prop)) << Prop;
    pugi::xml_node Node = FindPath(Doc->Root(), "Components\\mmoNotes");
    // Entries with a space, quote or comma are quoted, and inner quotes are doubled ("quo""te");
    // the empty last entry leaves a trailing comma.
    EXPECT_EQ(Attributes(Node), "Font.Size=12 Lines.Text=plain,\"with space\",\"quo\"\"te\",\"a,b\", Tag=3");

    // Reading: a failing attribute is skipped, an empty object property ends the component.
    Node.attribute("Tag").set_value("4");
    // Boom is placed second so that reading meets the throw before Lines.Text and Tag, which must
    // still apply.
    Node.insert_attribute_after("Boom", Node.attribute("Font.Size")) = "1";
    // PopupMenu has no object, so the read stops here and the Font.Color after it stays unapplied.
    Node.append_attribute("PopupMenu.AutoPopup") = "True";
    Node.append_attribute("Font.Color") = "5";
    // These values are reset so that the read's effect is visible.
    Font.Props["Size"] = 0;
    Lines.OwnLines = {"old"};
    Memo.Props["Tag"] = 0;
    Doc->ReadComponent(Memo);
    EXPECT_EQ(Font.Props["Size"], 12);
    EXPECT_EQ(Font.Props["Color"], 0);
    EXPECT_EQ(Lines.OwnLines, (std::vector<std::string>{"plain", "with space", "quo\"te", "a,b", ""}));
    EXPECT_EQ(Memo.Props["Tag"], 4);
    EXPECT_EQ(Font.Applied, std::vector<std::string>{"Size"}) << "nothing after the empty PopupMenu applies";
}

// Components whose names are empty or contain a space store nothing, and neither does an attribute
// name with a space. The overload taking a name and a value stores integers as decimal and
// Booleans as "True".
TEST(XmlComponents, NamesThatCannotBeElementsStoreNothing) {
    TFakeComponent Unnamed(""), Spaced("bad name");
    Unnamed.Props = Spaced.Props = {{"Tag", 1}};
    IXmlDoc Doc = InMemoryConfig();
    Doc->WriteComponent(Unnamed, "Tag");
    Doc->WriteComponent(Spaced, "Tag");
    Doc->WriteComponent("frmX", "bad attr", 1);
    Doc->WriteComponent("frmX", "Tag", 7);
    Doc->WriteComponent("frmY", "Down", true);
    EXPECT_EQ(Attributes(FindPath(Doc->Root(), "Components\\frmX")), "Tag=7");
    EXPECT_EQ(Attributes(FindPath(Doc->Root(), "Components\\frmY")), "Down=True");
    EXPECT_EQ(std::distance(Doc->Root().child("Components").children().begin(),
                            Doc->Root().child("Components").children().end()), 2);
    std::ostringstream Out;
    Doc->Save(Out);
    TXmlDoc Check;
    std::istringstream In(Out.str());
    // The saved output must parse back, so no unusable name got into the document.
    EXPECT_NO_THROW(Check.Load(In));
}

// Elements with no matching component, such as frmGone and Nothing, are skipped, and reading goes
// on to later siblings and nested elements.
TEST(XmlComponents, UnknownElementsAreIgnoredOnRead) {
    TFakeApp Ui;
    TXmlDoc Doc;
    Doc.Document().load_string("<Config><Components><frmGone Tag='1'/><frmMain Tag='5'><Nothing/>"
                               "<btnFilter Down='True'/></frmMain></Components></Config>");
    Doc.ReadComponents(nullptr, {}, &Ui.App);
    EXPECT_EQ(Ui.Main.Props["Tag"], 5);
    EXPECT_EQ(Ui.Filter.Props["Down"], true);
}

// The start's own children are checked first, then each child's subtree depth first. "T" from App
// finds Deep under F1 before F2's T, and from F2 its own T. Names are case-sensitive, and a null
// start gives nullptr.
TEST(XmlComponents, FindComponentByNameSearchesOwnFirstThenDepthFirst) {
    TFakeComponent App;
    TFakeComponent& Deep = App.Add("F1").Add("X").Add("T");
    TFakeComponent& Direct = App.Add("F2").Add("T");
    TFakeComponent& Own = App.Add("F3");
    EXPECT_EQ(FindComponentByName("T", &App), &Deep);
    EXPECT_EQ(FindComponentByName("T", App.Components()[1]), &Direct);
    EXPECT_EQ(FindComponentByName("F3", &App), &Own);
    EXPECT_EQ(FindComponentByName("t", &App), nullptr);
    EXPECT_EQ(FindComponentByName("T", nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Standalone elements

TEST(XmlNewElement, ParsesUnicodeAndKeepsWhatPrecedesAnError) {
    // The fragment is parsed into an element named by the first argument, held in its own
    // document; UTF-8 text, including a character outside the BMP, comes back unchanged.
    TXmlElement Element = NewXmlElement("qx", "<Filter Name=\"Фильтр 日本 😀\"><Pattern>ü</Pattern></Filter>");
    EXPECT_STREQ(Element.Node().name(), "qx");
    EXPECT_EQ(Element.Node().parent().type(), pugi::node_document) << "not part of a caller's document";
    EXPECT_STREQ(Element.Node().child("Filter").attribute("Name").value(), "Фильтр 日本 😀");
    EXPECT_STREQ(Element.Node().child("Filter").child("Pattern").text().get(), "ü");

    // On a parse error, nodes parsed before the error are kept (A and B) and D, after the
    // mismatch, is dropped.
    TXmlElement Partial = NewXmlElement("qx", "<A/><B x='1'></C><D/>");
    EXPECT_TRUE(Partial.Node().child("A"));
    EXPECT_STREQ(Partial.Node().child("B").attribute("x").value(), "1");
    EXPECT_FALSE(Partial.Node().child("D"));

    // Empty text gives an element without children, while an empty element name throws.
    EXPECT_FALSE(NewXmlElement("qx", "").Node().first_child());
    EXPECT_THROW(NewXmlElement("", "<A/>"), std::invalid_argument);
}

} // namespace
