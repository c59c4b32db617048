#pragma once
// Encoding names as XML declarations give them ("windows-1251", "Shift_JIS", "utf-16") mapped to
// the code pages of the encoding table.
#include <cstdint>
#include <string_view>

// Returns the code page of the encoding table named by Name (any IANA, Windows or ICU alias, any
// case); 0 when the name is unknown or its encoding is not in the table.
uint32_t CodePageByName(std::string_view Name);
