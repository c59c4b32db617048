#include "config/uXml.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/uEncoding.h"
#include "base/uStream.h"
#include "base/uUtf8.h"
#include "config/uEncodingNames.h"
#include "strings/uStrings.h"

namespace {

constexpr uint32_t CpUtf8 = 65001, CpUtf16LE = 1200, CpUtf16BE = 1201;

std::string PositionText(const std::string& FileName, size_t Line, size_t Column) {
    std::string Text = FileName.empty() ? std::string() : "\"" + FileName + "\"";
    if (Line > 0) {
        if (!Text.empty()) Text += ", ";
        Text += "line " + std::to_string(Line) + ", column " + std::to_string(Column);
    }
    return Text;
}

std::vector<std::string_view> SplitPath(std::string_view Path, char Separator) {
    std::vector<std::string_view> Steps;
    size_t Start = 0;
    while (Start <= Path.size()) {
        size_t End = Path.find(Separator, Start);
        if (End == std::string_view::npos) End = Path.size();
        if (End > Start) Steps.push_back(Path.substr(Start, End - Start));
        Start = End + 1;
    }
    return Steps;
}

pugi::xml_node FirstElement(pugi::xml_node Parent, std::string_view Name) {
    for (pugi::xml_node Child = Parent.first_child(); Child; Child = Child.next_sibling())
        if (Child.type() == pugi::node_element && Name == Child.name()) return Child;
    return {};
}

pugi::xml_node EnsureChild(pugi::xml_node Parent, std::string_view Name) {
    if (!IsXmlName(Name)) throw std::invalid_argument("Not an XML name: \"" + std::string(Name) + "\"");
    if (pugi::xml_node Child = FirstElement(Parent, Name)) return Child;
    return Parent.append_child(std::string(Name).c_str());
}

void AddDeclaration(pugi::xml_document& Doc) {
    pugi::xml_node Declaration = Doc.prepend_child(pugi::node_declaration);
    Declaration.append_attribute("version") = "1.0";
    Declaration.append_attribute("encoding") = "UTF-8";
}

// Sets an attribute in place, or appends it behind the others when it is new.
void SetAttribute(pugi::xml_node Node, const std::string& Name, const std::string& Value) {
    if (!IsXmlName(Name)) throw std::invalid_argument("Not an XML name: \"" + Name + "\"");
    pugi::xml_attribute Attribute = Node.attribute(Name.c_str());
    if (!Attribute) Attribute = Node.append_attribute(Name.c_str());
    Attribute.set_value(Value.c_str());
}

// pugixml writes "\n" line ends; the file form wants CR LF. A line feed inside a text becomes CR LF
// too, which a load reads back as one "\n" (XML line-end normalization); a carriage return inside a
// text is written as "&#13;" so that it comes back as itself. Attribute values reach the writer
// with CR and LF escaped, so they survive exactly. Comments, CDATA and processing instructions
// cannot hold references: their line breaks are written as CR LF.
class TCrLfWriter : public pugi::xml_writer {
public:
    explicit TCrLfWriter(std::string& Out) : FOut(Out) {}
    void write(const void* Data, size_t Size) override {
        const char* P = static_cast<const char*>(Data);
        for (size_t i = 0; i < Size; ++i) {
            char C = P[i];
            Track(C);
            if (C == '\n' && FAfterCr) {
                FAfterCr = false;
                continue;
            }
            FAfterCr = false;
            if (C == '\r' && FState == TState::Text) {
                FOut += "&#13;";
            } else if (C == '\r' || C == '\n') {
                FOut += "\r\n";
                FAfterCr = C == '\r';
            } else {
                FOut += C;
            }
        }
    }

private:
    enum class TState { Text, MarkupStart, Tag, Comment, CData, Instruction };
    // Follows whether the writer is in character data or inside markup.
    void Track(char C) {
        switch (FState) {
        case TState::Text:
            if (C == '<') {
                FState = TState::MarkupStart;
                FHead = "<";
            }
            return;
        case TState::MarkupStart: {
            FHead += C;
            static constexpr std::string_view Comment = "<!--", CData = "<![CDATA[";
            if (FHead == Comment) FState = TState::Comment;
            else if (FHead == CData) FState = TState::CData;
            else if (FHead == "<?") FState = TState::Instruction;
            else if (!Comment.starts_with(FHead) && !CData.starts_with(FHead)) FState = C == '>' ? TState::Text : TState::Tag;
            FTail.clear();
            return;
        }
        case TState::Tag:
            if (C == '>') FState = TState::Text;
            return;
        default:
            FTail += C;
            if (FTail.size() > 3) FTail.erase(0, FTail.size() - 3);
            if ((FState == TState::Comment && FTail == "-->") || (FState == TState::CData && FTail == "]]>") ||
                (FState == TState::Instruction && FTail.ends_with("?>")))
                FState = TState::Text;
        }
    }

