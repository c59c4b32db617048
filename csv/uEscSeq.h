#pragma once
// Backslash escapes for texts in CSV cells, and byte arrays as prefixed hexadecimal strings.
// Texts are UTF-8; every character these functions look at is ASCII.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes tab, line feed, carriage return and backslash as \t \n \r \\; the last character stays as it is.
std::string StrToEscSeq(std::string_view Text);
// Reads \\ \n \r \t \xHH \uHHHH \UHHHHHHHH; other sequences stay as they are. A hex escape of a
// surrogate or a value above U+10FFFF throws std::out_of_range.
std::string EscSeqToStr(std::string_view Text);
// Prefix and two upper-case hex digits per byte; an empty array gives "".
std::string BytesToHexStr(const uint8_t* Bytes, size_t Size, std::string_view Prefix);
inline std::string BytesToHexStr(const std::vector<uint8_t>& Bytes, std::string_view Prefix) {
    return BytesToHexStr(Bytes.data(), Bytes.size(), Prefix);
}
// The bytes after Prefix (empty without it); a pair that is not hex gives 0, an odd digit is ignored.
std::vector<uint8_t> HexStrToBytes(std::string_view Text, std::string_view Prefix);
