/*
 * Decodes and encodes text for one code page by one of five paths chosen in the constructor. UTF-8
 * and UTF-16 use the program's own codecs. Single-byte pages use 256-entry tables built once from
 * an ICU converter, which is then closed. Other pages use ICU converters borrowed from a
 * mutex-guarded pool. The ICU callbacks here substitute U+FFFD when decoding (or let the error
 * stand in exact mode) and '?' when encoding, and consult the encoding's byte overrides first.
 * ForCodePage caches one shared instance per page. DecodeExact together with ReEncodesTo confirms
 * that bytes are valid text of a page.
 */
#include "base/uEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstring>
#include <map>
#include <stdexcept>

#include "base/uUtf8.h"
#include "base/uUtfCodecs.h"

namespace {

// The code point of a byte or sequence that cannot be given one of its own.
constexpr uint32_t kReplacement = 0xFFFD;
// An unmapped byte whose natural code point is taken gets this base plus the byte, so byte 0x81
// gets U+F781.
constexpr uint32_t kPrivateBase = 0xF700;

// Windows' code page 932 gives these single bytes characters where ICU's table has none.
struct TOverrideRow {
    uint8_t Byte;
    uint16_t CodePoint;
};
// The constructor reinterprets these rows as TQXEncoding::TByteOverride, so the two structs must
// keep the same fields in the same order.
constexpr TOverrideRow k932Overrides[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

// Set while a converter decodes for DecodeExact: the callback then lets the error stop it.
thread_local bool GExactDecode = false;

// Lenient decoding substitutes U+FFFD for every bad or unassigned sequence (ICU's own callback would
// give U+001A for some single bytes). A single byte the page maps itself (Windows' extras) comes
// first. Context: the encoding.
void ToUnicodeReplace(const void* Context, UConverterToUnicodeArgs* Args, const char* CodeUnits, int32_t Length,
                      UConverterCallbackReason Reason, UErrorCode* Err) {
    // Reasons after UCNV_IRREGULAR are notifications, not conversion errors, so there is nothing
    // to write.
    if (Reason > UCNV_IRREGULAR) return; // reset, close, clone
    // Only a one-byte sequence can be an override, and Context is non-null only when the
    // constructor found overrides for the page.
    if (Context && Length == 1) {
        const int Cp = static_cast<const TQXEncoding*>(Context)->OverrideOfByte(uint8_t(CodeUnits[0]));
        if (Cp >= 0) {
            const UChar U = UChar(Cp);
            *Err = U_ZERO_ERROR;
            // Clearing the error before writing tells ICU the sequence is handled and conversion
            // goes on.
            ucnv_cbToUWriteUChars(Args, &U, 1, 0, Err);
            return;
        }
    }
    // Leaving *Err failed makes ucnv_toUnicode return the error, which DecodeIcu turns into a
    // failed decode.
    if (GExactDecode) return; // the error stands
    static const UChar Sub = 0xFFFD;
    *Err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(Args, &Sub, 1, 0, Err);
}

// Writes the page's own single byte for a code point ICU's table lacks; else substitutes.
void FromUnicodeOverride(const void* Context, UConverterFromUnicodeArgs* Args, const UChar* CodeUnits,
                         int32_t Length, UChar32 CodePoint, UConverterCallbackReason Reason, UErrorCode* Err) {
    // Only unassigned code points can have an override; illegal input such as a lone surrogate
    // goes straight to substitution.
    if (Reason == UCNV_UNASSIGNED && Context) {
        const int Byte = static_cast<const TQXEncoding*>(Context)->OverrideOfCodePoint(uint32_t(CodePoint));
        if (Byte >= 0) {
            const char C = char(Byte);
            *Err = U_ZERO_ERROR;
            ucnv_cbFromUWriteBytes(Args, &C, 1, 0, Err);
            return;
        }
    }
    // ICU's substitute callback writes the converter's substitution characters, which
    // OpenConverter sets to '?'.
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, Args, CodeUnits, Length, CodePoint, Reason, Err);
}

// Returns nullptr if the converter cannot be opened or a callback cannot be set. Without overrides
// the to-Unicode callback gets no context and only substitutes, and the from-Unicode callback
// stays ICU's default.
UConverter* OpenConverter(const std::string& Name, const TQXEncoding* Context, bool Overrides) {
    UErrorCode Err = U_ZERO_ERROR;
    UConverter* Cnv = ucnv_open(Name.c_str(), &Err);
    if (U_FAILURE(Err)) return nullptr;
    ucnv_setToUCallBack(Cnv, ToUnicodeReplace, Overrides ? Context : nullptr, nullptr, nullptr, &Err);
    if (Overrides) ucnv_setFromUCallBack(Cnv, FromUnicodeOverride, Context, nullptr, nullptr, &Err);
    // A separate error code, so that a page which rejects '?' still yields a usable converter.
    UErrorCode SubErr = U_ZERO_ERROR; // keep ICU's substitute if '?' cannot be set
    ucnv_setSubstChars(Cnv, "?", 1, &SubErr);
    // Err also carries a failure of either callback setter.
    if (U_FAILURE(Err)) {
        ucnv_close(Cnv);
        return nullptr;
    }
    return Cnv;
}

} // namespace

