/*
 * Converts cell text to and from backslash escapes, and byte arrays to and from prefixed hex
 * strings. Each function makes one pass over its input from left to right. The writer doubles a
 * backslash only when the reader would take it as the start of an escape, and leaves any other
 * backslash as a plain pair. HexDigit serves both the escape reader and the hex reader.
 */
#include "csv/uEscSeq.h"

#include <stdexcept>

#include "base/uEncoding.h"

namespace {

bool IsEscaped(char C) { return C == '\t' || C == '\n' || C == '\r' || C == '\\'; }
bool IsEscapeLetter(char C) {
    return C == '\\' || C == 'n' || C == 'r' || C == 't' || C == 'u' || C == 'U' || C == 'x';
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

} // namespace

std::string StrToEscSeq(std::string_view Text) {
    std::string Out;
    Out.reserve(Text.size() * 2);
    for (size_t i = 0; i < Text.size();) {
        char C = Text[i++];
        // The last character is copied as it is, even a tab or a backslash: "a" followed by a
        // final tab stays two characters.
        if (!IsEscaped(C) || i == Text.size()) {
            Out += C;
            continue;
        }
        Out += '\\';
        if (C == '\t') Out += 't';
        else if (C == '\n') Out += 'n';
        else if (C == '\r') Out += 'r';
        else if (IsEscaped(Text[i]) || IsEscapeLetter(Text[i])) Out += '\\'; // the next one is handled next
        else Out += Text[i++]; // a backslash before an ordinary character stays a plain pair
    }
    return Out;
}

std::string EscSeqToStr(std::string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        char C = Text[i++];
        // A backslash that ends the text has no letter after it, so it stays as it is.
        if (C != '\\' || i == Text.size()) {
            Out += C;
            continue;
        }
        char L = Text[i++];
        switch (L) {
        case '\\': Out += '\\'; continue;
        case 'n': Out += '\n'; continue;
        case 'r': Out += '\r'; continue;
        case 't': Out += '\t'; continue;
        default: break;
        }
        size_t Digits = L == 'x' ? 2 : L == 'u' ? 4 : L == 'U' ? 8 : 0;
        bool Valid = Digits > 0 && i + Digits <= Text.size();
        uint32_t Value = 0;
        for (size_t d = 0; Valid && d < Digits; ++d) {
            int H = HexDigit(Text[i + d]);
            Valid = H >= 0;
            Value = Value << 4 | uint32_t(H < 0 ? 0 : H);
        }
        if (!Valid) {
            Out += '\\';
            Out += L;
            continue;
        }
        if (Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF))
            throw std::out_of_range(
                "Invalid UTF32 character value.  Must be >= 0 and <= $10FFFF, excluding surrogate pair ranges");
        TQXEncoding::AppendUtf8(Out, Value);
        i += Digits;
    }
    return Out;
}

std::string BytesToHexStr(const uint8_t* Bytes, size_t Size, std::string_view Prefix) {
    static const char Digits[] = "0123456789ABCDEF";
    // An empty array gets no prefix either, so reading the result back with HexStrToBytes also
    // gives an empty array.
    if (Size == 0) return {};
    std::string Out(Prefix);
    Out.reserve(Prefix.size() + Size * 2);
    for (size_t i = 0; i < Size; ++i) {
        // The high nibble comes first: byte 0xA5 gives "A5".
        Out += Digits[Bytes[i] >> 4];
        Out += Digits[Bytes[i] & 15];
    }
    return Out;
}

std::vector<uint8_t> HexStrToBytes(std::string_view Text, std::string_view Prefix) {
    if (Text.substr(0, Prefix.size()) != Prefix || Text.size() < Prefix.size() + 2) return {};
    Text.remove_prefix(Prefix.size());
    // For example, "0x1G" gives one byte of 0, and "0x123" gives only 0x12.
    std::vector<uint8_t> Bytes(Text.size() / 2);
    for (size_t i = 0; i < Bytes.size(); ++i) {
        int High = HexDigit(Text[2 * i]), Low = HexDigit(Text[2 * i + 1]);
        Bytes[i] = High < 0 || Low < 0 ? 0 : uint8_t(High << 4 | Low);
    }
    return Bytes;
}
