#pragma once
// Names the usual reasons why a CSV file does not read as an export: saved in another encoding
// or with another delimiter than the options expect.
#include <cstdint>
#include <string>

class TCsvStrings;

// Throws EQuorixError when the file's byte-order mark (or, without one, its bytes) shows another
// encoding than CodePage.
void CheckCsvEncoding(const std::string& FileName, uint32_t CodePage);
// Throws EQuorixError when Table's rows are too narrow for an export and another delimiter than
// Delimiter splits them into enough cells.
void CheckCsvDelimiter(const std::string& FileName, const TCsvStrings& Table, char32_t Delimiter);
