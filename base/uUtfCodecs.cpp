#include "base/uUtfCodecs.h"

#include <cstring>

#include "base/uUtf8.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Reads one code point of generalised UTF-8 (encoded surrogates allowed); a bad byte reads as U+FFFD.
inline uint32_t NextCodePoint(const uint8_t*& P, const uint8_t* End) {
    return Utf8NextOrReplacement<TUtf8Check::WithSurrogates>(P, End);
}

template <bool BigEndian> uint32_t Unit16(const uint8_t* Q) {
    return BigEndian ? (uint32_t(Q[0]) << 8 | Q[1]) : (Q[0] | uint32_t(Q[1]) << 8);
}

// UTF-16: pairs combine; a surrogate without its partner passes as its own code point, or, when
// Exact, fails the text (nullptr).
template <bool BigEndian, bool Exact> uint32_t* DecodeUtf16(const uint8_t* P, size_t Units, uint32_t* O) {
    size_t I = 0;
    while (I < Units) {
        uint32_t U = Unit16<BigEndian>(P + 2 * I++);
        if ((U & 0xF800) == 0xD800) {
            if (IsUtf16Lead(U) && I < Units) {
                const uint32_t V = Unit16<BigEndian>(P + 2 * I);
                if (IsUtf16Trail(V)) {
                    U = 0x10000 + ((U - 0xD800) << 10) + (V - 0xDC00);
                    ++I;
                } else if (Exact) {
                    return nullptr;
                }
            } else if (Exact) {
                return nullptr;
            }
        }
        *O++ = U;
    }
    return O;
}

template <bool BigEndian> void EncodeUtf16(std::string_view Text, std::string& Out) {
    auto P = reinterpret_cast<const uint8_t*>(Text.data());
    const auto End = P + Text.size();
    // Written in place: at most two bytes per input byte (four-byte sequences give four).
    size_t At = Out.size();
    Out.resize(At + 2 * Text.size());
    char* W = Out.data() + At;
    while (P < End) {
        if (*P < 0x80) { // ASCII: one unit with a zero high byte
            W[BigEndian ? 0 : 1] = 0;
            W[BigEndian ? 1 : 0] = char(*P++);
            W += 2;
            continue;
        }
        const uint32_t Cp = NextCodePoint(P, End);
        auto Put = [&](uint32_t U) {
            W[BigEndian ? 0 : 1] = char(U >> 8);
            W[BigEndian ? 1 : 0] = char(U & 0xFF);
            W += 2;
        };
        if (Cp >= 0x10000) {
            Put(0xD800 + ((Cp - 0x10000) >> 10));
            Put(0xDC00 + ((Cp - 0x10000) & 0x3FF));
        } else {
            Put(Cp); // a lone surrogate goes back as it came
        }
    }
    Out.resize(size_t(W - Out.data()));
}

} // namespace

uint32_t* DecodeUtf8Text(const uint8_t* P, const uint8_t* End, uint32_t* O) {
    while (P < End) {
        // Game texts are mostly ASCII: take 8 bytes at a time while none has the high bit.
        while (End - P >= 8) {
            uint64_t Word;
            std::memcpy(&Word, P, 8);
            if (Word & 0x8080808080808080ull) break;
            for (int I = 0; I < 8; ++I)
                O[I] = P[I];
            O += 8;
            P += 8;
        }
        if (P == End) break;
        const size_t N = Utf8DecodeAt(P, End, *O);
        if (N == 0) return nullptr;
        ++O;
        P += N;
    }
    return O;
}

uint32_t* DecodeUtf16Text(const uint8_t* P, size_t Units, uint32_t* Out, bool BigEndian, bool Exact) {
    if (BigEndian) return Exact ? DecodeUtf16<true, true>(P, Units, Out) : DecodeUtf16<true, false>(P, Units, Out);
    return Exact ? DecodeUtf16<false, true>(P, Units, Out) : DecodeUtf16<false, false>(P, Units, Out);
}

void EncodeUtf8Text(std::string_view Utf8Text, std::string& Out) {
    // Re-encoded rather than copied so the file gets valid UTF-8 even from a lone surrogate.
    auto P = reinterpret_cast<const uint8_t*>(Utf8Text.data());
    const auto End = P + Utf8Text.size();
    Out.reserve(Out.size() + Utf8Text.size());
    while (P < End) {
        // Runs of ASCII are copied in bulk, eight bytes tested at a time.
        const uint8_t* Run = P;
        for (uint64_t W; P + 8 <= End; P += 8) {
            std::memcpy(&W, P, 8);
            if (W & 0x8080808080808080ull) break;
        }
        while (P < End && *P < 0x80) ++P;
        Out.append(reinterpret_cast<const char*>(Run), size_t(P - Run));
        if (P >= End) break;
        uint32_t Cp = NextCodePoint(P, End);
        if (IsUtf16Lead(Cp) || IsUtf16Trail(Cp)) Cp = kReplacement;
        Utf8Append(Out, Cp);
    }
}

void EncodeUtf16Text(std::string_view Utf8Text, std::string& Out, bool BigEndian) {
    if (BigEndian) EncodeUtf16<true>(Utf8Text, Out);
    else EncodeUtf16<false>(Utf8Text, Out);
}

void AppendUtf8Text(std::string& Out, const uint32_t* Cp, size_t N) {
    Out.reserve(Out.size() + N);
    for (size_t I = 0; I < N; ++I)
        Utf8Append(Out, Cp[I]);
}

size_t Utf16LengthOfUtf8(std::string_view Utf8Text) {
    auto P = reinterpret_cast<const uint8_t*>(Utf8Text.data());
    const auto End = P + Utf8Text.size();
    size_t Units = 0;
    while (P < End) {
        if (*P < 0x80) {
            ++P;
            ++Units;
            continue;
        }
        Units += NextCodePoint(P, End) >= 0x10000 ? 2 : 1;
    }
    return Units;
}