    std::string& FOut;
    bool FAfterCr = false;
    TState FState = TState::Text;
    std::string FHead, FTail;
};

// Removes whitespace-only text standing beside other nodes: the remains of a hand-made layout in
// an element that has since been given children, which the indenting writer would otherwise mix in.
void DropLayoutText(pugi::xml_node Node) {
    for (pugi::xml_node Child = Node.first_child(); Child;) {
        pugi::xml_node Next = Child.next_sibling();
        if (Child.type() == pugi::node_pcdata && (Child.previous_sibling() || Next) &&
            std::string_view(Child.value()).find_first_not_of(" \t\r\n") == std::string_view::npos)
            Node.remove_child(Child);
        else if (Child.type() == pugi::node_element)
            DropLayoutText(Child);
        Child = Next;
    }
}

// The load takes the first "encoding=" of the file's start as its encoding, wherever it stands. A
// saved file is UTF-8 and must read back as such, so its declaration goes first, named "xml", with
// "version" then "encoding" as its first attributes, and a version that itself holds "encoding="
// (never a real version number) is replaced by "1.0".
void NormalizeDeclaration(pugi::xml_document& Doc, pugi::xml_node Decl) {
    if (Decl != Doc.first_child()) Decl = Doc.prepend_move(Decl);
    Decl.set_name("xml");
    pugi::xml_attribute Version = Decl.attribute("version");
    std::string VersionText = Version ? Version.value() : "1.0";
    if (VersionText.find("encoding=") != std::string::npos) VersionText = "1.0";
    Decl.remove_attribute("version");
    Decl.remove_attribute("encoding");
    Decl.prepend_attribute("encoding").set_value("UTF-8");
    Decl.prepend_attribute("version").set_value(VersionText.c_str());
}

// A reference to character 0 ("&#0;") ends a text where it stands, so the text "&#0;" alone loads
// as an empty text node; it would be saved as "<a></a>", which reads back without one. Such nodes
// hold nothing and go at the load.
void DropEmptyTexts(pugi::xml_document& Doc) {
    std::vector<pugi::xml_node> Empty;
    // Walked without recursion: nesting depth is the file's to choose.
    for (pugi::xml_node Node = Doc.first_child(); Node;) {
        if (Node.type() == pugi::node_pcdata && !*Node.value()) Empty.push_back(Node);
        if (Node.first_child()) {
            Node = Node.first_child();
            continue;
        }
        while (Node && !Node.next_sibling()) Node = Node.parent();
        if (Node) Node = Node.next_sibling();
    }
    for (pugi::xml_node Node : Empty) Node.parent().remove_child(Node);
}

bool ContainsXml(std::string_view Text) { return Text.find("xml") != std::string_view::npos; }

// The encoding name of a text that contains "encoding=" followed by a quote; empty when none.
std::string DeclaredEncodingName(std::string_view Sample) {
    static constexpr std::string_view Key = "encoding=";
    for (size_t At = Sample.find(Key); At != std::string_view::npos; At = Sample.find(Key, At + 1)) {
        size_t Quote = At + Key.size();
        if (Quote >= Sample.size() || (Sample[Quote] != '"' && Sample[Quote] != '\'')) continue;
        size_t End = Sample.find(Sample[Quote], Quote + 1);
        if (End == std::string_view::npos) return {};
        return std::string(Sample.substr(Quote + 1, End - Quote - 1));
    }
    return {};
}

// Whether the sample, read as UTF-16 in the given byte order, contains "xml".
bool Utf16ContainsXml(std::string_view Sample, uint32_t CodePage) {
    TQXCodePoints Text;
    size_t Even = Sample.size() & ~size_t(1);
    if (!TQXEncoding::ForCodePage(CodePage)->Decode(reinterpret_cast<const uint8_t*>(Sample.data()), Even, Text))
        return false;
    for (size_t i = 0; i + 2 < Text.size(); ++i)
        if (Text[i] == 'x' && Text[i + 1] == 'm' && Text[i + 2] == 'l') return true;
    return false;
}

// Detects the encoding of a whole file's bytes and removes a byte-order mark. The system's ANSI
// code page is UTF-8 on this platform, and an ASCII search in bytes finds exactly what a lenient
// UTF-8 decoding would, so the "ANSI" and the UTF-8 tries read the bytes directly.
uint32_t DetectEncoding(std::string& Bytes) {
    auto StartsWith = [&](std::string_view Mark) { return std::string_view(Bytes).substr(0, Mark.size()) == Mark; };
    if (StartsWith("\xEF\xBB\xBF")) {
        Bytes.erase(0, 3);
        return CpUtf8;
    }
    if (StartsWith("\xFF\xFE")) {
        Bytes.erase(0, 2);
        return CpUtf16LE;
    }
    if (StartsWith("\xFE\xFF")) {
        Bytes.erase(0, 2);
        return CpUtf16BE;
    }
    // The sample is cut before a byte of at most 128, so it hardly ever splits a character.
    size_t K = Bytes.size();
    if (K > 4096) {
        K = 4096;
        while (K > 0 && static_cast<unsigned char>(Bytes[K]) > 128) --K;
    }
    std::string_view Sample(Bytes.data(), K);
    if (ContainsXml(Sample)) {
        // A name readable in single bytes cannot name UTF-16 truthfully: such files are mislabelled.
        if (uint32_t CodePage = CodePageByName(DeclaredEncodingName(Sample))) {
            try {
                if (TQXEncoding::ForCodePage(CodePage)->MinCharSize() == 1) return CodePage;
            } catch (const std::invalid_argument&) {
                // no converter for it here: fall through to the tries
            }
        }
        return CpUtf8;
    }
    if (Utf16ContainsXml(Sample, CpUtf16LE)) return CpUtf16LE;
    if (Utf16ContainsXml(Sample, CpUtf16BE)) return CpUtf16BE;
    return CpUtf8;
}

std::string ToUtf8(const std::string& Bytes, uint32_t CodePage) {
    auto Encoding = TQXEncoding::ForCodePage(CodePage);
    size_t Size = Encoding->MinCharSize() == 2 ? Bytes.size() & ~size_t(1) : Bytes.size();
    TQXCodePoints Text;
    Encoding->Decode(reinterpret_cast<const uint8_t*>(Bytes.data()), Size, Text);
    std::string Out;
    Out.reserve(Text.size());
    TQXEncoding::AppendUtf8(Out, Text.data(), Text.size());
    return Out;
}

// pugixml reports a document of only declaration, comments or whitespace as lacking its element;
// such a file loads as a document without root. Anything else without an element is not XML.
bool IsMarkupOnly(std::string_view Text) {
    size_t First = Text.find_first_not_of(" \t\r\n");
    if (First == std::string_view::npos) return true;
    size_t Last = Text.find_last_not_of(" \t\r\n");
    return Text[First] == '<' && Text[Last] == '>';
}

// 1-based line and column (in characters) of a byte offset into UTF-8 text.
void LineAndColumn(std::string_view Text, size_t Offset, size_t& Line, size_t& Column) {
    Line = 1;
    Column = 1;
    Offset = std::min(Offset, Text.size());
    for (size_t i = 0; i < Offset; ++i) {
        unsigned char C = static_cast<unsigned char>(Text[i]);
        if (C == '\n' || (C == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n'))) {
            ++Line;
            Column = 1;
        } else if (!IsUtf8Continuation(C) && C != '\r') {
            ++Column;
        }
    }
}

// The delimited text of a string list: items with blanks, controls, quotes or commas in double
// quotes (inner quotes doubled), joined by commas; a single empty item is "".
std::string JoinDelimited(const std::vector<std::string>& Lines) {
    if (Lines.size() == 1 && Lines[0].empty()) return "\"\"";
    std::string Out;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string& Line = Lines[i];
        if (i > 0) Out += ',';
        bool Quote = false;
        for (unsigned char C : Line) Quote = Quote || C <= ' ' || C == '"' || C == ',';
        if (!Quote) {
            Out += Line;
            continue;
        }
        Out += '"';
        for (char C : Line) {
            if (C == '"') Out += '"';
            Out += C;
        }
        Out += '"';
    }
    return Out;
}

// Splits delimited text back into items: quoted items keep blanks and commas, unquoted items end at
// a comma or blank; blanks between items are skipped, a trailing comma adds an empty item.
std::vector<std::string> SplitDelimited(std::string_view Text) {
    std::vector<std::string> Items;
    auto IsBlank = [](char C) { return C != '\0' && static_cast<unsigned char>(C) <= ' '; };
    size_t i = 0;
    while (i < Text.size() && IsBlank(Text[i])) ++i;
    while (i < Text.size()) {
        std::string Item;
        if (Text[i] == '"') {
            for (++i; i < Text.size(); ++i) {
                if (Text[i] == '"') {
                    if (i + 1 < Text.size() && Text[i + 1] == '"') {
                        Item += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                Item += Text[i];
            }
        } else {
            while (i < Text.size() && static_cast<unsigned char>(Text[i]) > ' ' && Text[i] != ',') Item += Text[i++];
        }
        Items.push_back(std::move(Item));
        while (i < Text.size() && IsBlank(Text[i])) ++i;
        if (i < Text.size() && Text[i] == ',') {
            if (i + 1 == Text.size()) Items.emplace_back();
            for (++i; i < Text.size() && IsBlank(Text[i]);) ++i;
        }
    }
    return Items;
}

enum class TWalk { Reached, Empty, Failed };

// Follows every name of a property path but the last as an object property, starting at Start.
TWalk WalkPath(IQXPersistent& Start, const std::vector<std::string_view>& Names, IQXPersistent*& Object) {
    Object = &Start;
    for (size_t i = 0; i + 1 < Names.size(); ++i) {
        IQXPersistent* Next = nullptr;
        if (!Object->GetObjectProperty(std::string(Names[i]), Next)) return TWalk::Failed;
        if (!Next) return TWalk::Empty;
        Object = Next;
    }
    return TWalk::Reached;
}

bool DeleteMatching(pugi::xml_node From, const std::vector<std::string_view>& Steps, size_t Step,
                    const std::string& AttrName, const TQXVariant& AttrValue) {
    for (pugi::xml_node E = FirstElement(From, Steps[Step]); E;) {
        pugi::xml_node Next = E.next_sibling(E.name());
        if (Step + 1 < Steps.size()) {
            if (DeleteMatching(E, Steps, Step + 1, AttrName, AttrValue)) return true;
        } else {
            pugi::xml_attribute Attribute = E.attribute(AttrName.c_str());
            bool Match = Attribute ? TQXVariant(std::string(Attribute.value())) == AttrValue
                                   : AttrValue.IsString() && AttrValue.AsString().empty();
            if (Match) return From.remove_child(E);
        }
        E = Next;
    }
    return false;
}

} // namespace

std::string ReadSettingsFile(const std::string& FileName, uint64_t Limit) {
    // Non-blocking, so that opening a FIFO without writer returns at once.
    const int Handle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Handle < 0) throw std::system_error(errno, std::generic_category(), FileName);
    struct TClose {
        int Handle;
        ~TClose() { ::close(Handle); }
    } Close{Handle};
    struct stat Info;
    if (::fstat(Handle, &Info) != 0) throw std::system_error(errno, std::generic_category(), FileName);
    if (!S_ISREG(Info.st_mode))
        throw EFileRefused(S_ISDIR(Info.st_mode) ? EISDIR : EINVAL, QXStrings::Format(QXStrings::SNotARegularFile, {FileName}));
    auto TooLarge = [&] {
        return EFileRefused(EFBIG, QXStrings::Format(QXStrings::SFileTooLarge, {FileName, std::to_string(Limit >> 20)}));
    };
    if (uint64_t(Info.st_size) > Limit) throw TooLarge();
    // Read to the end rather than to the size seen: the file may change meanwhile, never past Limit.
    std::string Bytes(size_t(Info.st_size), '\0');
    size_t Done = 0;
    for (;;) {
        if (Done == Bytes.size()) {
            if (Bytes.size() > Limit) throw TooLarge();
            Bytes.resize(std::min<uint64_t>(std::max<size_t>(Bytes.size() * 2, 4096), Limit + 1));
        }
        const ssize_t Got = ::read(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) throw std::system_error(errno, std::generic_category(), FileName);
        if (Got == 0) break;
        Done += size_t(Got);
    }
    if (Done > Limit) throw TooLarge();
    Bytes.resize(Done);
    return Bytes;
}

bool SettingsFolderWritable(const std::string& FileName) {
    std::error_code Error;
    const std::filesystem::path Folder = std::filesystem::absolute(FileName, Error).parent_path();
    return !Error && ::access(Folder.c_str(), W_OK | X_OK) == 0;
}

EXmlError::EXmlError(const std::string& FileName, size_t Line, size_t Column, const std::string& Description)
    : std::runtime_error([&] {
          std::string Position = PositionText(FileName, Line, Column);
          return Position.empty() ? Description : Position + ": " + Description;
      }()),
      FFileName(FileName), FLine(Line), FColumn(Column) {}

bool IsXmlName(std::string_view Name) {
    if (Name.empty()) return false;
    for (size_t i = 0; i < Name.size(); ++i) {
        unsigned char C = static_cast<unsigned char>(Name[i]);
        bool Start = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == ':' || C >= 0x80;
        bool Inner = (C >= '0' && C <= '9') || C == '-' || C == '.';
        if (!Start && !(i > 0 && Inner)) return false;
    }
    return true;
}

pugi::xml_node FindPath(pugi::xml_node Node, std::string_view Path) {
    for (std::string_view Step : SplitPath(Path, '\\')) {
        if (!Node) break;
        Node = FirstElement(Node, Step);
    }
    return Node;
}

pugi::xml_node EnsurePath(pugi::xml_node Node, std::string_view Path) {
    if (!Node) throw std::invalid_argument("No node to ensure \"" + std::string(Path) + "\" in");
    for (std::string_view Step : SplitPath(Path, '\\')) Node = EnsureChild(Node, Step);
    return Node;
}

pugi::xml_node TXmlDoc::Declaration() const {
    for (pugi::xml_node Child = FDoc.first_child(); Child; Child = Child.next_sibling())
        if (Child.type() == pugi::node_declaration) return Child;
    return {};
}

void TXmlDoc::LoadBytes(std::string Bytes, const std::string& SourceName) {
    FDoc.reset();
    uint32_t CodePage = DetectEncoding(Bytes);
    if (CodePage != CpUtf8) Bytes = ToUtf8(Bytes, CodePage);
    unsigned Options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;
    // Without preservation only layout goes: whitespace that is an element's whole text is its value.
    Options |= FPreserveWhiteSpace ? pugi::parse_ws_pcdata : pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result Result = FDoc.load_buffer(Bytes.data(), Bytes.size(), Options, pugi::encoding_utf8);
    if (Result || (Result.status == pugi::status_no_document_element && IsMarkupOnly(Bytes))) {
        DropEmptyTexts(FDoc);
        return;
    }
    // A partial tree must never reach a save.
    FDoc.reset();
    size_t Line, Column;
    LineAndColumn(Bytes, size_t(Result.offset), Line, Column);
    throw EXmlError(SourceName, Line, Column, Result.description());
}

void TXmlDoc::Load(std::istream& In) {
    std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad()) throw std::system_error(std::make_error_code(std::errc::io_error), FFileName);
    LoadBytes(std::move(Bytes), FFileName);
}