// UTF-8 and UTF-16 need no ICU converter, so for them, as for single-byte pages, the pool stays
// empty.
TQXEncoding::TQXEncoding(const TQXCodePageInfo& Info) : FInfo(&Info) {
    switch (Info.CodePage) {
    case 65001:
        FKind = TKind::Utf8;
        FMaxCharSize = 4;
        return;
    case 1200:
    case 1201:
        FKind = Info.CodePage == 1200 ? TKind::Utf16LE : TKind::Utf16BE;
        FMinCharSize = 2;
        FMaxCharSize = 4;
        return;
    default:
        break;
    }
    // Overrides must be known before OpenConverter, because it uses FOverrideCount to decide
    // whether the callbacks get this encoding as context.
    if (Info.CodePage == 932) {
        FOverrides = reinterpret_cast<const TByteOverride*>(k932Overrides);
        FOverrideCount = std::size(k932Overrides);
    }
    UConverter* Cnv = OpenConverter(Info.IcuName, this, FOverrideCount > 0);
    if (!Cnv)
        throw std::invalid_argument("Code page " + std::to_string(Info.CodePage) + " cannot be opened (" +
                                    Info.IcuName + ")");
    FMaxCharSize = ucnv_getMaxCharSize(Cnv);
    // A page with exactly one byte per character is turned into tables and needs no converter
    // afterwards; any other page keeps this converter as the first entry of the pool.
    if (FMaxCharSize == 1 && ucnv_getMinCharSize(Cnv) == 1) {
        FKind = TKind::SingleByte;
        BuildSingleByteTables(Cnv);
        ucnv_close(Cnv);
    } else {
        FKind = TKind::Icu;
        SetUpOverrides(Cnv);
        FPool.push_back(Cnv);
    }
}

TQXEncoding::~TQXEncoding() {
    for (UConverter* Cnv : FPool)
        ucnv_close(Cnv);
}

