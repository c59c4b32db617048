#pragma once
// The strict UTF-8 reader and the character check of a candidate in one pass, for the common scan
// (UTF-8 file, the character check): the bytes are validated and judged as they are read, nothing
// goes to the code-point buffer, and a candidate is given up as soon as its verdict is known. The
// verdict is the one the decoder and the check give one after the other, the run-time filter
// aside (it wants the accepted text).
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/uUtf8.h"
#include "charset/uCharList.h"
#include "engine/uScanOptions.h"

// Per byte value: what the check says of it as an ASCII character (0 for bytes from 0x80 on).
using TQXAsciiFlags = std::array<uint8_t, 256>;

class TQXUtf8TextCheck {
public:
    static constexpr uint8_t kAllowed = 1, kLetter = 2, kAscii = 4;

    // Asks the table as it is now for characters beyond ASCII; Ascii must be made from the same
    // table and options.
    TQXUtf8TextCheck(const TQXScanOptions& O, const TQXCharList& Chars, const TQXAsciiFlags& Ascii)
        : FO(O), FAscii(Ascii), FItems(Chars.ItemData()), FCount(Chars.GetCount()),
          FLetters(Chars.Categories().Letters()), FNonPrintable(Chars.Categories().NonPrintable()) {}

    // Whether the Size bytes at P are well-formed UTF-8 whose characters pass the check.
    bool Accepts(const uint8_t* P, size_t Size) const {
        if (Size == 0) return Judge(P, Size);
        // The first character is always examined: most candidates that are no text end here.
        if ((FAscii[P[0]] & (kAscii | kAllowed)) == kAscii) return false;
        // Most texts are ASCII with every character allowed: then only the letter rule is left.
        // Eight bytes at a time, stopping at the first group that is not so.
        size_t i = 0;
        uint8_t All = kAllowed;
        for (; i + 8 <= Size && All; i += 8)
            All = FAscii[P[i]] & FAscii[P[i + 1]] & FAscii[P[i + 2]] & FAscii[P[i + 3]] & FAscii[P[i + 4]] &
                  FAscii[P[i + 5]] & FAscii[P[i + 6]] & FAscii[P[i + 7]] & kAllowed;
        for (; i < Size && All; ++i) All &= FAscii[P[i]];
        if (All) return LetterRule(P, int64_t(Size));
        size_t Ascii = 0;
        for (uint64_t Word; Ascii + 8 <= Size; Ascii += 8) {
            std::memcpy(&Word, P + Ascii, 8);
            if (Word & 0x8080808080808080ull) break;
        }
        while (Ascii < Size && P[Ascii] < 0x80) ++Ascii;
        return Ascii == Size ? JudgeAscii(P, Size) : Judge(P, Size);
    }

private:
    // An ASCII text whose characters pass: a text judged on at most Sub characters needs a letter
    // among them.
    bool LetterRule(const uint8_t* P, int64_t Size) const {
        const int64_t Sub = FO.SubStrLen;
        const int64_t n = FO.SimpleCheck && Size > Sub ? Sub : Size;
        if (!FO.SkipNonLetter || n > Sub) return true;
        for (int64_t k = 0; k < n; ++k)
            if (FAscii[P[k]] & kLetter) return true;
        return false;
    }

    // An ASCII text: character k is byte k. The character pass looks at the first Sub characters,
    // then ever more sparsely; with SimpleCheck at the first Sub only.
    bool JudgeAscii(const uint8_t* P, size_t Size) const {
        const int64_t Sub = FO.SubStrLen;
        const int64_t n = FO.SimpleCheck && int64_t(Size) > Sub ? Sub : int64_t(Size);
        int64_t Step = 1, Threshold = Sub;
        for (int64_t k = 0; k < n;) {
            if (!(FAscii[P[k]] & kAllowed)) return false;
            k += Step;
            if (k >= Threshold && Step < FO.ScanFreq) {
                ++Step;
                Threshold += Sub;
            }
        }
        return LetterRule(P, int64_t(Size));
    }

    // Any UTF-8: validated and judged character by character.
    bool Judge(const uint8_t* P, size_t Size) const {
        const uint8_t* const End = P + Size;
        const int64_t Sub = FO.SubStrLen;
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
        const int64_t n = k < Examined ? k : Examined;
        return HasLetter || n > Sub;
    }

    bool Allowed(uint32_t C) const {
        if (C < 0x80) return FAscii[C] & kAllowed;
        if (FO.OnlyPrintable) return C < FCount && !FNonPrintable[FItems[C] >> 1];
        return C < FCount && (FItems[C] & 1) != 0;
    }
    bool IsLetter(uint32_t C) const {
        if (C < 0x80) return FAscii[C] & kLetter;
        return C < FCount && FLetters[FItems[C] >> 1];
    }

    const TQXScanOptions& FO;
    const TQXAsciiFlags& FAscii;
    const uint8_t* FItems;
    uint32_t FCount;
    const std::bitset<256>& FLetters;
    const std::bitset<256>& FNonPrintable;
};
