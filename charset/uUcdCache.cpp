// The XML caches of the character table's lists, and the start-up load from them.
#include "charset/uUcdCache.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "base/uPaths.h"
#include "base/uVariant.h"
#include "charset/uUcdText.h"
#include "config/uXml.h"

using namespace QXUcd;
namespace fs = std::filesystem;

namespace {

// The element at XmlPath of a document opened for reading; a null node reads as an empty one.
pugi::xml_node ReadElement(const IXmlDoc& Doc, const std::string& XmlPath) {
    return FindPath(Doc->Document(), XmlPath);
}

// The first segment of a backslash path: "ucd\blocks" gives "ucd", and a path without a backslash
// comes back whole because find gives npos.
std::string RootNameOf(const std::string& XmlPath) {
    const size_t Slash = XmlPath.find('\\');
    return XmlPath.substr(0, Slash);
}

// Opens FileName for writing the list at XmlPath: the element is made when missing and loses its
// child elements (its attributes and the rest of the document stay).
pugi::xml_node WriteElement(const IXmlDoc& Doc, const std::string& XmlPath) {
    pugi::xml_node Element = EnsurePath(Doc->Document(), XmlPath);
    // Next is read before Child is removed so that the walk can go on past it; only element
    // children are removed, so text and comments stay.
    for (pugi::xml_node Child = Element.first_child(); Child;) {
        const pugi::xml_node Next = Child.next_sibling();
        if (Child.type() == pugi::node_element) Element.remove_child(Child);
        Child = Next;
    }
    return Element;
}

// A hexadecimal attribute no larger than Max; Default when missing or not such a number.
int64_t HexAttr(pugi::xml_node Node, const char* Name, int64_t Default, uint32_t Max = MaxCodePoint) {
    const pugi::xml_attribute Attr = Node.attribute(Name);
    uint32_t Value;
    return Attr && ParseHex(Attr.value(), Value, Max) ? int64_t(Value) : Default;
}

void SetAttr(pugi::xml_node Node, const char* Name, const std::string& Value) {
    Node.append_attribute(Name).set_value(Value.c_str());
}

std::string Numbered(const char* Format, size_t Number) {
    char Buffer[32];
    // %.2d pads to at least two digits, so 3 gives "Block_03" and 123 gives "Block_123".
    std::snprintf(Buffer, sizeof Buffer, Format, int(Number));
    return Buffer;
}

bool BoolAttr(pugi::xml_node Node, const char* Name) {
    const pugi::xml_attribute Attr = Node.attribute(Name);
    return Attr && TQXVariant(std::string(Attr.value())).AsBool();
}

} // namespace

// ---- Blocks ----

void TQXBlockList::LoadFromXml(const std::string& FileName, const std::string& XmlPath) {
    const IXmlDoc Doc = OpenXmlDoc(FileName, "root");
    clear();
    for (pugi::xml_node Block : ReadElement(Doc, XmlPath).children("block")) {
        // A block missing either bound is skipped, as is one whose bound does not parse or exceeds
        // MaxCodePoint, because HexAttr then gives -1.
        if (!Block.attribute("first-cp") || !Block.attribute("last-cp")) continue;
        const int64_t First = HexAttr(Block, "first-cp", -1), Last = HexAttr(Block, "last-cp", -1);
        if (First < 0 || Last < 0) continue;
        const pugi::xml_attribute Name = Block.attribute("name");
        // An unnamed block is named after the position it will take: with two blocks already
        // loaded it becomes "Block_03".
        push_back(TQXBlock::Create(Name ? Name.value() : Numbered("Block_%.2d", size() + 1), UCS4Char(First),
                                   UCS4Char(Last)));
    }
}

