/*
 * Builds, compares, searches and stores ranges of code points. Create puts both ends in order, and
 * the list helpers go through it. The containment test accepts either order. The XML pair writes
 * each range as a "Chars" child with hexadecimal "Start" and "Stop" attributes and reads them back
 * through Create.
 */
#include "charset/uCharRange.h"
#include "base/uHex.h"

#include <algorithm>
#include <string>

TQXCharRange TQXCharRange::Create(UCS4Char First, UCS4Char Last) {
    return First <= Last ? TQXCharRange{First, Last} : TQXCharRange{Last, First};
}

// FirstChar decides first, so {5,9} sorts before {6,7} and gives -1 even though 9 > 7.
int TQXCharRange::Compare(const TQXCharRange& Left, const TQXCharRange& Right) {
    if (Left.FirstChar != Right.FirstChar) return Left.FirstChar < Right.FirstChar ? -1 : 1;
    if (Left.LastChar != Right.LastChar) return Left.LastChar < Right.LastChar ? -1 : 1;
    return 0;
}

void SetSingleCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B) {
    List.assign(1, TQXCharRange::Create(A, B));
}

std::size_t AddCharRange(TQXCharRangeList& List, UCS4Char A, UCS4Char B) {
    List.push_back(TQXCharRange::Create(A, B));
    return List.size() - 1;
}

bool CharRangesContain(const TQXCharRangeList& List, UCS4Char C) {
    return std::any_of(List.begin(), List.end(), [C](const TQXCharRange& R) {
        // The second clause matches a reversed range such as {0x5A,0x41}, which the first clause
        // never matches.
        return (R.FirstChar <= C && R.LastChar >= C) || (R.LastChar <= C && R.FirstChar >= C);
    });
}

namespace {

std::string HexOf(UCS4Char Value) { return UIntToHex(Value, 4); }

// The whole text as an unsigned 32-bit hexadecimal number; anything else is 0.
UCS4Char HexToChar(const char* Text) {
    uint64_t Value;
    // Text that fails to parse, or a value above 0xFFFFFFFF, gives 0.
    return TryHexToUInt(Text, Value, 0xFFFFFFFF) ? UCS4Char(Value) : 0;
}

} // namespace

void SaveCharRangesToXml(const TQXCharRangeList& List, pugi::xml_node Node) {
    if (!Node) return;
    for (const TQXCharRange& R : List) {
        pugi::xml_node Chars = Node.append_child("Chars");
        Chars.append_attribute("Start").set_value(HexOf(R.FirstChar).c_str());
        Chars.append_attribute("Stop").set_value(HexOf(R.LastChar).c_str());
    }
}

void LoadCharRangesFromXml(TQXCharRangeList& List, pugi::xml_node Node) {
    List.clear();
    if (!Node) return;
    for (pugi::xml_node Chars : Node.children("Chars")) {
        const pugi::xml_attribute Start = Chars.attribute("Start");
        const pugi::xml_attribute Stop = Chars.attribute("Stop");
        if (!Start || !Stop) continue;
        // Create puts a reversed pair in order, so Start=41 Stop=30 loads as {0x30,0x41}.
        List.push_back(TQXCharRange::Create(HexToChar(Start.value()), HexToChar(Stop.value())));
    }
}
