// The Unicode data loaders on arbitrary bytes; the first byte picks the loader. The lists they
// build must keep their own rules: blocks sorted with ordered ranges inside Unicode, the
// placeholder category first, a character table no larger than Unicode.
#include <sstream>

#include "FuzzUtil.h"
#include "charset/uCharList.h"

using namespace QXFuzz;

namespace {

void CheckBlocks(const TQXBlockList& Blocks, bool Sorted, const char* What) {
    for (size_t i = 0; i < Blocks.size(); ++i) {
        for (const TQXCharRange& Range : Blocks[i].FCharRange)
            if (Range.FirstChar > Range.LastChar || Range.LastChar > 0x10FFFF)
                Fail(std::string(What) + ": a range out of order or beyond Unicode in " + Blocks[i].Name);
        if (Sorted && i > 0 && TQXBlock::Compare(Blocks[i - 1], Blocks[i]) > 0)
            Fail(std::string(What) + ": blocks out of order at " + Blocks[i].Name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFuzzInput Input(Data, Size);
    const uint8_t Which = Input.Byte();
    std::istringstream In{std::string(Input.Rest())};
    switch (Which % 5) {
    case 0: {
        TQXBlockList Blocks;
        Blocks.LoadFromStream(In, (Which & 8) != 0);
        CheckBlocks(Blocks, true, "Blocks.txt");
        break;
    }
    case 1: {
        TQXCategoryList Categories;
        Categories.LoadFromStream(In);
        if (Categories.empty() || !Categories[0].Gc.empty()) Fail("categories: the placeholder is gone");
        for (const TQXCategory& C : Categories)
            if (C.Parent >= int32_t(Categories.size())) Fail("categories: a parent beyond the list in " + C.Gc);
        break;
    }
    case 2: {
        TQXCharList Chars;
        Chars.LoadFromStream(In);
        if (Chars.Count() > 0x110000) Fail("characters: the table grew beyond Unicode");
        for (UCS4Char C = 0; C < Chars.Count(); ++C)
            if (Chars.GetCategory(C) >= Chars.Categories().size()) Fail("characters: a category beyond the list");
        Chars.FitToBlocks();
        break;
    }
    case 3: {
        TQXAlphabetList Alphabets;
        Alphabets.LoadFromStream(In);
        CheckBlocks(Alphabets, false, "alphabets");
        break;
    }
    case 4: {
        // A locale file renames alphabets read from the same text.
        TQXAlphabetList Alphabets;
        Alphabets.LoadFromStream(In);
        std::istringstream Again{std::string(Input.Rest())};
        Alphabets.LoadLocaleFromStream(Again);
        CheckBlocks(Alphabets, false, "alphabet locale");
        break;
    }
    }
    return 0;
}