void TQXBlockList::SaveToXml(const std::string& FileName, const std::string& XmlPath) const {
    // The save passes the path's first segment as the root name, "ucd" for UcdBlocksPath, where
    // the loads pass "root".
    const IXmlDoc Doc = OpenXmlDoc(FileName, RootNameOf(XmlPath));
    pugi::xml_node Element = WriteElement(Doc, XmlPath);
    for (const TQXBlock& Block : *this) {
        pugi::xml_node Node = Element.append_child("block");
        SetAttr(Node, "first-cp", HexText(Block.First(), 4));
        SetAttr(Node, "last-cp", HexText(Block.Last(), 4));
        SetAttr(Node, "name", Block.Name);
    }
    Doc->Save();
}

// ---- Code point categories ----

void TQXCharList::LoadFromXml(const std::string& FileName, const std::string& XmlPath) {
    auto Batch = Changing(clcData);
    const IXmlDoc Doc = OpenXmlDoc(FileName, "root");
    const pugi::xml_node Repertoire = ReadElement(Doc, XmlPath);
    // The first pass only finds the highest code point so that the table is sized once. A range
    // 0..7F and a single cp A0 give Largest 0xA0 and 161 entries; with no valid char Largest stays
    // -1 and the table becomes empty.
    int64_t Largest = -1;
    for (pugi::xml_node Char : Repertoire.children("char")) {
        if (Char.attribute("first-cp") && Char.attribute("last-cp"))
            Largest = std::max(Largest, HexAttr(Char, "last-cp", -1));
        else if (Char.attribute("cp"))
            Largest = std::max(Largest, HexAttr(Char, "cp", -1));
    }
    // Entries below the new size keep their values, including bit 0, which the second pass
    // preserves; entries above Largest are dropped.
    FItems.resize(size_t(Largest + 1), 0);
    for (pugi::xml_node Char : Repertoire.children("char")) {
        // The gc alias is resolved against FCategories, so the categories must be loaded before
        // this, as LoadUcdData does.
        const int32_t Index = FCategories.IndexOfGc(Char.attribute("gc").value(), true);
        // Each entry holds the category index in bits 1 to 7 and keeps bit 0 from its old value;
        // an index above 127 falls back to 0. Index 5 gives Bits 0b1010, and an entry that was 0b1
        // becomes 0b1011.
        const uint8_t Bits = uint8_t((Index <= 127 ? Index : 0) << 1); // an entry holds 7 bits
        int64_t First, Last;
        if (Char.attribute("first-cp") && Char.attribute("last-cp")) {
            First = HexAttr(Char, "first-cp", -1);
            Last = HexAttr(Char, "last-cp", -1);
            // A reversed range passes these checks, but the loop below then writes nothing.
            if (First < 0 || Last < 0) continue;
        } else {
            First = Last = HexAttr(Char, "cp", -1);
            if (First < 0) continue;
        }
        // Every C is inside the table, since First <= Last <= Largest from the first pass.
        for (int64_t C = First; C <= Last; ++C)
            FItems[size_t(C)] = uint8_t(Bits | (FItems[size_t(C)] & 1));
    }
}

void TQXCharList::SaveToXml(const std::string& FileName, const std::string& XmlPath) const {
    // An empty table throws before the file is opened, so the cache keeps its content.
    if (FItems.empty())
        throw std::out_of_range("The character table is empty; there is no repertoire to write.");
    const IXmlDoc Doc = OpenXmlDoc(FileName, RootNameOf(XmlPath));
    pugi::xml_node Element = WriteElement(Doc, XmlPath);
    const size_t Count = FItems.size();
    // Runs of one category, with bit 0 ignored, become one element: categories 3,3,3,5 at 0..3
    // give first-cp 0 with last-cp 2, then cp 3.
    for (size_t Start = 0; Start < Count;) {
        const uint8_t Category = uint8_t(FItems[Start] >> 1);
        size_t End = Start + 1;
        while (End < Count && (FItems[End] >> 1) == Category)
            ++End;
        pugi::xml_node Node = Element.append_child("char");
        if (End - Start == 1) {
            SetAttr(Node, "cp", HexText(UCS4Char(Start), 4));
        } else {
            SetAttr(Node, "first-cp", HexText(UCS4Char(Start), 4));
            SetAttr(Node, "last-cp", HexText(UCS4Char(End - 1), 4));
        }
        // A category index with no list entry is written without a gc attribute.
        if (Category < FCategories.size()) SetAttr(Node, "gc", FCategories[Category].Gc);
        Start = End;
    }
    Doc->Save();
}

