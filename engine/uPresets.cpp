#include "engine/uPresets.h"

#include <sstream>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "config/uXml.h"

namespace {

const char* const PresetTag = "Preset";
const char* const FiltersPath = "Config\\Filters";

std::vector<pugi::xml_node> PresetElements(pugi::xml_node Parent) {
    std::vector<pugi::xml_node> Elements;
    for (pugi::xml_node E : Parent.children(PresetTag)) Elements.push_back(E);
    return Elements;
}

void RemoveAttributes(pugi::xml_node Node) {
    while (Node.first_attribute()) Node.remove_attribute(Node.first_attribute());
}

// Restores the outside option handler when the load ends, also by an exception.
class TDetachedOptionsHandler {
public:
    explicit TDetachedOptionsHandler(TQXList& List) : FList(List), FSaved(std::exchange(List.OnOptionsChange, nullptr)) {}
    ~TDetachedOptionsHandler() { FList.OnOptionsChange = std::move(FSaved); }
    TDetachedOptionsHandler(const TDetachedOptionsHandler&) = delete;
    TDetachedOptionsHandler& operator=(const TDetachedOptionsHandler&) = delete;

private:
    TQXList& FList;
    TQXOptionChangeEvent FSaved;
};

void LoadPresetFromNode(TQXList& List, pugi::xml_node Node, bool ResetSaveList) {
    {
        // The engine still reacts to each changed value, and listeners of the option model still
        // hear it; only the outside handler (which would mark the preset bar modified) is kept out.
        TDetachedOptionsHandler Detached(List);
        List.Options().LoadFromXmlNode(Node, ResetSaveList);
    }

    const std::string FilterName = Node.attribute("Filter").value();
    TQXFilterList& Filters = List.FilterList();
    const bool FilterOn = !FilterName.empty() && Filters.LoadFromXml(FilterName, FiltersPath);
    List.StoreFilterOn(FilterOn); // a stored preset sets the switch; the caller filters later
    // LoadFromXml has named the list; a list that could not be loaded keeps its patterns unnamed.
    if (!FilterOn) Filters.FPresetName.clear();

    TQXCharRangeList Ranges;
    LoadCharRangesFromXml(Ranges, Node);
    if (!Ranges.empty()) List.CharList().SetCharRange(Ranges);
}

void SavePresetToNode(const TQXList& List, pugi::xml_node Node, bool AllActive) {
    List.Options().SaveToXmlNode(Node, AllActive);
    SaveCharRangesToXml(List.CharList().GetCharRange(), Node);
}

// Opens the configuration file with the root named by XmlPath's first step and ensures XmlPath.
std::pair<IXmlDoc, pugi::xml_node> OpenForSave(const TQXList& List, const std::string& XmlPath) {
    IXmlDoc Doc = OpenXmlDoc(List.CfgFileName(), XmlPath.substr(0, XmlPath.find('\\')));
    pugi::xml_node Parent = EnsurePath(Doc->Document(), XmlPath);
    return {std::move(Doc), Parent};
}

// Drops the earliest path-linked presets beyond Max, in document order.
void LimitPathPresets(pugi::xml_node Parent, int Max) {
    if (Max <= 0) return;
    std::vector<pugi::xml_node> Linked;
    for (pugi::xml_node E : Parent.children(PresetTag))
        if (E.attribute("Path")) Linked.push_back(E);
    for (size_t i = 0; Linked.size() - i > size_t(Max); ++i) Parent.remove_child(Linked[i]);
}

} // namespace

bool LoadPresetFromXml(TQXList& List, const std::string& Name, bool NameIsPath, const std::string& XmlPath) {
    IXmlDoc Doc = OpenXmlDoc(List.CfgFileName(), "root");
    pugi::xml_node Found = FindNamedElement(PresetElements(FindPath(Doc->Document(), XmlPath)), Name, NameIsPath);
    if (Found) LoadPresetFromNode(List, Found, !Name.empty());
    List.SetPresetName(NameIsPath ? std::string() : Name);
    return bool(Found);
}

void SavePresetToXml(TQXList& List, const std::string& Name, bool NameIsPath, const std::string& XmlPath) {
    auto [Doc, Parent] = OpenForSave(List, XmlPath);
    pugi::xml_node Element = FindNamedElement(PresetElements(Parent), Name, NameIsPath);
    if (Element) {
        RemoveAttributes(Element);
        while (Element.first_child()) Element.remove_child(Element.first_child());
    } else {
        Element = Parent.append_child(PresetTag);
    }
    if (!Name.empty()) {
        Element.append_attribute(NameIsPath ? "Path" : "Name") = Name.c_str();
        const std::string& FilterName = List.FilterList().FPresetName;
        if (List.FilterOn() && !FilterName.empty()) Element.append_attribute("Filter") = FilterName.c_str();
    }
    SavePresetToNode(List, Element, Name.empty());
    // Pruned after writing, so that the element written is never used once removed.
    if (!Name.empty() && NameIsPath) LimitPathPresets(Parent, List.MaxPathCount());
    Doc->Save();
}

void SaveOptionsToXml(TQXList& List, const std::string& XmlPath) {
    auto [Doc, Parent] = OpenForSave(List, XmlPath);
    pugi::xml_node Element = FindNamedElement(PresetElements(Parent), "", false);
    if (Element)
        RemoveAttributes(Element);
    else
        Element = Parent.append_child(PresetTag);
    List.Options().SaveToXmlNode(Element, true);
    Doc->Save();
}

std::string GetPresetAsXml(const TQXList& List) {
    TXmlElement Element = NewXmlElement(PresetTag, {});
    SavePresetToNode(List, Element.Node(), false);
    std::ostringstream Out;
    Element.Node().print(Out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return Out.str();
}

bool LoadPresetFromText(TQXList& List, const std::string& Xml) {
    // Parsed as Unicode. Whitespace-only text is kept as the filter reader keeps it, so that a
    // pattern of blanks survives the paste.
    pugi::xml_document Doc;
    pugi::xml_node Wrapper = Doc.append_child("qx");
    Wrapper.append_buffer(Xml.data(), Xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                          pugi::encoding_utf8);
    pugi::xml_node Preset = Wrapper.child(PresetTag);
    if (!Preset) return false;
    LoadPresetFromNode(List, Preset, true);

    pugi::xml_node Filter = Wrapper.child("Filter");
    List.SetFilterOn(bool(Filter));
    if (List.FilterOn()) {
        List.FilterList().ReadFromNode(Filter);
        List.FilterList().FPresetName.clear();
    }
    List.SetPresetName({});
    return true;
}

bool TQXList::LoadPresetFromXml(const std::string& Name, bool NameIsPath, const std::string& XmlPath) {
    return ::LoadPresetFromXml(*this, Name, NameIsPath, XmlPath);
}
void TQXList::SavePresetToXml(const std::string& Name, bool NameIsPath, const std::string& XmlPath) {
    ::SavePresetToXml(*this, Name, NameIsPath, XmlPath);
}
void TQXList::SaveOptionsToXml(const std::string& XmlPath) { ::SaveOptionsToXml(*this, XmlPath); }
std::string TQXList::GetPresetAsXml() const { return ::GetPresetAsXml(*this); }
bool TQXList::LoadPresetFromText(const std::string& Xml) { return ::LoadPresetFromText(*this, Xml); }
