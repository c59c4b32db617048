#pragma once
// UTF-8 one code point at a time: every decoding and encoding of UTF-8 in the program goes through
// these, inline because the scan decodes each candidate string with them.
#include <cstddef>
#include <cstdint>
#include <string>

// What Utf8Next returns for bytes that start no valid sequence.
inline constexpr uint32_t kUtf8Invalid = 0xFFFFFFFFu;

// Which sequences Utf8Next accepts. Strict: well-formed UTF-8 only. WithSurrogates: also the
// three-byte forms of U+D800..U+DFFF, as a lone UTF-16 surrogate is kept in engine text.
enum class TUtf8Check : uint8_t { Strict, WithSurrogates };

// Decodes the code point at P (P < End) into Cp and returns its byte count, or 0 (Cp untouched) on
// a stray continuation byte, an overlong form, a value above U+10FFFF, a sequence cut by End, and
// (Strict) an encoded surrogate. The scan's decoder: a count rather than a moved pointer keeps its
// loop fast.
template <TUtf8Check Check = TUtf8Check::Strict>
inline size_t Utf8DecodeAt(const uint8_t* P, const uint8_t* End, uint32_t& Cp) {
    const uint32_t B0 = P[0];
    if (B0 < 0x80) {
        Cp = B0;
        return 1;
    }
    const ptrdiff_t Left = End - P;
    if (B0 < 0xC2) return 0; // continuation byte or overlong 2-byte lead
    if (B0 < 0xE0) {
        if (Left < 2 || (P[1] & 0xC0) != 0x80) return 0;
        Cp = ((B0 & 0x1F) << 6) | (P[1] & 0x3F);
        return 2;
    }
    if (B0 < 0xF0) {
        if (Left < 3) return 0;
        const uint8_t Lo = B0 == 0xE0 ? 0xA0 : 0x80;                                    // no overlongs
        const uint8_t Hi = Check == TUtf8Check::Strict && B0 == 0xED ? 0x9F : 0xBF; // surrogates
        if (P[1] < Lo || P[1] > Hi || (P[2] & 0xC0) != 0x80) return 0;
        Cp = ((B0 & 0x0F) << 12) | ((P[1] & 0x3Fu) << 6) | (P[2] & 0x3F);
        return 3;
    }
    if (B0 < 0xF5) {
        if (Left < 4) return 0;
        const uint8_t Lo = B0 == 0xF0 ? 0x90 : 0x80; // no overlongs
        const uint8_t Hi = B0 == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        if (P[1] < Lo || P[1] > Hi || (P[2] & 0xC0) != 0x80 || (P[3] & 0xC0) != 0x80) return 0;
        Cp = ((B0 & 0x07) << 18) | ((P[1] & 0x3Fu) << 12) | ((P[2] & 0x3Fu) << 6) | (P[3] & 0x3F);
        return 4;
    }
    return 0;
}

// As Utf8DecodeAt, but returns the code point and moves P past it; fails with kUtf8Invalid, P
// unmoved.
template <TUtf8Check Check = TUtf8Check::Strict> inline uint32_t Utf8Next(const uint8_t*& P, const uint8_t* End) {
    uint32_t Cp;
    const size_t N = Utf8DecodeAt<Check>(P, End, Cp);
    if (N == 0) return kUtf8Invalid;
    P += N;
    return Cp;
}

// As Utf8Next, but never fails: a byte that starts no valid sequence reads as U+FFFD and is passed
// over alone, so that the bytes after it are read again.
template <TUtf8Check Check = TUtf8Check::Strict>
inline uint32_t Utf8NextOrReplacement(const uint8_t*& P, const uint8_t* End) {
    const uint32_t Cp = Utf8Next<Check>(P, End);
    if (Cp != kUtf8Invalid) return Cp;
    ++P;
    return 0xFFFD;
}

// Decodes the code point at P (P < End) without checking it, for text that is UTF-8 already: a lead
// byte takes as many following bytes as it announces, whatever they are, unless fewer are left; any
// other byte gives its own value. Never fails; moves P by at least one byte.
inline uint32_t Utf8NextUnchecked(const uint8_t*& P, const uint8_t* End) {
    const uint32_t B0 = *P++;
    size_t Extra = B0 < 0xC0 ? 0 : B0 >= 0xF0 ? 3 : B0 >= 0xE0 ? 2 : 1;
    if (Extra > size_t(End - P)) return B0; // a cut sequence: its bytes one by one
    uint32_t Cp = Extra ? B0 & (0x3Fu >> Extra) : B0;
    for (; Extra > 0; --Extra)
        Cp = Cp << 6 | (*P++ & 0x3F);
    return Cp;
}

// Whether a byte continues a multi-byte sequence (10xxxxxx).
inline bool IsUtf8Continuation(uint8_t Byte) { return (Byte & 0xC0) == 0x80; }

// Writes a code point as UTF-8 into Buf (room for 4) and returns the byte count; never fails:
// surrogates D800..DFFF take 3 bytes like any BMP code point, a value above U+10FFFF writes U+FFFD.
inline size_t Utf8Encode(uint32_t CodePoint, char* Buf) {
    if (CodePoint < 0x80) {
        Buf[0] = char(CodePoint);
        return 1;
    }
    if (CodePoint > 0x10FFFF) CodePoint = 0xFFFD;
    size_t N;
    if (CodePoint < 0x800) {
        Buf[0] = char(0xC0 | (CodePoint >> 6));
        N = 2;
    } else if (CodePoint < 0x10000) {
        Buf[0] = char(0xE0 | (CodePoint >> 12));
        Buf[1] = char(0x80 | ((CodePoint >> 6) & 0x3F));
        N = 3;
    } else {
        Buf[0] = char(0xF0 | (CodePoint >> 18));
        Buf[1] = char(0x80 | ((CodePoint >> 12) & 0x3F));
        Buf[2] = char(0x80 | ((CodePoint >> 6) & 0x3F));
        N = 4;
    }
    Buf[N - 1] = char(0x80 | (CodePoint & 0x3F));
    return N;
}

// Appends a code point to Out as UTF-8, as Utf8Encode writes it.
inline void Utf8Append(std::string& Out, uint32_t CodePoint) {
    if (CodePoint < 0x80) {
        Out += char(CodePoint);
        return;
    }
    char Buf[4];
    Out.append(Buf, Utf8Encode(CodePoint, Buf));
}
