#pragma once
// XML documents the program keeps between runs (the configuration file above all): loaded in the
// encoding the file uses, saved as UTF-8 with one tab per level and CR LF line ends, with element
// paths ("Config\Filters") and the stored state of window controls.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "base/uVariant.h"
#include "config/uComponent.h"

// A document that is not well-formed XML, or lacks the declaration when saved. The message names
// the file (when known) and the line and column (1-based; 0 when no position applies).
class EXmlError : public std::runtime_error {
public:
    EXmlError(const std::string& FileName, size_t Line, size_t Column, const std::string& Description);
    const std::string& FileName() const { return FFileName; }
    size_t Line() const { return FLine; }
    size_t Column() const { return FColumn; }

private:
    std::string FFileName;
    size_t FLine, FColumn;
};

// A file refused by ReadSettingsFile for what it is (not a regular file, too large); what() is the
// whole message, naming the file.
class EFileRefused : public std::system_error {
public:
    EFileRefused(int Code, std::string Message)
        : std::system_error(Code, std::generic_category()), FMessage(std::move(Message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// A real configuration, cache or filter file stays far below this size.
inline constexpr uint64_t SettingsFileSizeLimit = uint64_t(64) << 20;
// The whole content of a settings file (the configuration, "ucd.xml", a filter file). Only a
// regular file of at most Limit bytes is read; a FIFO or device never blocks or streams without
// end. Throws EFileRefused for another kind of file or a larger one, std::system_error naming the
// file when it cannot be opened or read.
std::string ReadSettingsFile(const std::string& FileName, uint64_t Limit = SettingsFileSizeLimit);

// Whether files can be created in the folder of FileName (the configuration and its caches live
// there); false also when the folder does not exist.
bool SettingsFolderWritable(const std::string& FileName);

// Looks up an element path below Node ("Config\Filters": the first child element of each name,
// empty steps ignored); a null node when a step is missing or Node is null.
pugi::xml_node FindPath(pugi::xml_node Node, std::string_view Path);
// Walks an element path below Node, appending an element at each missing step; throws
// std::invalid_argument when Node is null or a step is not a valid XML name.
pugi::xml_node EnsurePath(pugi::xml_node Node, std::string_view Path);
// Whether Name may name an element or attribute (so that a save never writes malformed XML).
bool IsXmlName(std::string_view Name);

// An XML document bound to a file name; hold it as IXmlDoc. Changes stay in memory until Save.
class TXmlDoc {
public:
    explicit TXmlDoc(bool PreserveWhiteSpace = false) : FPreserveWhiteSpace(PreserveWhiteSpace) {}
    TXmlDoc(const TXmlDoc&) = delete;
    TXmlDoc& operator=(const TXmlDoc&) = delete;

    // The file the document was loaded from or is to be saved to.
    std::string FFileName;

    // The underlying pugixml document, for the callers' own element work.
    pugi::xml_document& Document() { return FDoc; }
    const pugi::xml_document& Document() const { return FDoc; }
    // The document element, or a null node.
    pugi::xml_node Root() const { return FDoc.document_element(); }
    // The XML declaration, or a null node.
    pugi::xml_node Declaration() const;
    // Whether whitespace-only text is kept when loading.
    bool PreserveWhiteSpace() const { return FPreserveWhiteSpace; }

    // Replaces the content by the XML of the stream, detecting its encoding; throws EXmlError (the
    // document is then empty) when it is not well-formed, std::system_error when reading fails.
    void Load(std::istream& In);
    // Loads the file and then sets FFileName; throws std::system_error naming the file when it
    // cannot be read, EXmlError naming the file, line and column when it is not well-formed.
    void Load(const std::string& FileName);
    // Writes the document as UTF-8 (setting the declaration's encoding to "UTF-8"); throws
    // EXmlError without declaration, std::system_error when the stream fails.
    void Save(std::ostream& Out);
    // Writes the document to FFileName through a temporary file renamed over it; throws EXmlError
    // without declaration and std::system_error naming the file on failure (the old file is kept).
    void Save();

    // Removes Node from its parent; false when Node is null or has no parent.
    bool DeleteNode(pugi::xml_node Node);
    // Removes the element found at XmlPath from the document; false when there is none.
    bool DeleteNode(std::string_view XmlPath);
    // Removes the first element at XmlPath (earlier steps tried through every element of their name)
    // whose AttrName equals AttrValue (variant equality), or which lacks AttrName while AttrValue is
    // empty text; false when none matches.
    bool DeleteNode(std::string_view XmlPath, const std::string& AttrName, const TQXVariant& AttrValue);

    // Applies the stored attributes of Node (null: "Components\<name>") to Comp in stored order;
    // errors of one attribute are swallowed, an empty object property on a path ends the reading.
    // Throws std::invalid_argument when the document has no root (as do the other component calls
    // that do not swallow errors).
    void ReadComponent(IQXComponent& Comp, pugi::xml_node Node = {});
    // Restores the components stored below Node (null: the element of Owner, or "Components"),
    // nested elements with their component as owner, other elements as Owner's string lists.
    // Without Owner, components are looked up below Application (whose components are the forms).
    void ReadComponents(IQXComponent* Owner, pugi::xml_node Node = {}, IQXComponent* Application = nullptr);
    // Stores AValue's text as attribute APropName of "Components\ACompName"; errors are swallowed.
    void WriteComponent(const std::string& ACompName, const std::string& APropName, const TQXVariant& AValue);
    // Stores property APropName (a path through object properties) of a component stored without
    // owner; errors are swallowed and store nothing.
    void WriteComponent(IQXComponent& AComponent, const std::string& APropName);
    // Stores property APropName of AComponent inside the element of AOwner (nullptr: no owner);
    // errors are swallowed and store nothing.
    void WriteComponent(IQXComponent* AOwner, IQXComponent& AComponent, const std::string& APropName);
    // Removes attribute APropName of "Components\<name>", so that writing it again appends it last.
    void DeleteComponent(IQXComponent& AComponent, const std::string& APropName);

private:
    std::string SaveToString();
    void LoadBytes(std::string Bytes, const std::string& SourceName);

    pugi::xml_document FDoc;
    bool FPreserveWhiteSpace;
};

using IXmlDoc = std::shared_ptr<TXmlDoc>;

// A standalone element, not part of any caller's document: it owns a document of its own whose
// only child it is. Copies share the element.
class TXmlElement {
public:
    // A new element Name; throws std::invalid_argument when Name is not a valid XML name.
    explicit TXmlElement(const std::string& Name);
    // The element.
    pugi::xml_node Node() const { return FDoc->document_element(); }

private:
    std::shared_ptr<pugi::xml_document> FDoc;
};

// Opens FileName as a document with root RootName: loaded when the file exists (a missing
// declaration is added, a missing root appended; the content is kept), else a new document with
// declaration and empty root, bound to FileName. Nothing is saved. Throws as TXmlDoc::Load, and
// std::invalid_argument when RootName is not a valid XML name.
IXmlDoc OpenXmlDoc(const std::string& FileName, const std::string& RootName, bool PreserveWhiteSpace = false);
// Opens the configuration file CfgFileName (the engine's TQXList::CfgFileName()) with root "Config";
// throws as OpenXmlDoc.
IXmlDoc OpenConfigDoc(const std::string& CfgFileName);
// A standalone element Name whose children are parsed from the UTF-8 text XmlText; a parse error is
// swallowed and what was parsed before it remains. Throws std::invalid_argument for a bad Name.
TXmlElement NewXmlElement(const std::string& Name, std::string_view XmlText);
