#pragma once
// The pieces of the CSV format shared by the table and the export: quoting a cell, the
// byte-order marks, and the list separator of the user's locale.
#include <cstdint>
#include <string>
#include <string_view>

class TQXEncoding;

// Appends Cell to Out as a CSV cell: quote characters doubled; enclosed in quotes when AlwaysQuote
// or when the cell holds the delimiter, the quote character, CR or LF. Characters are code points.
// Never fails.
void CsvQuoteCell(std::string& Out, std::string_view Cell, char32_t Delimiter, char32_t Quote, bool AlwaysQuote);

// The byte-order mark of a code page: UTF-8, UTF-16 LE and BE have one; others "".
std::string_view CsvByteOrderMark(uint32_t CodePage);

// Detects a UTF-8 or UTF-16 byte-order mark at the start of Data: its code page, or 0.
uint32_t CsvDetectByteOrderMark(std::string_view Data, size_t& MarkSize);

// The list separator of the user's locale: ';' where the decimal separator is a comma, else ','.
char32_t LocaleListSeparator();

// Appends the text of Data in Encoding as UTF-8 to Out; in UTF-8, each byte that is not part of a
// valid sequence becomes U+FFFD (a file must load), as does an odd last byte in UTF-16. Throws
// std::invalid_argument when another encoding cannot decode the bytes.
void CsvDecodeToUtf8(const TQXEncoding& Encoding, const uint8_t* Data, size_t Size, std::string& Out);

// Appends Text (UTF-8) encoded in Encoding to Out, as Encoding.Encode does; UTF-16 faster.
void CsvEncodeFromUtf8(const TQXEncoding& Encoding, std::string_view Text, std::string& Out);

// The bytes of W that equal the byte repeated in Pattern, as their top bits; exact up to the first
// such byte (in memory order on a little-endian machine), later ones may show falsely.
inline uint64_t CsvByteMask(uint64_t W, uint64_t Pattern) {
    const uint64_t X = W ^ Pattern;
    return (X - 0x0101010101010101ull) & ~X & 0x8080808080808080ull;
}
// Whether any byte of W equals the byte repeated in Pattern (a scan for delimiters, eight bytes at a time).
inline bool CsvHasByte(uint64_t W, uint64_t Pattern) { return CsvByteMask(W, Pattern) != 0; }

// Appends a code point as UTF-8; never fails (above U+10FFFF: U+FFFD).
void CsvAppendChar(std::string& Out, char32_t C);
