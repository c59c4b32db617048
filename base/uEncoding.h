#pragma once
// Text encodings chosen by Windows code page number: decoding of candidate strings read from
// game files and encoding of texts written back by packing. Engine text is UTF-8 std::string.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/uCodePageTable.h"

struct UConverter;

// Grows without zeroing: the decoders overwrite every element they keep.
template <class T> struct TQXNoInitAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = TQXNoInitAllocator<U>;
    };
    TQXNoInitAllocator() = default;
    template <class U> TQXNoInitAllocator(const TQXNoInitAllocator<U>&) noexcept {}
    template <class U> void construct(U* At) noexcept { ::new (static_cast<void*>(At)) U; }
    template <class U, class... A> void construct(U* At, A&&... Args) {
        ::new (static_cast<void*>(At)) U(std::forward<A>(Args)...);
    }
};
// Decoded code points of one text.
using TQXCodePoints = std::vector<uint32_t, TQXNoInitAllocator<uint32_t>>;

// An immutable encoding; shared between users, so every method is const and thread-safe.
class TQXEncoding {
public:
    ~TQXEncoding();
    TQXEncoding(const TQXEncoding&) = delete;
    TQXEncoding& operator=(const TQXEncoding&) = delete;

    // Returns the cached encoding of a code page; throws std::invalid_argument for a code page not in
    // the table or whose converter cannot be opened.
    static std::shared_ptr<const TQXEncoding> ForCodePage(uint32_t CodePage);
    // The table of supported code pages, in display order; never fails.
    static const std::vector<TQXCodePageInfo>& CodePages();
    // Returns the table row of a code page, or nullptr when it is not supported.
    static const TQXCodePageInfo* FindCodePage(uint32_t CodePage);

    // The Windows code page number.
    uint32_t CodePage() const { return FInfo->CodePage; }
    // The ICU converter name behind the code page.
    const std::string& IcuName() const { return FInfo->IcuName; }
    // The Windows-style display name.
    const std::string& DisplayName() const { return FInfo->DisplayName; }
    // Bytes of one code unit (the bytes that encode U+0000): 2 for UTF-16, else 1.
    int MinCharSize() const { return FMinCharSize; }
    // Maximum bytes of one character: 4 for UTF-8 and UTF-16, 1 for single-byte pages, else from ICU.
    int MaxCharSize() const { return FMaxCharSize; }

    // Replaces CodePoints with the decoded text (no terminating 0); the vector's capacity is kept.
    // Returns false (and leaves CodePoints empty) on invalid UTF-8 or an odd UTF-16 byte count;
    // every other code page decodes leniently and never fails.
    bool Decode(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints) const;
    // As Decode, but only valid text: fails on any byte sequence the code page does not map, on a
    // lone UTF-16 surrogate, and on a single byte that would not encode back to itself. Where
    // ReEncodeCheckNeeded is true, success still leaves ReEncodesTo to be asked.
    bool DecodeExact(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints) const;
    // Whether valid text may encode back to other bytes than it came from (converters with
    // duplicate mappings or several spellings of one text, such as UTF-7).
    bool ReEncodeCheckNeeded() const { return FKind == TKind::Icu; }
    // Whether N code points encode to exactly the Size bytes at Bytes.
    bool ReEncodesTo(const uint32_t* Cp, size_t N, const uint8_t* Bytes, size_t Size) const;
    // Appends the bytes of a UTF-8 text in this encoding; never fails: a character the code page
    // lacks becomes '?', a bad UTF-8 byte U+FFFD (or '?').
    void Encode(std::string_view Utf8Text, std::string& Out) const;

    // Appends one code point as UTF-8; surrogates D800..DFFF take 3 bytes like any BMP code point,
    // a value above U+10FFFF appends U+FFFD; never fails.
    static void AppendUtf8(std::string& Out, uint32_t CodePoint);
    // Appends N code points as UTF-8, as AppendUtf8 does each one; never fails.
    static void AppendUtf8(std::string& Out, const uint32_t* Cp, size_t N);
    // Returns N code points as a UTF-8 string (see AppendUtf8).
    static std::string CodePointsToUtf8(const uint32_t* Cp, size_t N);
    // Returns the number of UTF-16 code units of a UTF-8 text (2 for each code point above U+FFFF);
    // a bad byte counts as one unit (its U+FFFD).
    static size_t Utf16Length(std::string_view Utf8Text);

private:
    enum class TKind : uint8_t { Utf8, Utf16LE, Utf16BE, SingleByte, Icu };

    explicit TQXEncoding(const TQXCodePageInfo& Info);
    void BuildSingleByteTables(UConverter* Cnv);
    UConverter* AcquireConverter() const;
    void ReleaseConverter(UConverter* Cnv) const;
    bool DecodeAs(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints, bool Exact) const;
    bool DecodeIcu(const uint8_t* Data, size_t Size, TQXCodePoints& CodePoints, bool Exact) const;
    void EncodeIcu(std::string_view Utf8Text, std::string& Out) const;
    void EncodeUnitsIcu(const std::u16string& Units, std::string& Out) const;
    void AppendIcuUnit(std::u16string& Units, uint32_t Cp) const;
public:
    // Looked up by the converter callbacks.
    int OverrideOfByte(uint8_t Byte) const;
    int OverrideOfCodePoint(uint32_t Cp) const;
private:

    const TQXCodePageInfo* FInfo;
    TKind FKind = TKind::Icu;
    int FMinCharSize = 1;
    int FMaxCharSize = 1;
    // Single bytes that a multi-byte page maps differently from its ICU table (Windows' own
    // extras), and the control codes ICU's table permutes; both empty for most pages.
    struct TByteOverride {
        uint8_t Byte;
        uint16_t CodePoint;
    };
    const TByteOverride* FOverrides = nullptr;
    size_t FOverrideCount = 0;
    uint16_t FControlFromIcu[128] = {}; // ICU's code point below U+0080 -> ours (0: unchanged)
    uint16_t FControlToIcu[128] = {};   // ours -> ICU's (0: unchanged)
    bool FControlsPermuted = false;
    void SetUpOverrides(UConverter* Cnv);
    // Single-byte pages: byte -> code point, and code point -> byte (-1: none) split into a direct
    // part below U+0100 and a map for the rest.
    uint32_t FToUnicode[256] = {};
    int16_t FFromLow[256] = {};
    uint8_t FByteBad[256] = {}; // 1: the byte decodes to U+FFFD or to a code point written as another byte
    std::unordered_map<uint32_t, uint8_t> FFromHigh;
    // ICU converters are not thread-safe: each call borrows one from this pool.
    mutable std::mutex FPoolLock;
    mutable std::vector<UConverter*> FPool;
};
