#pragma once
// Alphabets: named sets of code point ranges, kept like blocks.
#include <iosfwd>
#include <string>

#include "charset/uBlockList.h"

class TQXAlphabetList : public TQXBlockList {
public:
    using TQXBlockList::TQXBlockList;

    // Replaces the list by the entries ("[id]" line, then "set:" line) of an alphabet list text;
    // no entries leave it empty. Throws std::system_error on a read error.
    void LoadFromStream(std::istream& Stream);
    // Renames the alphabets whose identifier has a line "id: name" in the text; others keep their
    // names. Throws std::system_error on a read error.
    void LoadLocaleFromStream(std::istream& Stream);
    // Replaces the list by the "Alphabet" children with "Name" at XmlPath of FileName; none of them
    // keeps the list. Throws EXmlError for a malformed file, std::system_error when unreadable.
    void LoadFromXml(const std::string& FileName, const std::string& XmlPath);
    // Rewrites the children of XmlPath (its attributes stay) with one "Alphabet" per alphabet and
    // saves the file atomically; throws EXmlError or std::system_error, the file then keeps its content.
    void SaveToXml(const std::string& FileName, const std::string& XmlPath) const;
};