void TXmlDoc::Load(const std::string& FileName) {
    LoadBytes(ReadSettingsFile(FileName), FileName);
    FFileName = FileName;
}

std::string TXmlDoc::SaveToString() {
    pugi::xml_node Decl = Declaration();
    if (!Decl) throw EXmlError(FFileName, 0, 0, "Child node \"xml\" not found");
    NormalizeDeclaration(FDoc, Decl);
    if (!FPreserveWhiteSpace) DropLayoutText(FDoc);
    std::string Text;
    TCrLfWriter Writer(Text);
    FDoc.save(Writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return Text;
}

void TXmlDoc::Save(std::ostream& Out) {
    std::string Text = SaveToString();
    Out.write(Text.data(), std::streamsize(Text.size()));
    if (!Out) throw std::system_error(std::make_error_code(std::errc::io_error), FFileName);
}

void TXmlDoc::Save() {
    if (FFileName.empty()) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "no file name");
    std::string Text = SaveToString();
    // A link stays a link: the file it points to is the one replaced.
    std::string Target = FFileName;
    std::error_code Error;
    if (std::filesystem::is_symlink(Target, Error)) {
        std::filesystem::path Resolved = std::filesystem::weakly_canonical(Target, Error);
        if (!Error) Target = Resolved.string();
    }
    // Whole mode: written beside the target and renamed over it; removed again on failure.
    TQXOutputFile File(Target, TQXOutputFile::Whole);
    File.Write(Text);
    File.Close();
}

