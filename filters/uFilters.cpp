/*
 * Implements text filters and the list that owns them. Each filter keeps its values in FValues,
 * indexed by option, with defaults from FilterOptionInfos. Prepare caches the converted options
 * and the lower-cased pattern; any option change drops that cache and the compiled expression. The
 * list wires each filter to its change handler and to itself. It builds a per-file work list in
 * PrepareWork, which WorkMatch then reads. It reads and writes filters as Pattern elements under a
 * Filter element, either in the configuration file or as text. Edits to the list run inside a
 * Changing scope.
 */
#include "filters/uFilters.h"

// Must come before pcre2.h: it selects the 8-bit code-unit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "base/uAscii.h"
#include "base/uFileMask.h"
#include "config/uXml.h"
#include "strings/uStrings.h"

// Indexed by option. The two empty entries before Case are never read, because the XML loops run
// from qxfCase to qxfFileMask.
const char* const FilterOptionXmlKeys[QXFilterValueCount] = {
    "", "", "Case", "Whole", "RegEx", "Neigbor", "NeigborMain", "NeigborTween", "FileMask"};
const TQXFilter FilterTopOptions[5] = {qxfCase, qxfWhole, qxfRegEx, qxfNeigbor, qxfFileMask};

const std::array<TQXOptionInfo, QXFilterValueCount>& FilterOptionInfos() {
    // Built once, on the first call.
    static const std::array<TQXOptionInfo, QXFilterValueCount> Infos = [] {
        std::array<TQXOptionInfo, QXFilterValueCount> I;
        auto Set = [&](TQXFilter F, TQXOptionType Type, TQXVariant Default, uint32_t Min, uint32_t Max,
                       TDynByteArray Dependents = {}) {
            I[F].Name = QXStrings::SFilterOptionNames[F];
            I[F].ValueType = Type;
            I[F].Default = Default;
            I[F].Min = Min;
            I[F].Max = Max;
            I[F].Inc = 1;
            I[F].Dependents = std::move(Dependents);
        };
        Set(qxfCase, otBool, false, 0, 0);
        Set(qxfWhole, otBool, false, 0, 0);
        Set(qxfRegEx, otBool, false, 0, 0);
        // Min holds the bit pattern of -100 in an unsigned field. Changing Neigbor also concerns
        // NeigborMain and NeigborTween.
        Set(qxfNeigbor, otInt, 0, uint32_t(-100), 100, {qxfNeigborMain, qxfNeigborTween});
        Set(qxfNeigborMain, otBool, true, 0, 0);
        Set(qxfNeigborTween, otBool, false, 0, 0);
        Set(qxfFileMask, otStr, "*.*", 0, 0);
        return I;
    }();
    return Infos;
}

namespace {

// Whether Pattern (already lower-cased in A to Z) occurs in Text compared so.
bool ContainsFoldAZ(std::string_view Text, std::string_view Pattern) {
    // An empty pattern is found in any text; a pattern longer than the text is never found.
    if (Pattern.empty() || Pattern.size() > Text.size()) return Pattern.empty();
    // Only the first byte is tried in both cases before the loop runs. Example: pattern "ab", text
    // "xAB": at i 1, 'A' equals FirstUpper, and AsciiLower('B') equals 'b', so the pattern is
    // found.
    const char First = Pattern[0], FirstUpper = First >= 'a' && First <= 'z' ? char(First - 32) : First;
    for (size_t i = 0, Last = Text.size() - Pattern.size(); i <= Last; ++i) {
        if (Text[i] != First && Text[i] != FirstUpper) continue;
        size_t k = 1;
        while (k < Pattern.size() && AsciiLower(Text[i + k]) == Pattern[k]) ++k;
        if (k == Pattern.size()) return true;
    }
    return false;
}

// Reads a Boolean as the application writes and accepts it; anything else does not convert.
bool ToBool(const TQXVariant& Value) {
    if (Value.IsBool() || Value.IsInt() || Value.IsEmpty()) return Value.AsBool();
    std::string Text = Value.AsString();
    const std::string Lower = AsciiLowerCase(Text);
    if (Lower == "true" || Lower == "yes") return true;
    if (Lower == "false" || Lower == "no") return false;
    int64_t Number;
    // Numeric strings count as true when non-zero, so "0" is false and "2" is true. Any other
    // string throws EConvertError.
    if (TryStrToInt64(Text, Number)) return Number != 0;
    throw EConvertError(QXStrings::Format(QXStrings::SNotABoolean, {Text}));
}

std::string_view NamePart(std::string_view FileName) {
    // Takes the part after the last '/', '\\' or ':'. Example: "C:dir\\a.txt" gives "a.txt".
    size_t At = FileName.find_last_of("/\\:");
    return At == std::string_view::npos ? FileName : FileName.substr(At + 1);
}

} // namespace

