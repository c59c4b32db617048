#include "charset/uCategoryList.h"

#include <algorithm>
#include <cstddef>

#include "base/uAscii.h"

TQXCategoryList::TQXCategoryList() { Clear(); }

void TQXCategoryList::Clear() {
    clear();
    push_back(TQXCategory{});
}

int32_t TQXCategoryList::IndexOfGc(const std::string& Gc, bool AddNew) {
    for (std::size_t I = 0; I < size(); ++I)
        if (AsciiEqualsIgnoreCase((*this)[I].Gc, Gc)) return int32_t(I);
    if (!AddNew) return -1;
    push_back(TQXCategory::Create(Gc, "", -1, 0));
    const std::size_t Index = size() - 1;
    // The sets outlive Clear, so a bit left from an earlier list must not tag the newcomer.
    if (Index < FLetters.size()) {
        FLetters.reset(Index);
        FNonPrintable.reset(Index);
    }
    return int32_t(Index);
}
