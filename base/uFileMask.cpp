#include "base/uFileMask.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>

#include "base/uAscii.h"
#include "base/uUtf8.h"

namespace {

// A byte that does not start a valid UTF-8 sequence becomes a value beyond Unicode of its own, so
// that it equals only the same byte and never falls inside a range of characters.
constexpr UChar32 InvalidByteBase = 0x110000;

// The case-folded characters of Text.
std::u32string FoldedCodePoints(std::string_view Text) {
    std::u32string Out;
    Out.reserve(Text.size());
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Text.data());
    const size_t Size = Text.size();
    for (size_t i = 0; i < Size;) {
        if (Bytes[i] < 0x80) {
            Out += char32_t(AsciiLower(Bytes[i++]));
            continue;
        }
        const uint8_t* P = Bytes + i;
        const uint32_t C = Utf8Next(P, Bytes + Size);
        if (C == kUtf8Invalid) {
            Out += char32_t(InvalidByteBase + Bytes[i]);
            ++i;
        } else {
            Out += char32_t(u_foldCase(UChar32(C), U_FOLD_CASE_DEFAULT));
            i = size_t(P - Bytes);
        }
    }
    return Out;
}

// Tests C against the bracketed set that starts at Mask[m] (just after "["); moves m past "]".
bool MatchSet(char32_t C, const std::u32string& Mask, size_t& m) {
    const bool Negate = m < Mask.size() && Mask[m] == U'!';
    if (Negate) ++m;
    bool Hit = false;
    while (m < Mask.size() && Mask[m] != U']') {
        char32_t First = Mask[m], Last = First;
        if (m + 2 < Mask.size() && Mask[m + 1] == U'-' && Mask[m + 2] != U']') {
            Last = Mask[m + 2];
            m += 2;
        }
        if (C >= First && C <= Last) Hit = true;
        ++m;
    }
    if (m < Mask.size()) ++m; // the closing bracket
    return Hit != Negate;
}

} // namespace

bool MatchesFileMask(std::string_view NameText, std::string_view MaskText, bool WithSets) {
    if (MaskText == "*.*" || MaskText == "*") return true;
    const std::u32string Name = FoldedCodePoints(NameText), Mask = FoldedCodePoints(MaskText);
    // Iterative matching with one backtrack point for the last star: every other element of a
    // mask takes exactly one character, so this is exact and stays near linear.
    size_t n = 0, m = 0, StarM = std::u32string::npos, StarN = 0;
    while (n < Name.size()) {
        if (m < Mask.size() && Mask[m] == U'*') {
            StarM = m++;
            StarN = n;
            continue;
        }
        if (m < Mask.size()) {
            size_t Next = m + 1;
            bool Hit;
            if (Mask[m] == U'?') Hit = true;
            else if (WithSets && Mask[m] == U'[') Hit = MatchSet(Name[n], Mask, Next);
            else Hit = Mask[m] == Name[n];
            if (Hit) {
                ++n;
                m = Next;
                continue;
            }
        }
        if (StarM == std::u32string::npos) return false;
        m = StarM + 1;
        n = ++StarN;
    }
    while (m < Mask.size() && Mask[m] == U'*') ++m;
    return m == Mask.size();
}

std::vector<std::string> SplitFileMasks(std::string_view Text) {
    std::vector<std::string> Masks;
    std::string Item;
    for (char C : Text) {
        if (C == ';' || static_cast<unsigned char>(C) <= ' ') {
            if (!Item.empty()) Masks.push_back(std::move(Item));
            Item.clear();
        } else {
            Item += C;
        }
    }
    if (!Item.empty()) Masks.push_back(std::move(Item));
    return Masks;
}

bool FileNameLessIgnoreCase(const std::string& A, const std::string& B) {
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char a, char b) {
        return AsciiLower(static_cast<unsigned char>(a)) < AsciiLower(static_cast<unsigned char>(b));
    });
}
