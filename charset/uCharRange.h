#pragma once
// Ranges of code points and their XML form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

using UCS4Char = uint32_t;

// A range of code points; Create orders its ends, direct writes may leave it reversed.
struct TQXCharRange {
    UCS4Char FirstChar = 0;
    UCS4Char LastChar = 0;

    // The range from the smaller to the larger of the two values; never fails.
    static TQXCharRange Create(UCS4Char First, UCS4Char Last);
    // -1, 0 or 1 comparing FirstChar, then LastChar; never fails.
    static int Compare(const TQXCharRange& Left, const TQXCharRange& Right);

    bool operator==(const TQXCharRange&) const = default;
};

using TQXCharRangeList = std::vector<TQXCharRange>;

// Makes List the one range Create(A, B); never fails.
void SetSingleCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B);
// Appends Create(A, B) and gives its index; never fails.
std::size_t AddCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B);
// Whether some range holds C, a reversed range counted between its two ends.
bool CharRangesContain(const TQXCharRangeList& List, UCS4Char C);

// Appends one "Chars" child with hexadecimal "Start" and "Stop" per range; a null Node does nothing.
void SaveCharRangesToXml(const TQXCharRangeList& List, pugi::xml_node Node);
// Replaces List by the "Chars" children of Node; a null Node leaves it empty, a child lacking an
// attribute is skipped, a value that is not hexadecimal counts as 0.
void LoadCharRangesFromXml(TQXCharRangeList& List, pugi::xml_node Node);
