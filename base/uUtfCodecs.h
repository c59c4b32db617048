#pragma once
// Whole texts in the Unicode encodings: UTF-8 and UTF-16 bytes to code points and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether a UTF-16 code unit (or code point) is a lead (D800..DBFF) or trail (DC00..DFFF) surrogate.
inline bool IsUtf16Lead(uint32_t U) { return (U & 0xFC00) == 0xD800; }
inline bool IsUtf16Trail(uint32_t U) { return (U & 0xFC00) == 0xDC00; }

// Decodes strict UTF-8 into Out (room for End - P code points); returns the end of the written code
// points, or nullptr on any invalid sequence (encoded surrogates included).
uint32_t* DecodeUtf8Text(const uint8_t* P, const uint8_t* End, uint32_t* Out);
// Decodes Units UTF-16 code units into Out (room for Units); returns the end of the written code
// points. Pairs combine; a surrogate without its partner passes as its own code point, or, when
// Exact, fails the text (nullptr).
uint32_t* DecodeUtf16Text(const uint8_t* P, size_t Units, uint32_t* Out, bool BigEndian, bool Exact);
// Appends UTF-8 text to Out as valid UTF-8; never fails: a bad byte or an encoded surrogate
// becomes U+FFFD.
void EncodeUtf8Text(std::string_view Utf8Text, std::string& Out);
// Appends UTF-8 text to Out as UTF-16; never fails: a bad byte becomes U+FFFD, an encoded lone
// surrogate goes back as that unit.
void EncodeUtf16Text(std::string_view Utf8Text, std::string& Out, bool BigEndian);
// Appends N code points to Out as UTF-8 (see Utf8Encode); never fails.
void AppendUtf8Text(std::string& Out, const uint32_t* Cp, size_t N);
// The number of UTF-16 code units of a UTF-8 text (2 for each code point above U+FFFF); a bad byte
// counts as one unit (its U+FFFD).
size_t Utf16LengthOfUtf8(std::string_view Utf8Text);
