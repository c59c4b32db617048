#include "csv/uCsvFormat.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <locale>
#include <stdexcept>

#include "base/uEncoding.h"
#include "base/uUtf8.h"

void CsvAppendChar(std::string& Out, char32_t C) { Utf8Append(Out, uint32_t(C)); }

namespace {

// Decodes the UTF-8 sequence at Text[i] (any byte at least gives itself) and advances i.
char32_t NextChar(std::string_view Text, size_t& i) {
    const auto* Start = reinterpret_cast<const uint8_t*>(Text.data());
    const uint8_t* P = Start + i;
    const char32_t C = Utf8NextUnchecked(P, Start + Text.size());
    i = size_t(P - Start);
    return C;
}

} // namespace

void CsvQuoteCell(std::string& Out, std::string_view Cell, char32_t Delimiter, char32_t Quote, bool AlwaysQuote) {
    if (Delimiter < 0x80 && Quote < 0x80) {
        // ASCII delimiter and quote: no byte of a multi-byte character can equal them.
        const char D = char(Delimiter), Q = char(Quote);
        bool Special = AlwaysQuote, HasQuote = false;
        // Eight bytes at a time past the bytes that need no quoting (nearly all of a text).
        size_t i = 0;
        const uint64_t Ds = 0x0101010101010101ull * uint8_t(D), Qs = 0x0101010101010101ull * uint8_t(Q);
        for (uint64_t W; i + 8 <= Cell.size(); i += 8) {
            std::memcpy(&W, Cell.data() + i, 8);
            if (CsvHasByte(W, Ds) || CsvHasByte(W, Qs) || CsvHasByte(W, 0x0D0D0D0D0D0D0D0Dull) || CsvHasByte(W, 0x0A0A0A0A0A0A0A0Aull))
                break;
        }
        for (char C : Cell.substr(i)) {
            if (C == Q) {
                HasQuote = Special = true;
                break;
            }
            if (C == D || C == '\r' || C == '\n') Special = true;
        }
        if (!Special) {
            Out.append(Cell);
            return;
        }
        Out += Q;
        if (!HasQuote) {
            Out.append(Cell);
        } else {
            for (char C : Cell) {
                Out += C;
                if (C == Q) Out += Q;
            }
        }
        Out += Q;
        return;
    }
    bool Special = AlwaysQuote;
    bool HasQuote = false;
    for (size_t i = 0; i < Cell.size() && !(Special && HasQuote);) {
        char32_t C = NextChar(Cell, i);
        if (C == Quote) HasQuote = Special = true;
        else if (C == Delimiter || C == '\r' || C == '\n') Special = true;
    }
    if (!Special) {
        Out.append(Cell);
        return;
    }
    std::string QuoteText;
    CsvAppendChar(QuoteText, Quote);
    Out += QuoteText;
    if (!HasQuote) {
        Out.append(Cell);
    } else {
        for (size_t i = 0; i < Cell.size();) {
            size_t Start = i;
            char32_t C = NextChar(Cell, i);
            Out.append(Cell.substr(Start, i - Start));
            if (C == Quote) Out += QuoteText;
        }
    }
    Out += QuoteText;
}

std::string_view CsvByteOrderMark(uint32_t CodePage) {
    switch (CodePage) {
    case 65001: return "\xEF\xBB\xBF";
    case 1200: return "\xFF\xFE";
    case 1201: return "\xFE\xFF";
    default: return {};
    }
}

uint32_t CsvDetectByteOrderMark(std::string_view Data, size_t& MarkSize) {
    for (uint32_t CodePage : {65001u, 1200u, 1201u}) {
        std::string_view Mark = CsvByteOrderMark(CodePage);
        if (Data.substr(0, Mark.size()) == Mark) {
            MarkSize = Mark.size();
            return CodePage;
        }
    }
    MarkSize = 0;
    return 0;
}

char32_t LocaleListSeparator() {
    try {
        // The user's locale as the environment names it (LC_ALL, LC_NUMERIC, LANG).
        std::locale User("");
        return std::use_facet<std::numpunct<char>>(User).decimal_point() == ',' ? U';' : U',';
    } catch (const std::exception&) {
        return U',';
    }
}

// Appends UTF-8 bytes, each byte that is not part of a valid sequence as U+FFFD: a file must load.
static void AppendLenientUtf8(std::string& Out, const uint8_t* P, size_t Size) {
    Out.reserve(Out.size() + Size);
    const uint8_t* End = P + Size;
    const uint8_t* Run = P;
    while (P < End) {
        for (uint64_t W; P + 8 <= End; P += 8) {
            std::memcpy(&W, P, 8);
            if (W & 0x8080808080808080ull) break;
        }
        if (P >= End) break;
        if (*P < 0x80) {
            ++P;
            continue;
        }
        if (Utf8Next(P, End) != kUtf8Invalid) continue;
        Out.append(reinterpret_cast<const char*>(Run), size_t(P - Run));
        Out += "\xEF\xBF\xBD";
        Run = ++P;
    }
    Out.append(reinterpret_cast<const char*>(Run), size_t(End - Run));
}