// ---- General categories ----

void TQXCategoryList::LoadFromXml(const std::string& FileName, const std::string& XmlPath) {
    const IXmlDoc Doc = OpenXmlDoc(FileName, "root");
    Clear();
    FLetters.reset();
    FNonPrintable.reset();
    FNonPrintable.set(0);
    for (pugi::xml_node Top : ReadElement(Doc, XmlPath).children("Category")) {
        // Read as up to 0xFFFFFFFF and kept as int32_t; a zero, missing or unparsable color
        // becomes DefaultCategoryColor(Name), for top entries only.
        int32_t Color = int32_t(HexAttr(Top, "Color", 0, 0xFFFFFFFFu));
        const pugi::xml_attribute NameAttr = Top.attribute("Name");
        const std::string Name = NameAttr ? NameAttr.value() : Numbered("Category_%.2d", size() - 1);
        // Letter status goes to the members, not to the top: an IsLetters top, or one named
        // "Letter", marks each member in FLetters, and a member can also mark itself. Members of a
        // top named "Other" become non-printable.
        const bool Letters = BoolAttr(Top, "IsLetters") || Name == "Letter";
        const bool Others = Name == "Other";
        if (Color == 0) Color = DefaultCategoryColor(Name);
        push_back(TQXCategory::Create(Top.attribute("GC").value(), Name, -1, Color));
        // Group is the index of the top just appended, and it becomes the Parent of each member
        // read below.
        const int32_t Group = int32_t(size() - 1);
        for (pugi::xml_node Member : Top.children("Category")) {
            const pugi::xml_attribute Gc = Member.attribute("GC");
            // A member without GC is skipped; elements nested below the members are not read.
            if (!Gc) continue;
            const pugi::xml_attribute MemberName = Member.attribute("Name");
            push_back(TQXCategory::Create(Gc.value(), MemberName ? MemberName.value() : Gc.value(), Group,
                                          int32_t(HexAttr(Member, "Color", 0, 0xFFFFFFFFu))));
            const size_t Index = size() - 1;
            // Members past index 255 are still added but get no letter or non-printable flag.
            if (Index > 255) continue;
            if (Letters || BoolAttr(Member, "IsLetters")) FLetters.set(Index);
            if (Others) FNonPrintable.set(Index);
        }
    }
}

void TQXCategoryList::SaveToXml(const std::string& FileName, const std::string& XmlPath) const {
    const IXmlDoc Doc = OpenXmlDoc(FileName, RootNameOf(XmlPath));
    pugi::xml_node Element = WriteElement(Doc, XmlPath);
    auto Write = [this](pugi::xml_node Node, size_t I) {
        const TQXCategory& Category = (*this)[I];
        SetAttr(Node, "GC", Category.Gc);
        SetAttr(Node, "Name", Category.Name);
        // A zero color is left out, and a missing Color loads as 0 again.
        if (Category.Color != 0) SetAttr(Node, "Color", HexText(uint32_t(Category.Color), 6));
    };
    // Tops maps a category index to its top element and stays null for members, which is how the
    // second loop finds parents that have no element; index 0 is never written.
    std::vector<pugi::xml_node> Tops(size());
    for (size_t I = 1; I < size(); ++I)
        if ((*this)[I].Parent == -1) Write(Tops[I] = Element.append_child("Category"), I);
    // The cache holds two levels: a member whose parent has no top element is kept as a top.
    for (size_t I = 1; I < size(); ++I) {
        const int32_t Parent = (*this)[I].Parent;
        // Tops (Parent -1) and parents outside the list are skipped here.
        if (Parent < 0 || size_t(Parent) >= size()) continue;
        pugi::xml_node Owner = Tops[size_t(Parent)];
        Write(Owner ? Owner.append_child("Category") : Element.append_child("Category"), I);
    }
    Doc->Save();
}