bool MatchesFilterMask(std::string_view Name, std::string_view Mask) { return MatchesFileMask(Name, Mask, true); }

struct TQXCompiledRegEx {
    pcre2_code* Code = nullptr;
    pcre2_match_data* Match = nullptr;
    ~TQXCompiledRegEx() {
        pcre2_match_data_free(Match);
        pcre2_code_free(Code);
    }
};

TQXFilterData::TQXFilterData(std::string Pattern, TQXFilterOptions Options, std::vector<TQXVariant> Values,
                             bool Enabled) {
    FValues[qxfPattern] = std::move(Pattern);
    size_t Next = 0;
    // Option o takes the next entry of Values when its bit is set, and true (Boolean options) or
    // its default when Values has run out. Example: bits for Case and Neigbor with Values {false,
    // 5} give Case false and Neigbor 5; every other option takes its default.
    for (int o = qxfCase; o <= qxfFileMask; ++o) {
        const TQXOptionInfo& Info = FilterOptionInfos()[size_t(o)];
        if (Options & (1u << o)) {
            if (Next < Values.size()) FValues[o] = Values[Next++];
            else FValues[o] = Info.ValueType == otBool ? TQXVariant(true) : Info.Default;
        } else {
            FValues[o] = Info.Default;
        }
    }
    FValues[qxfChecked] = Enabled;
}

TQXFilterData::~TQXFilterData() = default;

void TQXFilterData::DoChange(uint8_t Option) {
    // First the filter's own handler, then the owning list's Changed signal.
    if (FOnChange) FOnChange(Option);
    if (FOwner) FOwner->Changed.Emit(Option);
}

void TQXFilterData::SetOption(TQXFilter Option, const TQXVariant& Value) {
    // An equal value keeps the cache and tells no one.
    if (FValues[Option] == Value) return;
    FValues[Option] = Value;
    FPrepared = false;
    FRegEx.reset();
    DoChange(Option);
}

// Like SetOption, but silent, and it drops the cache even for an equal value.
void TQXFilterData::StoreOption(TQXFilter Option, const TQXVariant& Value) {
    FValues[Option] = Value;
    FPrepared = false;
    FRegEx.reset();
}

void TQXFilterData::Prepare() const {
    if (FPrepared) return;
    FCase = BoolOption(qxfCase);
    FWhole = BoolOption(qxfWhole);
    FRegExMode = BoolOption(qxfRegEx);
    // Runs while FPrepared is still false, so Neigbor parses the value and does not return the
    // stale cache.
    FNeigbor = Neigbor();
    FPattern = Pattern();
    // A case-insensitive plain pattern is lowered once here, so ContainsFoldAZ and the whole-text
    // compare can use it as is.
    if (!FCase && !FRegExMode)
        for (char& C : FPattern) C = AsciiLower(C);
    FPrepared = true;
}

bool TQXFilterData::Checked() const { return ToBool(FValues[qxfChecked]); }
bool TQXFilterData::BoolOption(TQXFilter Option) const { return ToBool(FValues[Option]); }

