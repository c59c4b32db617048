/*
 * Builds blocks from one range, a count of zeroed ranges or a given range list. Only the first
 * range answers First, Last and Size, and it is the range Compare orders by.
 */
#include "charset/uBlock.h"

#include <utility>

TQXBlock TQXBlock::Create(std::string Name, UCS4Char First, UCS4Char Last) {
    return TQXBlock{std::move(Name), {TQXCharRange::Create(First, Last)}};
}

TQXBlock TQXBlock::Create(std::string Name, uint32_t Length) {
    return TQXBlock{std::move(Name), TQXCharRangeList(Length)};
}

TQXBlock TQXBlock::Create(std::string Name, TQXCharRangeList Range) {
    return TQXBlock{std::move(Name), std::move(Range)};
}

UCS4Char TQXBlock::First() const { return FCharRange.empty() ? 0 : FCharRange.front().FirstChar; }

UCS4Char TQXBlock::Last() const { return FCharRange.empty() ? 0 : FCharRange.front().LastChar; }

// For example, the range 0x0000..0x007F gives 128.
uint32_t TQXBlock::Size() const {
    if (FCharRange.empty()) return 0;
    return FCharRange.front().LastChar - FCharRange.front().FirstChar + 1;
}

// Compares the first ranges only when both blocks have one; a block without ranges sorts before
// one with ranges. Ties fall back to the names, and the result is normalized to -1, 0 or 1.
int TQXBlock::Compare(const TQXBlock& Left, const TQXBlock& Right) {
    int Result = 0;
    if (!Left.FCharRange.empty() && !Right.FCharRange.empty())
        Result = TQXCharRange::Compare(Left.FCharRange.front(), Right.FCharRange.front());
    else if (Left.FCharRange.empty() != Right.FCharRange.empty())
        Result = Left.FCharRange.empty() ? -1 : 1;
    if (Result != 0) return Result;
    const int Names = Left.Name.compare(Right.Name);
    return Names < 0 ? -1 : (Names > 0 ? 1 : 0);
}