bool TXmlDoc::DeleteNode(pugi::xml_node Node) {
    pugi::xml_node Parent = Node.parent();
    return Node && Parent && Parent.remove_child(Node);
}

bool TXmlDoc::DeleteNode(std::string_view XmlPath) {
    if (SplitPath(XmlPath, '\\').empty()) return false;
    return DeleteNode(FindPath(FDoc, XmlPath));
}

bool TXmlDoc::DeleteNode(std::string_view XmlPath, const std::string& AttrName, const TQXVariant& AttrValue) {
    std::vector<std::string_view> Steps = SplitPath(XmlPath, '\\');
    if (Steps.empty()) return false;
    // The empty variant counts as the empty text, also against an attribute that is present.
    TQXVariant Value = AttrValue.IsEmpty() ? TQXVariant(std::string()) : AttrValue;
    return DeleteMatching(FDoc, Steps, 0, AttrName, Value);
}

void TXmlDoc::ReadComponent(IQXComponent& Comp, pugi::xml_node Node) {
    if (!Node) {
        std::string Name = Comp.Name();
        if (!IsXmlName(Name)) return; // never stored
        Node = EnsureChild(EnsurePath(Root(), "Components"), Name);
    }
    for (pugi::xml_attribute Attribute : Node.attributes()) {
        try {
            std::vector<std::string_view> Names = SplitPath(Attribute.name(), '.');
            if (Names.empty()) continue;
            IQXPersistent* Object = nullptr;
            TWalk Walk = WalkPath(Comp, Names, Object);
            if (Walk == TWalk::Empty) return;
            if (Walk == TWalk::Failed) continue;
            std::string Last(Names.back());
            if (Object->IsStringList() && Last == "Text")
                Object->SetLines(SplitDelimited(Attribute.value()));
            else
                Object->SetProperty(Last, Attribute.value());
        } catch (const std::exception&) {
            // this attribute fails to apply; the next one still does
        }
    }
}