int64_t TQXFilterData::Neigbor() const {
    if (FPrepared) return FNeigbor;
    const TQXVariant& V = FValues[qxfNeigbor];
    int64_t Number = V.AsInt();
    // A string must parse whole as an integer or EConvertError is thrown; other kinds go through
    // AsInt.
    if (V.IsString() && !TryStrToInt64(V.AsString(), Number))
        throw EConvertError(QXStrings::Format(QXStrings::SNotAnInteger, {V.AsString()}));
    // No file holds 2^31 strings: a larger distance only has to stay clear of overflow.
    return std::clamp<int64_t>(Number, INT32_MIN, INT32_MAX);
}

bool TQXFilterData::GetMainFiltered(std::string_view Text) const {
    Prepare();
    const std::string& P = FPattern;
    if (!FRegExMode) {
        if (FWhole) return FCase ? Text == P : AsciiEqualsIgnoreCase(Text, P);
        // Without Whole, an empty plain pattern matches nothing.
        if (P.empty()) return false;
        return FCase ? Text.find(P) != std::string_view::npos : ContainsFoldAZ(Text, P);
    }
    // An empty expression is allowed only with Whole, which compiles to "\\b()\\b".
    if (P.empty() && !FWhole) throw ERegExError(QXStrings::SRegExRequired);
    if (!FRegEx) {
        // The group keeps alternatives inside the word bounds: "a|b" becomes "\\b(a|b)\\b".
        const std::string Source = FWhole ? "\\b(" + P + ")\\b" : P;
        const uint32_t Options =
            PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE | (FCase ? 0 : PCRE2_CASELESS);
        auto Compiled = std::make_unique<TQXCompiledRegEx>();
        int Error = 0;
        PCRE2_SIZE Offset = 0;
        Compiled->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Source.data()), Source.size(), Options, &Error,
                                       &Offset, nullptr);
        if (!Compiled->Code) {
            PCRE2_UCHAR Message[256];
            pcre2_get_error_message(Error, Message, sizeof Message);
            throw ERegExError(QXStrings::Format(QXStrings::SRegExError,
                                                {std::to_string(Offset), reinterpret_cast<const char*>(Message)}));
        }
        pcre2_jit_compile(Compiled->Code, PCRE2_JIT_COMPLETE); // where JIT is missing, matching interprets
        // One match block, sized from the pattern, is reused by every match of this filter.
        Compiled->Match = pcre2_match_data_create_from_pattern(Compiled->Code, nullptr);
        FRegEx = std::move(Compiled);
    }
    int Result = pcre2_match(FRegEx->Code, reinterpret_cast<PCRE2_SPTR>(Text.data()), Text.size(), 0,
                             PCRE2_NOTEMPTY, FRegEx->Match, nullptr);
    return Result >= 0;
}

bool TQXFilterData::GetFilteredWithFileName(std::string_view Text, std::string_view FileName) const {
    // An item with no file name is never filtered by name.
    if (FileName.empty()) return false;
    if (!MatchesFilterMask(NamePart(FileName), FValues[qxfFileMask].AsString())) return false;
    return GetMainFiltered(Text);
}

TQXFilterData& TQXFilterList::Add() { return Add(std::make_unique<TQXFilterData>()); }

TQXFilterData& TQXFilterList::Add(std::unique_ptr<TQXFilterData> Value) {
    auto Scope = Changing();
    return Append(std::move(Value));
}

TQXFilterData& TQXFilterList::Append(std::unique_ptr<TQXFilterData> Value) {
    // The new filter gets the list's handler and the list as owner, so its later changes reach
    // both.
    Value->FOnChange = FOnChange;
    Value->FOwner = this;
    FItems.push_back(std::move(Value));
    FListChanged = true;
    return *FItems.back();
}

void TQXFilterList::Clear() {
    auto Scope = Changing();
    // The list counts as changed only if it held filters.
    FListChanged = !FItems.empty();
    FItems.clear();
    FWorkList.clear();
}

