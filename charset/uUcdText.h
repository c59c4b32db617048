#pragma once
// Small text helpers shared by the Unicode data loaders and their XML caches.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/uHex.h"
#include <vector>

namespace QXUcd {

// The largest code point the loaders accept; a larger value would size the table beyond Unicode.
inline constexpr uint32_t MaxCodePoint = 0x10FFFF;

// S without the characters U+0020 and below at both ends.
inline std::string_view Trimmed(std::string_view S) {
    size_t Begin = 0, End = S.size();
    while (Begin < End && static_cast<unsigned char>(S[Begin]) <= 0x20)
        ++Begin;
    while (End > Begin && static_cast<unsigned char>(S[End - 1]) <= 0x20)
        --End;
    return S.substr(Begin, End - Begin);
}

// Cell Col of a row, trimmed; empty beyond the row's end.
inline std::string_view CellOf(const std::vector<std::string>& Row, size_t Col) {
    return Col < Row.size() ? Trimmed(Row[Col]) : std::string_view();
}

// The whole text as an unsigned hexadecimal number without prefix; false when it is not one or
// exceeds Max.
inline bool ParseHex(std::string_view Text, uint32_t& Value, uint32_t Max) {
    uint64_t Result;
    if (!TryHexToUInt(Text, Result, Max)) return false;
    Value = uint32_t(Result);
    return true;
}

// A code point written in hexadecimal (0000 to 10FFFF); false for anything else.
inline bool ParseCodePoint(std::string_view Text, uint32_t& Value) {
    return ParseHex(Text, Value, MaxCodePoint);
}

// Upper-case hexadecimal with at least Digits digits, no prefix.
inline std::string HexText(uint32_t Value, int Digits) { return UIntToHex(Value, Digits); }

inline std::string Replaced(std::string_view Text, char From, char To) {
    std::string Result(Text);
    for (char& C : Result)
        if (C == From) C = To;
    return Result;
}

} // namespace QXUcd