void TQXEncoding::BuildSingleByteTables(UConverter* Cnv) {
    UErrorCode Err = U_ZERO_ERROR;
    // With STOP callbacks a byte either maps in ICU's own table or fails, so no substitute is
    // mistaken for a mapping.
    ucnv_setToUCallBack(Cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Err);
    ucnv_setFromUCallBack(Cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Err);
    bool Mapped[256] = {};
    bool Used[256] = {}; // code points below U+0100 some byte decodes to
    for (int B = 0; B < 256; ++B) {
        const char In = char(B);
        const char* Src = &In;
        UChar Buf[4];
        UChar* Target = Buf;
        Err = U_ZERO_ERROR;
        ucnv_resetToUnicode(Cnv);
        ucnv_toUnicode(Cnv, &Target, Buf + 4, &Src, Src + 1, nullptr, true, &Err);
        // Skips bytes that fail, that give anything other than one UTF-16 unit, or that give a
        // surrogate.
        if (U_FAILURE(Err) || Target - Buf != 1 || IsUtf16Lead(Buf[0]) || IsUtf16Trail(Buf[0])) continue;
        uint32_t Cp = Buf[0];
        // The IBM PC tables swap 0x1A, 0x1C and 0x7F among the controls; Windows keeps ASCII as is.
        const bool ControlByte = B < 0x20 || B == 0x7F;
        const bool ControlCp = Cp < 0x20 || Cp == 0x7F;
        // Undoes a swap between controls: if ICU decodes byte 0x7F to U+001A, the byte decodes to
        // U+007F instead.
        if (ControlByte && ControlCp) Cp = uint32_t(B);
        FToUnicode[B] = Cp;
        Mapped[B] = true;
        if (Cp < 256) Used[Cp] = true;
    }
    // A byte without a mapping decodes like Windows 1252's undefined bytes (0x81 -> U+0081) so that it
    // survives a round trip. If another byte has that code point, a private-use one (U+F700 + byte)
    // keeps the round trip; U+FFFD (and a lost byte) only if that is taken too.
    for (int B = 0; B < 256; ++B) {
        if (Mapped[B]) continue;
        if (!Used[B]) {
            FToUnicode[B] = uint32_t(B);
            continue;
        }
        // An unmapped byte whose own value is another byte's code point: byte 0x81 gets U+F781
        // unless some mapped byte already decodes to that.
        const uint32_t Private = kPrivateBase + uint32_t(B);
        bool Taken = false;
        for (int Other = 0; Other < 256; ++Other)
            Taken = Taken || (Mapped[Other] && FToUnicode[Other] == Private);
        FToUnicode[B] = Taken ? kReplacement : Private;
    }

    for (auto& V : FFromLow)
        V = -1;
    for (int B = 0; B < 256; ++B) {
        const uint32_t Cp = FToUnicode[B];
        // Unmapped bytes given U+FFFD get no reverse entry; a mapped byte that truly decodes to
        // U+FFFD still gets one.
        if (Cp == kReplacement && !Mapped[B]) continue;
        int Existing = -1;
        if (Cp < 256) {
            Existing = FFromLow[Cp];
        } else if (auto It = FFromHigh.find(Cp); It != FFromHigh.end()) {
            Existing = It->second;
        }
        int Chosen = B;
        // When an earlier byte already has this code point, ICU's own encoding decides which byte
        // is kept; if ICU gives no single byte, the earlier one stays.
        if (Existing >= 0) {
            // Two bytes share a code point: keep the byte ICU itself encodes it as.
            UChar U = UChar(Cp);
            const UChar* Src = &U;
            char Buf[4];
            char* Target = Buf;
            Err = U_ZERO_ERROR;
            // Clears state that a stopped conversion may have left.
            ucnv_resetFromUnicode(Cnv);
            ucnv_fromUnicode(Cnv, &Target, Buf + 4, &Src, Src + 1, nullptr, true, &Err);
            Chosen = (U_SUCCESS(Err) && Target - Buf == 1) ? uint8_t(Buf[0]) : Existing;
        }
        if (Cp < 256)
            FFromLow[Cp] = int16_t(Chosen);
        else
            FFromHigh[Cp] = uint8_t(Chosen);
    }
    // A byte is exact when its code point is written back as that very byte.
    for (int B = 0; B < 256; ++B) {
        const uint32_t Cp = FToUnicode[B];
        int Back = -1;
        if (Cp < 256) {
            Back = FFromLow[Cp];
        } else if (auto It = FFromHigh.find(Cp); It != FFromHigh.end()) {
            Back = It->second;
        }
        // A byte with no reverse entry (Back is -1) or whose code point goes back to another byte
        // is bad, so DecodeExact rejects it.
        FByteBad[B] = Back != B;
    }
}

// Finds control bytes that ICU decodes to a different control and records the pair in both
// directions; DecodeIcu and AppendIcuUnit apply them. An entry of 0 means unchanged.
void TQXEncoding::SetUpOverrides(UConverter* Cnv) {
    // IBM-derived tables permute some ASCII controls (932: 0x1A, 0x1C, 0x7F); Windows keeps them.
    for (int B = 0; B < 0x80; ++B) {
        if (B >= 0x20 && B != 0x7F) continue;
        const char In = char(B);
        const char* Src = &In;
        UChar Buf[4];
        UChar* Target = Buf;
        UErrorCode Err = U_ZERO_ERROR;
        ucnv_resetToUnicode(Cnv);
        ucnv_toUnicode(Cnv, &Target, Buf + 4, &Src, Src + 1, nullptr, true, &Err);
        if (U_FAILURE(Err) || Target - Buf != 1) continue;
        const uint32_t Cp = Buf[0];
        if (Cp == uint32_t(B) || !(Cp < 0x20 || Cp == 0x7F)) continue;
        FControlFromIcu[Cp] = uint16_t(B);
        FControlToIcu[B] = uint16_t(Cp);
        FControlsPermuted = true;
    }
    // Leaves the converter in its initial state before it goes into the pool.
    ucnv_resetToUnicode(Cnv);
}