void TXmlDoc::ReadComponents(IQXComponent* Owner, pugi::xml_node Node, IQXComponent* Application) {
    if (!Node) {
        Node = EnsurePath(Root(), "Components");
        if (Owner) {
            std::string Name = Owner->Name();
            if (!IsXmlName(Name)) return;
            Node = EnsureChild(Node, Name);
        }
    }
    for (pugi::xml_node E = Node.first_child(); E; E = E.next_sibling()) {
        if (E.type() != pugi::node_element) continue;
        std::string Name = E.name();
        try {
            if (IQXComponent* C = FindComponentByName(Name, Owner ? Owner : Application)) {
                ReadComponent(*C, E);
                ReadComponents(C, E, Application);
            } else if (Owner && Owner->IsStringListProperty(Name)) {
                std::vector<std::string> Lines;
                for (pugi::xml_node S = FirstElement(E, "string"); S; S = S.next_sibling("string"))
                    Lines.emplace_back(S.text().get());
                Owner->SetStringList(Name, Lines);
            }
            // else: neither a component nor a string list of Owner; nothing to restore
        } catch (const std::exception&) {
            // restoring this element failed; the others still are
        }
    }
}

void TXmlDoc::WriteComponent(const std::string& ACompName, const std::string& APropName, const TQXVariant& AValue) {
    try {
        pugi::xml_node Node = EnsureChild(EnsurePath(Root(), "Components"), ACompName);
        SetAttribute(Node, APropName, AValue.AsString());
    } catch (const std::exception&) {
        // errors while storing are swallowed
    }
}

