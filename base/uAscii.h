#pragma once
// Case of the ASCII letters only, whatever the locale: keywords, option values and file names are
// compared so, and the bytes of UTF-8 text are never changed by it.
#include <algorithm>
#include <string>
#include <string_view>

// The lower-case letter of A to Z; any other value (a UTF-8 byte too) comes back unchanged.
template <class TChar> constexpr TChar AsciiLower(TChar C) {
    return C >= TChar('A') && C <= TChar('Z') ? TChar(C + ('a' - 'A')) : C;
}

// Text with A to Z lower-cased and every other byte kept.
inline std::string AsciiLowerCase(std::string_view Text) {
    std::string Out(Text);
    for (char& C : Out)
        C = AsciiLower(C);
    return Out;
}

// Whether A and B are the same when A to Z count as a to z.
inline bool AsciiEqualsIgnoreCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return AsciiLower(X) == AsciiLower(Y); });
}