TQXFilterData& TQXFilterList::AddCopy(const TQXFilterData& Item) {
    auto Scope = Changing();
    auto Copy = std::make_unique<TQXFilterData>();
    // Copies every value silently, the checked state included; SetChecked then enables the copy.
    for (int o = 0; o < QXFilterValueCount; ++o) Copy->StoreOption(TQXFilter(o), Item.GetOption(TQXFilter(o)));
    Copy->SetChecked(true); // no handler yet: nobody is told
    TQXFilterData& Added = Add(std::move(Copy));
    // One notification for the whole copy.
    DoChange();
    return Added;
}

void TQXFilterList::Delete(const TQXFilterData* Item) {
    auto It = std::find_if(FItems.begin(), FItems.end(), [&](const auto& P) { return P.get() == Item; });
    // An unknown pointer changes nothing and opens no change scope.
    if (It == FItems.end()) return;
    auto Scope = Changing();
    FListChanged = true;
    // Taken out of the work list before the filter is freed, so WorkMatch never meets a freed
    // pointer.
    std::erase(FWorkList, It->get());
    FItems.erase(It);
    DoChange();
}

void TQXFilterList::PrepareWork(std::string_view FileName) {
    FWorkList.clear();
    std::string_view Name = NamePart(FileName);
    for (const auto& F : FItems) {
        try {
            // Checked and the mask option may fail to convert; the catch below covers both.
            if (F->Checked() && MatchesFilterMask(Name, F->GetOption(qxfFileMask).AsString())) FWorkList.push_back(F.get());
        } catch (const std::exception&) {
            // A filter whose values do not convert is left out of this file's work list.
        }
    }
}

const TQXFilterData* TQXFilterList::WorkMatch(std::string_view Text) const {
    // The first filter in list order that matches wins.
    for (const TQXFilterData* F : FWorkList)
        if (F->GetMainFiltered(Text)) return F;
    return nullptr;
}

void TQXFilterList::ReadFromNode(pugi::xml_node Node) {
    auto Scope = Changing();
    FListChanged = true;
    // Filters are added through Append, because this Changing scope is already open.
    FItems.clear();
    FWorkList.clear();
    for (pugi::xml_node P : Node.children("Pattern")) {
        std::string Text = P.child_value();
        // Pattern elements with empty text are skipped.
        if (Text.empty()) continue;
        TQXFilterData& F = Append(std::make_unique<TQXFilterData>());
        F.StoreOption(qxfPattern, Text);
        pugi::xml_attribute Enabled = P.attribute("Enabled");
        bool Checked = true;
        if (Enabled) {
            try {
                Checked = ToBool(TQXVariant(Enabled.value()));
            } catch (const EConvertError&) {
                Checked = true; // none of the Boolean words: enabled
            }
        }
        F.StoreOption(qxfChecked, Checked);
        for (int o = qxfCase; o <= qxfFileMask; ++o) {
            pugi::xml_attribute A = P.attribute(FilterOptionXmlKeys[o]);
            // Attribute values are kept as strings and converted when used; a missing attribute
            // takes the default.
            F.StoreOption(TQXFilter(o), A ? TQXVariant(A.value()) : FilterOptionInfos()[size_t(o)].Default);
        }
    }
}

void TQXFilterList::WriteToNode(pugi::xml_node Node) const {
    for (const auto& F : FItems) {
        pugi::xml_node P = Node.append_child("Pattern");
        P.text().set(F->Pattern().c_str());
        bool Checked = true;
        try {
            // A checked value that does not convert is written as "True".
            Checked = F->Checked();
        } catch (const EConvertError&) {
        }
        P.append_attribute("Enabled") = Checked ? "True" : "False";
        for (int o = qxfCase; o <= qxfFileMask; ++o)
            P.append_attribute(FilterOptionXmlKeys[o]) = F->GetOption(TQXFilter(o)).AsString().c_str();
    }
}