void TXmlDoc::WriteComponent(IQXComponent& AComponent, const std::string& APropName) {
    WriteComponent(nullptr, AComponent, APropName);
}

void TXmlDoc::WriteComponent(IQXComponent* AOwner, IQXComponent& AComponent, const std::string& APropName) {
    try {
        pugi::xml_node Parent = EnsurePath(Root(), "Components");
        if (AOwner) Parent = EnsureChild(Parent, AOwner->Name());
        pugi::xml_node Node = EnsureChild(Parent, AComponent.Name());
        std::vector<std::string_view> Names = SplitPath(APropName, '.');
        if (Names.empty()) return;
        IQXPersistent* Object = nullptr;
        if (WalkPath(AComponent, Names, Object) != TWalk::Reached) return;
        std::string Last(Names.back());
        if (Object->IsStringListProperty(Last)) {
            std::vector<std::string> Lines = Object->GetStringList(Last);
            pugi::xml_node List = EnsureChild(Node, Last);
            List.remove_children();
            for (const std::string& Line : Lines) List.append_child("string").text().set(Line.c_str());
        } else if (Object->IsStringList() && Last == "Text") {
            SetAttribute(Node, APropName, JoinDelimited(Object->Lines()));
        } else {
            TQXVariant Value;
            if (Object->GetProperty(Last, Value)) SetAttribute(Node, APropName, Value.AsString());
        }
    } catch (const std::exception&) {
        // errors while storing are swallowed; nothing is stored for this property
    }
}

