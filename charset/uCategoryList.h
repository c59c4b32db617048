#pragma once
// The list of general categories with the sets of letter and non-printable categories.
#include <bitset>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "charset/uCategory.h"

// The general categories; index 0 is always the placeholder of an unknown category.
// Use Clear, not vector::clear, so the placeholder stays.
class TQXCategoryList : public std::vector<TQXCategory> {
public:
    // The list holding the placeholder only, both sets empty.
    TQXCategoryList();

    // Empties the list and appends the placeholder; the two sets stay as they are.
    void Clear();
    // First index whose Gc equals Gc ignoring ASCII case; when none, appends it with AddNew
    // (neither letter nor non-printable) and gives its index, else gives -1.
    int32_t IndexOfGc(const std::string& Gc, bool AddNew);

    // Reads the categories of a PropertyValueAliases.txt file; throws std::system_error naming it,
    // nothing changes then.
    void LoadFromFile(const std::string& FileName);
    // Rebuilds the list from the "gc" section of a PropertyValueAliases.txt text (groups, letters,
    // non-printables; colours of equal aliases carried over). Throws std::system_error on a read error.
    void LoadFromStream(std::istream& Stream);
    // Rebuilds the list from the two-level "Category" elements at XmlPath of FileName (a missing
    // file or element leaves the placeholder alone); throws EXmlError or std::system_error.
    void LoadFromXml(const std::string& FileName, const std::string& XmlPath);
    // Rewrites the children of XmlPath with the categories (tops, members inside) and saves the file
    // atomically; throws EXmlError or std::system_error, the file then keeps its content.
    void SaveToXml(const std::string& FileName, const std::string& XmlPath) const;

    // Categories whose code points are letters (indexes 0 to 255).
    std::bitset<256>& Letters() { return FLetters; }
    const std::bitset<256>& Letters() const { return FLetters; }
    // Categories whose code points are not printable (indexes 0 to 255).
    std::bitset<256>& NonPrintable() { return FNonPrintable; }
    const std::bitset<256>& NonPrintable() const { return FNonPrintable; }

private:
    std::bitset<256> FLetters;
    std::bitset<256> FNonPrintable;
};