// Skips whole blocks of ASCII code units from From on (a quick part of a run's search).
static const uint8_t* SkipAscii(const uint8_t* From, const uint8_t* To, bool BigEndian) {
#ifdef __SSE2__
    const __m128i NotAscii = _mm_set1_epi16(BigEndian ? short(0x80FF) : short(0xFF80));
    for (; To - From >= 32; From += 32) {
        const __m128i Both = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(From + 16)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(Both, NotAscii), _mm_setzero_si128())) != 0xFFFF) break;
    }
#else
    (void)To;
    (void)BigEndian;
#endif
    return From;
}

// Writes the low bytes of the ASCII code units [From, To) to Out.
static void NarrowAscii(const uint8_t* From, const uint8_t* To, char* Out, bool BigEndian) {
#ifdef __SSE2__
    for (; To - From >= 32; From += 32, Out += 16) {
        __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(From));
        __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(From + 16));
        if (BigEndian) {
            A = _mm_srli_epi16(A, 8);
            B = _mm_srli_epi16(B, 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_packus_epi16(A, B));
    }
#endif
    for (const int Low = BigEndian ? 1 : 0; From < To; From += 2) *Out++ = char(From[Low]);
}

// Appends the text of Data in Encoding as UTF-8; UTF-16 and single-byte pages go in chunks so that
// the code point buffer stays small.
void CsvDecodeToUtf8(const TQXEncoding& Encoding, const uint8_t* Data, size_t Size, std::string& Out) {
    if (Encoding.CodePage() == 65001) {
        AppendLenientUtf8(Out, Data, Size);
        return;
    }
    Out.reserve(Out.size() + Size);
    const bool Wide = Encoding.MinCharSize() == 2;
    const bool BigEndian = Encoding.CodePage() == 1201;
    const size_t Chunk = Wide || Encoding.MaxCharSize() == 1 ? size_t(1) << 20 : Size;
    TQXCodePoints CodePoints;
    for (size_t Pos = 0; Pos < Size;) {
        size_t Len = std::min(Chunk, Size - Pos);
        if (Wide) {
            Len &= ~size_t(1);
            if (Len == 0) { // an odd last byte
                TQXEncoding::AppendUtf8(Out, 0xFFFD);
                break;
            }
            if (Pos + Len < Size && Len >= 4) { // keep a surrogate pair together
                const uint8_t* Last = Data + Pos + Len - 2;
                const unsigned Unit = BigEndian ? unsigned(Last[0]) << 8 | Last[1] : unsigned(Last[1]) << 8 | Last[0];
                if (Unit >= 0xD800 && Unit <= 0xDBFF) Len -= 2;
            }
        }
        auto Decode = [&](const uint8_t* From, size_t Bytes) {
            if (!Encoding.Decode(From, Bytes, CodePoints))
                throw std::invalid_argument("Cannot decode the text as code page " + std::to_string(Encoding.CodePage()));
            TQXEncoding::AppendUtf8(Out, CodePoints.data(), CodePoints.size());
        };
        if (Wide) {
            // CSV text is mostly ASCII: its code units go straight to UTF-8, the runs of other
            // units (which hold any surrogate pair whole) through the decoder.
            const uint8_t* P = Data + Pos;
            const uint8_t* End = P + Len;
            const int Low = BigEndian ? 1 : 0;
            // Four ASCII units at a time: every high byte zero, every low byte below 0x80.
            const uint64_t NotAscii = BigEndian ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
            while (P < End) {
                const uint8_t* Run = P;
                P = SkipAscii(P, End, BigEndian);
                for (uint64_t W; End - P >= 8; P += 8) {
                    std::memcpy(&W, P, 8);
                    if (W & NotAscii) break;
                }
                while (P < End && P[1 - Low] == 0 && P[Low] < 0x80) P += 2;
                const size_t At = Out.size();
                Out.resize(At + size_t(P - Run) / 2);
                NarrowAscii(Run, P, Out.data() + At, BigEndian);
                Run = P;
                while (P < End && !(P[1 - Low] == 0 && P[Low] < 0x80)) P += 2;
                if (P > Run) Decode(Run, size_t(P - Run));
            }
        } else {
            Decode(Data + Pos, Len);
        }
        Pos += Len;
    }
}

void CsvEncodeFromUtf8(const TQXEncoding& Encoding, std::string_view Text, std::string& Out) {
    const bool Wide = Encoding.CodePage() == 1200 || Encoding.CodePage() == 1201;
    if (!Wide) return Encoding.Encode(Text, Out);
    // ASCII bytes are never part of a longer sequence: the text splits at them into ASCII runs,
    // widened here, and runs of other characters, which the encoder takes whole.
    const int Low = Encoding.CodePage() == 1201 ? 1 : 0;
    for (size_t i = 0; i < Text.size();) {
        size_t Run = i;
        while (i < Text.size() && uint8_t(Text[i]) < 0x80) ++i;
        const size_t At = Out.size();
        Out.resize(At + 2 * (i - Run), '\0');
        for (char* To = Out.data() + At + Low; Run < i; ++Run, To += 2) *To = Text[Run];
        Run = i;
        while (i < Text.size() && uint8_t(Text[i]) >= 0x80) ++i;
        if (i > Run) Encoding.Encode(Text.substr(Run, i - Run), Out);
    }
}