void TXmlDoc::DeleteComponent(IQXComponent& AComponent, const std::string& APropName) {
    std::string Name = AComponent.Name();
    if (!IsXmlName(Name)) return; // never stored
    EnsureChild(EnsurePath(Root(), "Components"), Name).remove_attribute(APropName.c_str());
}

TXmlElement::TXmlElement(const std::string& Name) : FDoc(std::make_shared<pugi::xml_document>()) {
    if (!IsXmlName(Name)) throw std::invalid_argument("Not an XML name: \"" + Name + "\"");
    FDoc->append_child(Name.c_str());
}

IXmlDoc OpenXmlDoc(const std::string& FileName, const std::string& RootName, bool PreserveWhiteSpace) {
    if (!IsXmlName(RootName)) throw std::invalid_argument("Not an XML name: \"" + RootName + "\"");
    auto Doc = std::make_shared<TXmlDoc>(PreserveWhiteSpace);
    std::error_code Error;
    bool Exists = std::filesystem::exists(FileName, Error);
    if (Error) throw std::system_error(Error, FileName);
    if (Exists) {
        Doc->Load(FileName);
        // A file without declaration keeps its content; it gets the declaration it lacks.
        if (!Doc->Declaration()) AddDeclaration(Doc->Document());
    } else {
        AddDeclaration(Doc->Document());
        Doc->FFileName = FileName;
    }
    if (!Doc->Root()) Doc->Document().append_child(RootName.c_str());
    return Doc;
}

IXmlDoc OpenConfigDoc(const std::string& CfgFileName) {
    // OpenXmlDoc always leaves a root, so no second start is needed here.
    return OpenXmlDoc(CfgFileName, "Config", false);
}

TXmlElement NewXmlElement(const std::string& Name, std::string_view XmlText) {
    TXmlElement Element(Name);
    // Parsed as UTF-8 as it is; on an error pugixml keeps the nodes parsed before it.
    if (!XmlText.empty())
        Element.Node().append_buffer(XmlText.data(), XmlText.size(), pugi::parse_default, pugi::encoding_utf8);
    return Element;
}