// A linear search of the few override rows; -1 means the byte has none.
int TQXEncoding::OverrideOfByte(uint8_t Byte) const {
    for (size_t I = 0; I < FOverrideCount; ++I)
        if (FOverrides[I].Byte == Byte) return FOverrides[I].CodePoint;
    return -1;
}

int TQXEncoding::OverrideOfCodePoint(uint32_t Cp) const {
    for (size_t I = 0; I < FOverrideCount; ++I)
        if (FOverrides[I].CodePoint == Cp) return FOverrides[I].Byte;
    return -1;
}

const std::vector<TQXCodePageInfo>& TQXEncoding::CodePages() { return CodePageTable(); }

const TQXCodePageInfo* TQXEncoding::FindCodePage(uint32_t CodePage) { return FindCodePageInfo(CodePage); }

// The cache keeps one instance per page for the program's life. The lock is held during
// construction, so two threads never build the same page, and a constructor that throws leaves
// nothing cached. The instance is made with new because the constructor is private.
std::shared_ptr<const TQXEncoding> TQXEncoding::ForCodePage(uint32_t CodePage) {
    static std::mutex Lock;
    static std::map<uint32_t, std::shared_ptr<const TQXEncoding>> Cache;
    std::lock_guard<std::mutex> Guard(Lock);
    auto It = Cache.find(CodePage);
    if (It != Cache.end()) return It->second;
    const TQXCodePageInfo* Info = FindCodePage(CodePage);
    if (!Info) throw std::invalid_argument("Code page " + std::to_string(CodePage) + " is not supported");
    std::shared_ptr<const TQXEncoding> Encoding(new TQXEncoding(*Info));
    Cache.emplace(CodePage, Encoding);
    return Encoding;
}

// Reached only by the ICU paths. The pool grows to the largest number of simultaneous users, since
// every converter opened here comes back through ReleaseConverter.
UConverter* TQXEncoding::AcquireConverter() const {
    {
        std::lock_guard<std::mutex> Guard(FPoolLock);
        if (!FPool.empty()) {
            UConverter* Cnv = FPool.back();
            FPool.pop_back();
            return Cnv;
        }
    }
    // Opened successfully once in the constructor, so this only fails when out of memory.
    UConverter* Cnv = OpenConverter(FInfo->IcuName, this, FOverrideCount > 0);
    if (!Cnv) throw std::bad_alloc();
    return Cnv;
}

void TQXEncoding::ReleaseConverter(UConverter* Cnv) const {
    // Clears any partial state so the next borrower starts fresh.
    ucnv_reset(Cnv);
    std::lock_guard<std::mutex> Guard(FPoolLock);
    FPool.push_back(Cnv);
}

bool TQXEncoding::Decode(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints) const {
    return DecodeAs(Data, Size, CodePoints, false);
}

bool TQXEncoding::DecodeExact(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints) const {
    return DecodeAs(Data, Size, CodePoints, true);
}

// UTF-8 yields at most one code point per byte and UTF-16 at most one per two bytes, so the vector
// is sized to that bound and trimmed to End: 6 UTF-16 bytes size it to 3, and a surrogate pair
// plus one unit trims it to 2.
bool TQXEncoding::DecodeAs(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints, bool Exact) const {
    if (Size == 0) {
        CodePoints.clear();
        return true;
    }
    uint32_t* End = nullptr; // stays null on failure
    switch (FKind) {
    case TKind::Utf8:
        CodePoints.resize(Size);
        End = DecodeUtf8Text(Data, Data + Size, CodePoints.data());
        break;
    case TKind::Utf16LE:
    case TKind::Utf16BE:
        // An odd byte count leaves End null, so the decode fails.
        if (Size % 2 != 0) break;
        CodePoints.resize(Size / 2);
        End = DecodeUtf16Text(Data, Size / 2, CodePoints.data(), FKind == TKind::Utf16BE, Exact);
        break;
    case TKind::SingleByte: {
        CodePoints.resize(Size);
        End = CodePoints.data();
        uint32_t Bad = 0;
        for (size_t I = 0; I < Size; ++I) {
            *End++ = FToUnicode[Data[I]];
            // ORs the flags, so a single bad byte fails an exact decode without a branch in the
            // loop.
            Bad |= FByteBad[Data[I]];
        }
        if (Exact && Bad) End = nullptr;
        break;
    }
    case TKind::Icu:
        return DecodeIcu(Data, Size, CodePoints, Exact);
    }
    if (!End) {
        CodePoints.clear();
        return false;
    }
    CodePoints.resize(size_t(End - CodePoints.data()));
    return true;
}

