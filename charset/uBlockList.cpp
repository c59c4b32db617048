/*
 * Sorts blocks stably by TQXBlock::Compare and finds the highest last code point.
 */
#include "charset/uBlockList.h"

#include <algorithm>

void TQXBlockList::Sort() {
    std::stable_sort(begin(), end(),
                     [](const TQXBlock& A, const TQXBlock& B) { return TQXBlock::Compare(A, B) < 0; });
}

UCS4Char TQXBlockList::Max() const {
    UCS4Char Result = 0;
    // Uses each block's first range only.
    for (const TQXBlock& Block : *this) Result = std::max(Result, Block.Last());
    return Result;
}