// ---- Alphabets ----

void TQXAlphabetList::LoadFromXml(const std::string& FileName, const std::string& XmlPath) {
    const IXmlDoc Doc = OpenXmlDoc(FileName, "root");
    std::vector<pugi::xml_node> Found;
    // Only named Alphabet elements count; when there is none, the current list is kept instead of
    // cleared, unlike the block load.
    for (pugi::xml_node Alphabet : ReadElement(Doc, XmlPath).children("Alphabet"))
        if (Alphabet.attribute("Name")) Found.push_back(Alphabet);
    if (Found.empty()) return;
    clear();
    for (pugi::xml_node Alphabet : Found) {
        TQXCharRangeList Ranges;
        LoadCharRangesFromXml(Ranges, Alphabet);
        push_back(TQXBlock::Create(Alphabet.attribute("Name").value(), std::move(Ranges)));
    }
}

void TQXAlphabetList::SaveToXml(const std::string& FileName, const std::string& XmlPath) const {
    const IXmlDoc Doc = OpenXmlDoc(FileName, RootNameOf(XmlPath));
    pugi::xml_node Element = WriteElement(Doc, XmlPath);
    for (const TQXBlock& Alphabet : *this) {
        pugi::xml_node Node = Element.append_child("Alphabet");
        SetAttr(Node, "Name", Alphabet.Name);
        SaveCharRangesToXml(Alphabet.FCharRange, Node);
    }
    Doc->Save();
}

// ---- Locations and settings ----

std::string UcdXmlFileName(const std::string& CfgFileName) {
    // For example, "cfg/settings.xml" gives "cfg/ucd.xml".
    return (fs::path(CfgFileName).parent_path() / "ucd.xml").string();
}

std::string UcdDataDir() {
    std::error_code Error;
    // Walks from the executable's folder up to the root, trying "data" and then
    // "share/quorix/data" at each level; the error_code overloads make an unreadable path count as
    // missing.
    for (fs::path Folder = fs::path(ExecutableFileName()).parent_path(); !Folder.empty();) {
        if (fs::exists(Folder / "data" / "UnicodeData.txt", Error)) return (Folder / "data").string();
        // An installed program: <prefix>/bin/quorix with its data in <prefix>/share/quorix/data.
        const fs::path Installed = Folder / "share" / "quorix" / "data";
        if (fs::exists(Installed / "UnicodeData.txt", Error)) return Installed.string();
        const fs::path Parent = Folder.parent_path();
        // A root is its own parent_path, which ends the walk.
        if (Parent == Folder) break;
        Folder = Parent;
    }
#ifdef QUORIX_DATA_DIR
    // The build-time folder is the last choice and is returned as configured.
    if (fs::exists(fs::path(QUORIX_DATA_DIR) / "UnicodeData.txt", Error)) return QUORIX_DATA_DIR;
#endif
    return {};
}

TQXUcdSources ReadUcdSources(const std::string& CfgFileName) {
    TQXUcdSources Sources;
    const IXmlDoc Doc = OpenXmlDoc(CfgFileName, "root");
    const pugi::xml_node Node = FindPath(Doc->Document(), UcdSourcesPath);
    // A missing attribute yields an empty value in pugixml, so a missing or empty attribute keeps
    // the default.
    if (const char* Url = Node.attribute("UcdBaseUrl").value(); *Url) Sources.UcdBaseUrl = Url;
    if (const char* Url = Node.attribute("AlphabetBaseUrl").value(); *Url) Sources.AlphabetBaseUrl = Url;
    return Sources;
}