// Converts in chunks of 512 UTF-16 units. It joins surrogate pairs even when a pair is split
// across chunks and undoes the control permutation. In exact mode a lone surrogate fails the
// decode; in lenient mode it is kept as its own code point.
bool TQXEncoding::DecodeIcu(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints, bool Exact) const {
    CodePoints.clear();
    // Size is only a first guess; push_back grows the vector beyond it if needed.
    if (CodePoints.capacity() < Size) CodePoints.reserve(Size);
    UConverter* Cnv = AcquireConverter();
    GExactDecode = Exact;
    const char* Src = reinterpret_cast<const char*>(Data);
    const char* SrcEnd = Src + Size;
    UChar Buf[512];
    uint32_t Pending = 0; // a lead surrogate whose trail may come in the next chunk
    bool Ok = true;
    for (;;) {
        UErrorCode Err = U_ZERO_ERROR;
        UChar* Target = Buf;
        // Flush is always true because the whole input is present; U_BUFFER_OVERFLOW_ERROR only
        // means Buf filled up and Src has moved on, so the loop converts again.
        ucnv_toUnicode(Cnv, &Target, Buf + std::size(Buf), &Src, SrcEnd, nullptr, true, &Err);
        if (U_FAILURE(Err) && Err != U_BUFFER_OVERFLOW_ERROR) {
            Ok = false;
            break;
        }
        for (const UChar* Q = Buf; Q < Target; ++Q) {
            uint32_t U = *Q;
            // The permutation is undone first; values below U+0080 are never surrogates, so the
            // pairing below is not affected.
            if (FControlsPermuted && U < 0x80 && FControlFromIcu[U]) U = FControlFromIcu[U];
            if (Pending) {
                if (IsUtf16Trail(U)) {
                    // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // U+1F600.
                    CodePoints.push_back(0x10000 + ((Pending - 0xD800) << 10) + (U - 0xDC00));
                    Pending = 0;
                    continue;
                }
                CodePoints.push_back(Pending);
                Ok = Ok && !Exact;
                Pending = 0;
            }
            if (IsUtf16Lead(U)) {
                Pending = U;
            } else {
                CodePoints.push_back(U);
                Ok = Ok && !(Exact && IsUtf16Trail(U));
            }
        }
        if (Err != U_BUFFER_OVERFLOW_ERROR) break;
    }
    if (Pending) {
        CodePoints.push_back(Pending);
        Ok = Ok && !Exact;
    }
    GExactDecode = false;
    ReleaseConverter(Cnv);
    // A failed decode leaves CodePoints empty, as Decode and DecodeExact promise.
    if (!Ok) CodePoints.clear();
    return Ok;
}

bool TQXEncoding::ReEncodesTo(const uint32_t* Cp, size_t N, const uint8_t* Bytes, size_t Size) const {
    // Called once per accepted candidate: scratch buffers spare the allocations.
    thread_local std::string Out;
    Out.clear();
    // The ICU path builds UTF-16 units directly, reapplying the control permutation; the others go
    // through UTF-8 and Encode.
    if (FKind == TKind::Icu) {
        thread_local std::u16string Units;
        Units.clear();
        for (size_t I = 0; I < N; ++I)
            AppendIcuUnit(Units, Cp[I]);
        EncodeUnitsIcu(Units, Out);
    } else {
        thread_local std::string Utf8;
        Utf8.clear();
        AppendUtf8(Utf8, Cp, N);
        Encode(Utf8, Out);
    }
    // The Size == 0 test keeps memcmp from being called on empty buffers.
    return Out.size() == Size && (Size == 0 || std::memcmp(Out.data(), Bytes, Size) == 0);
}

