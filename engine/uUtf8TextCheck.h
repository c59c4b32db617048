#pragma once
// The strict UTF-8 reader and the character check of a candidate in one pass, for the common scan
// (UTF-8 file, the character check): the bytes are validated and judged as they are read, nothing
// goes to the code-point buffer, and a candidate is given up at the first character the check
// rejects. The verdict is the one the decoder and the check give one after the other, the
// run-time filter aside (it wants the accepted text).
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/uUtf8.h"
#include "charset/uCharList.h"
#include "engine/uScanOptions.h"

class TQXUtf8TextCheck {
public:
    // Reads the table as it is now: made afresh for each candidate, so that no change is missed.
    TQXUtf8TextCheck(const TQXScanOptions& O, const TQXCharList& Chars)
        : FO(O), FItems(Chars.ItemData()), FCount(Chars.GetCount()), FLetters(Chars.Categories().Letters()),
          FNonPrintable(Chars.Categories().NonPrintable()) {}

    // Whether the Size bytes at P are well-formed UTF-8 whose characters pass the check.
    bool Accepts(const uint8_t* P, size_t Size) const {
        const uint8_t* const End = P + Size;
        const int64_t Sub = FO.SubStrLen;
        // The character pass looks at the first Sub characters, then ever more sparsely; with
        // SimpleCheck at the first Sub only. The letter rule looks at the first Sub.
        const int64_t Examined = FO.SimpleCheck ? Sub : std::numeric_limits<int64_t>::max();
        int64_t k = 0, Next = 0, Step = 1, Threshold = Sub;
        bool HasLetter = !FO.SkipNonLetter;
        while (P < End) {
            uint32_t C = *P;
            if (C < 0x80) {
                ++P;
            } else {
                const size_t N = Utf8DecodeAt(P, End, C);
                if (N == 0) return false;
                P += N;
            }
            if (k == Next && k < Examined) {
                if (!Allowed(C)) return false;
                Next += Step;
                if (Next >= Threshold && Step < FO.ScanFreq) {
                    ++Step;
                    Threshold += Sub;
                }
            }
            if (!HasLetter && k < Sub) HasLetter = IsLetter(C);
            ++k;
        }
        // A text judged on at most Sub characters needs a letter among them.
        const int64_t n = k < Examined ? k : Examined;
        return HasLetter || n > Sub;
    }

private:
    bool Allowed(uint32_t C) const {
        if (FO.OnlyPrintable) return C == 9 || C == 10 || C == 13 || (C < FCount && !FNonPrintable[FItems[C] >> 1]);
        return C < FCount && (FItems[C] & 1) != 0;
    }
    bool IsLetter(uint32_t C) const { return C < FCount && FLetters[FItems[C] >> 1]; }

    const TQXScanOptions& FO;
    const uint8_t* FItems;
    uint32_t FCount;
    const std::bitset<256>& FLetters;
    const std::bitset<256>& FNonPrintable;
};
