#pragma once
// The sorted list of Unicode blocks.
#include <iosfwd>
#include <string>
#include <vector>

#include "charset/uBlock.h"

// The block list, sorted with TQXBlock::Compare.
class TQXBlockList : public std::vector<TQXBlock> {
public:
    using std::vector<TQXBlock>::vector;

    // Sorts the blocks by TQXBlock::Compare, keeping the order of equal ones; never fails.
    void Sort();
    // The largest Last of all blocks, 0 for an empty list.
    UCS4Char Max() const;

    // Reads Blocks.txt lines from the file; throws std::system_error naming it, nothing changes then.
    void LoadFromFile(const std::string& FileName, bool C0Block);
    // Replaces the list by the sorted blocks of a Blocks.txt text (with C0Block the controls get a
    // block of their own); a text without blocks keeps the list. Throws std::system_error on a read error.
    void LoadFromStream(std::istream& Stream, bool C0Block);
    // Replaces the list by the "block" children at XmlPath of FileName (a missing file or element
    // empties it); throws EXmlError for a malformed file, std::system_error when it cannot be read.
    void LoadFromXml(const std::string& FileName, const std::string& XmlPath);
    // Rewrites the children of XmlPath in FileName with one "block" per block and saves the file
    // atomically; throws EXmlError or std::system_error, the file then keeps its content.
    void SaveToXml(const std::string& FileName, const std::string& XmlPath) const;
};