// Appends to Out and never clears it.
void TQXEncoding::Encode(std::string_view Utf8Text, std::string& Out) const {
    auto P = reinterpret_cast<const uint8_t*>(Utf8Text.data());
    const auto End = P + Utf8Text.size();
    switch (FKind) {
    case TKind::Utf8:
        EncodeUtf8Text(Utf8Text, Out);
        return;
    case TKind::Utf16LE:
    case TKind::Utf16BE:
        EncodeUtf16Text(Utf8Text, Out, FKind == TKind::Utf16BE);
        return;
    case TKind::SingleByte:
        Out.reserve(Out.size() + Utf8Text.size());
        while (P < End) {
            const uint32_t Cp = Utf8NextOrReplacement<TUtf8Check::WithSurrogates>(P, End);
            int B = -1;
            if (Cp < 256) {
                B = FFromLow[Cp];
            } else {
                auto It = FFromHigh.find(Cp);
                if (It != FFromHigh.end()) B = It->second;
            }
            // A code point that has no byte in either table becomes '?'.
            Out += B >= 0 ? char(B) : '?';
        }
        return;
    case TKind::Icu:
        EncodeIcu(Utf8Text, Out);
        return;
    }
}

void TQXEncoding::AppendIcuUnit(std::u16string& Units, uint32_t Cp) const {
    // Splits a code point above the BMP into a surrogate pair: U+1F600 becomes D83D DE00.
    if (Cp >= 0x10000) {
        Units += char16_t(0xD800 + ((Cp - 0x10000) >> 10));
        Units += char16_t(0xDC00 + ((Cp - 0x10000) & 0x3FF));
        return;
    }
    if (FControlsPermuted && Cp < 0x80 && FControlToIcu[Cp]) Cp = FControlToIcu[Cp];
    Units += char16_t(Cp); // ICU substitutes a lone surrogate
}

void TQXEncoding::EncodeIcu(std::string_view Utf8Text, std::string& Out) const {
    std::u16string Units;
    Units.reserve(Utf8Text.size());
    auto P = reinterpret_cast<const uint8_t*>(Utf8Text.data());
    const auto End = P + Utf8Text.size();
    while (P < End)
        AppendIcuUnit(Units, Utf8NextOrReplacement<TUtf8Check::WithSurrogates>(P, End));
    EncodeUnitsIcu(Units, Out);
}

void TQXEncoding::EncodeUnitsIcu(const std::u16string& Units, std::string& Out) const {
    UConverter* Cnv = AcquireConverter();
    const UChar* Src = Units.data();
    const UChar* SrcEnd = Src + Units.size();
    size_t Written = Out.size();
    // Starts with ICU's worst-case byte count for the units and doubles it after each overflow.
    // Written counts everything in Out, including the bytes it held before the call, and Src has
    // advanced, so each retry goes on where the last one stopped.
    size_t Room = UCNV_GET_MAX_BYTES_FOR_STRING(Units.size(), FMaxCharSize);
    for (;;) {
        Out.resize(Written + Room);
        char* Target = Out.data() + Written;
        UErrorCode Err = U_ZERO_ERROR;
        ucnv_fromUnicode(Cnv, &Target, Out.data() + Out.size(), &Src, SrcEnd, nullptr, true, &Err);
        Written = size_t(Target - Out.data());
        if (Err != U_BUFFER_OVERFLOW_ERROR) break;
        Room *= 2;
    }
    Out.resize(Written);
    ReleaseConverter(Cnv);
}

void TQXEncoding::AppendUtf8(std::string& Out, uint32_t CodePoint) { Utf8Append(Out, CodePoint); }

void TQXEncoding::AppendUtf8(std::string& Out, const uint32_t* Cp, size_t N) { AppendUtf8Text(Out, Cp, N); }

std::string TQXEncoding::CodePointsToUtf8(const uint32_t* Cp, size_t N) {
    std::string Out;
    AppendUtf8(Out, Cp, N);
    return Out;
}

size_t TQXEncoding::Utf16Length(std::string_view Utf8Text) { return Utf16LengthOfUtf8(Utf8Text); }