void WriteUcdSources(const std::string& CfgFileName, const TQXUcdSources& Sources) {
    const IXmlDoc Doc = OpenConfigDoc(CfgFileName);
    pugi::xml_node Node = EnsurePath(Doc->Document(), UcdSourcesPath);
    for (const auto& [Name, Value] : {std::pair{"UcdBaseUrl", &Sources.UcdBaseUrl},
                                      std::pair{"AlphabetBaseUrl", &Sources.AlphabetBaseUrl}}) {
        // An existing attribute is overwritten rather than appended again, so each name appears
        // once; both are written even when they hold the defaults.
        pugi::xml_attribute Attr = Node.attribute(Name);
        if (!Attr) Attr = Node.append_attribute(Name);
        Attr.set_value(Value->c_str());
    }
    Doc->Save();
}

// ---- Start-up load ----

namespace {

// Whether the configuration holds at least one cached category.
bool HasCachedCategories(const std::string& CfgFileName) {
    std::error_code Error;
    // A configuration file that does not exist counts as having no cached categories and is never
    // opened.
    if (!fs::exists(CfgFileName, Error)) return false;
    const IXmlDoc Doc = OpenXmlDoc(CfgFileName, "root");
    const pugi::xml_node Categories = FindPath(Doc->Document(), UcdCategoriesPath);
    return bool(Categories.child("Category"));
}

// Fills the lists from the shipped Unicode data and writes both caches where the configuration's
// folder can be written (otherwise every start reads the shipped data again).
void SeedFromData(TQXCharList& Chars, const std::string& CfgFileName, const fs::path& DataDir) {
    Chars.Categories().LoadFromFile((DataDir / "PropertyValueAliases.txt").string());
    Chars.LoadFromFile((DataDir / "UnicodeData.txt").string());
    Chars.Blocks().LoadFromFile((DataDir / "Blocks.txt").string(), true);
    // Without a writable folder the lists are still filled, and only the caches are skipped.
    if (!SettingsFolderWritable(CfgFileName)) return;
    const std::string UcdXml = UcdXmlFileName(CfgFileName);
    // The categories go into the configuration file; the table and the blocks go into "ucd.xml".
    Chars.Categories().SaveToXml(CfgFileName, UcdCategoriesPath);
    Chars.SaveToXml(UcdXml, UcdRepertoirePath);
    Chars.Blocks().SaveToXml(UcdXml, UcdBlocksPath);
}

} // namespace

void LoadUcdData(TQXCharList& Chars, const std::string& CfgFileName, const std::string& DataDir) {
    auto Batch = Chars.Changing(clcData); // the blocks and categories are rewritten in place
    std::exception_ptr Failure;
    try {
        const std::string UcdXml = UcdXmlFileName(CfgFileName);
        std::error_code Error;
        // Seeding needs a data folder, no "ucd.xml" and no cached categories; if either cache is
        // present, the load takes the else branch.
        if (!DataDir.empty() && !fs::exists(UcdXml, Error) && !HasCachedCategories(CfgFileName)) {
            SeedFromData(Chars, CfgFileName, DataDir);
        } else {
            // The blocks are sorted after loading, and the categories load before the table, whose
            // gc aliases are resolved against them.
            Chars.Blocks().LoadFromXml(UcdXml, UcdBlocksPath);
            Chars.Blocks().Sort();
            Chars.Categories().LoadFromXml(CfgFileName, UcdCategoriesPath);
            Chars.LoadFromXml(UcdXml, UcdRepertoirePath);
        }
    } catch (...) {
        // The error is kept so that FitToBlocks still runs on whatever was loaded before the error
        // is rethrown.
        Failure = std::current_exception();
    }
    Chars.FitToBlocks();
    if (Failure) std::rethrow_exception(Failure);
}