static std::vector<pugi::xml_node> FilterElements(pugi::xml_node Parent) {
    std::vector<pugi::xml_node> Elements;
    for (pugi::xml_node E : Parent.children("Filter")) Elements.push_back(E);
    return Elements;
}

bool TQXFilterList::LoadFromXml(const std::string& Name, const std::string& XmlPath) {
    auto Scope = Changing();
    IXmlDoc Doc = OpenXmlDoc(FCfgFileName, "root");
    pugi::xml_node Parent = FindPath(Doc->Document(), XmlPath);
    if (!Parent) return false;
    pugi::xml_node Found = FindNamedElement(FilterElements(Parent), Name, false);
    if (!Found) return false;
    ReadFromNode(Found);
    FPresetName = Name;
    return true;
}

void TQXFilterList::SaveToXml(const std::string& Name, const std::string& XmlPath) {
    // The root element's name is XmlPath up to its first backslash.
    IXmlDoc Doc = OpenXmlDoc(FCfgFileName, XmlPath.substr(0, XmlPath.find('\\')));
    pugi::xml_node Parent = EnsurePath(Doc->Document(), XmlPath);
    pugi::xml_node Element = FindNamedElement(FilterElements(Parent), Name, false);
    // An existing element is emptied and refilled where it stands, so its place in the file stays.
    if (Element) {
        while (Element.first_attribute()) Element.remove_attribute(Element.first_attribute());
        while (Element.first_child()) Element.remove_child(Element.first_child());
    } else {
        Element = Parent.append_child("Filter");
    }
    // With an empty Name no Name attribute is written; FindNamedElement finds such an element by
    // an empty name as long as it has no Path attribute.
    if (!Name.empty()) Element.append_attribute("Name") = Name.c_str();
    WriteToNode(Element);
    Doc->Save();
}

std::string TQXFilterList::GetAsXml() const {
    pugi::xml_document Doc;
    WriteToNode(Doc.append_child("Filter"));
    std::ostringstream Out;
    Doc.first_child().print(Out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return Out.str();
}

bool TQXFilterList::LoadFromText(const std::string& Xml) {
    auto Scope = Changing();
    // Parsed as Unicode, as the content of one element so that several elements may stand in it;
    // on a parse error what was read before it counts.
    pugi::xml_document Doc;
    pugi::xml_node Root = Doc.append_child("qx");
    // Parsed as children of Root. The option keeps a lone whitespace-only text as it is.
    Root.append_buffer(Xml.data(), Xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    // Only the first Filter element is read.
    pugi::xml_node Filter = Root.child("Filter");
    if (!Filter) return false;
    ReadFromNode(Filter);
    FPresetName.clear();
    return true;
}

// With NameIsPath, paths are compared made absolute and normalized, trailing slashes dropped and
// ASCII case ignored; a path that fails to resolve leaves its error unchecked. Otherwise the Name
// attribute is compared, ASCII case ignored.
pugi::xml_node FindNamedElement(const std::vector<pugi::xml_node>& Elements, std::string_view Name, bool NameIsPath) {
    for (pugi::xml_node E : Elements) {
        if (NameIsPath) {
            pugi::xml_attribute Path = E.attribute("Path");
            if (!Path) continue;
            std::error_code Error;
            auto Full = [&](std::string_view P) {
                std::string F = std::filesystem::absolute(std::filesystem::path(P), Error).lexically_normal().string();
                while (F.size() > 1 && F.back() == '/') F.pop_back(); // "Data/" is the folder "Data"
                return F;
            };
            if (AsciiEqualsIgnoreCase(Full(Path.value()), Full(Name))) return E;
        } else {
            pugi::xml_attribute N = E.attribute("Name");
            if (N ? AsciiEqualsIgnoreCase(N.value(), Name) : (!E.attribute("Path") && Name.empty())) return E;
        }
    }
    return {};
}
