#pragma once
// A selection of the character sets frame: what it does, which entries it may check.
#include <cstdint>
#include <functional>

#include "charset/uCharRange.h"

// What a selection does to the entries it covers.
enum TQXCharSelectType : uint8_t { csChecked, csUnchecked, csInverted };
// Which entries a selection may check.
enum TQXCharType : uint8_t { qxcAny, qxcLetter, qxcPrintable };

// A pending selection of the character sets frame.
struct TQXCharsSelection {
    bool Allowed = false;
    TQXCharSelectType Value = csChecked;
    TQXCharRangeList Range;
};

using TQXCharsSelectionEvent = std::function<void(const TQXCharsSelection& CharsSelection)>;
