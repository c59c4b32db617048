#pragma once
// One Unicode block or alphabet.
#include <cstdint>
#include <string>

#include "charset/uCharRange.h"

// One Unicode block (one range) or one alphabet (one or more ranges).
struct TQXBlock {
    std::string Name;
    TQXCharRangeList FCharRange;

    // A block of the one range First..Last, ordered; never fails.
    static TQXBlock Create(std::string Name, UCS4Char First, UCS4Char Last);
    // A block of Length zeroed ranges; throws std::bad_alloc when memory runs out.
    static TQXBlock Create(std::string Name, uint32_t Length);
    // A block owning the given ranges; never fails.
    static TQXBlock Create(std::string Name, TQXCharRangeList Range);

    // FirstChar of the first range, 0 without ranges.
    UCS4Char First() const;
    // LastChar of the first range, 0 without ranges.
    UCS4Char Last() const;
    // Size of the first range (LastChar - FirstChar + 1), 0 without ranges.
    uint32_t Size() const;

    // -1, 0 or 1: first ranges (a block without ranges sorts first), then Name ordinally; never fails.
    static int Compare(const TQXBlock& Left, const TQXBlock& Right);

    bool operator==(const TQXBlock&) const = default;
};
