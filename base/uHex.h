#pragma once
// Hexadecimal numbers without prefix, as the caches, raw-data cells and command line write them.
#include <cstdint>
#include <string>
#include <string_view>

// The whole text as an unsigned hexadecimal number (either letter case); false when it is empty,
// holds another character, or exceeds Max.
inline bool TryHexToUInt(std::string_view Text, uint64_t& Value, uint64_t Max = UINT64_MAX) {
    if (Text.empty()) return false;
    uint64_t Result = 0;
    for (char C : Text) {
        unsigned Digit;
        if (C >= '0' && C <= '9') Digit = unsigned(C - '0');
        else if (C >= 'A' && C <= 'F') Digit = unsigned(C - 'A' + 10);
        else if (C >= 'a' && C <= 'f') Digit = unsigned(C - 'a' + 10);
        else return false;
        if (Result > (Max - Digit) / 16) return false; // would exceed Max (and never overflows)
        Result = Result * 16 + Digit;
    }
    Value = Result;
    return true;
}

// Upper-case hexadecimal with at least MinDigits digits, no prefix.
inline std::string UIntToHex(uint64_t Value, int MinDigits) {
    static const char Digits[] = "0123456789ABCDEF";
    char Buffer[24];
    int N = 0;
    do {
        Buffer[N++] = Digits[Value & 15];
        Value >>= 4;
    } while (Value);
    while (N < MinDigits && N < int(sizeof Buffer)) Buffer[N++] = '0';
    std::string Text(size_t(N), '0');
    for (int i = 0; i < N; ++i) Text[size_t(i)] = Buffer[N - 1 - i];
    return Text;
}
