#include "csv/uCsvRowParser.h"
#include "csv/uCsvFormat.h"

#include <bit>
#include <cstdint>
#include <cstring>

bool CsvAt(std::string_view Text, size_t i, std::string_view What) { return Text.compare(i, What.size(), What) == 0; }

size_t CsvReadQuoted(std::string_view Text, size_t i, std::string_view Quote, std::string& Out) {
    for (;;) {
        size_t Close = Text.find(Quote, i);
        if (Close == std::string_view::npos) {
            Out.append(Text.substr(i));
            return Text.size();
        }
        Out.append(Text.substr(i, Close - i));
        i = Close + Quote.size();
        if (!CsvAt(Text, i, Quote)) return i;
        Out.append(Quote);
        i += Quote.size();
    }
}

TCsvRowParser::TCsvRowParser(std::string Delimiter, std::string Quote)
    : FDelim(std::move(Delimiter)), FQuote(std::move(Quote)) {
    FStop[static_cast<unsigned char>('\r')] = FStop[static_cast<unsigned char>('\n')] = true;
    FStop[static_cast<unsigned char>(FDelim[0])] = true;
    FDelimBytes = 0x0101010101010101ull * static_cast<unsigned char>(FDelim[0]);
}

// Whole characters are compared, so a delimiter above U+00FF works and a character that merely
// shares the delimiter's low byte does not end a cell.
size_t TCsvRowParser::Parse(std::string_view Text, size_t i, std::vector<std::string>& Row) const {
    const size_t n = Text.size();
    size_t Cells = 0;
    auto NextCell = [&]() -> std::string& {
        std::string& Cell = Cells < Row.size() ? Row[Cells] : Row.emplace_back();
        ++Cells;
        Cell.clear();
        return Cell;
    };
    // One-byte delimiter and quote (the usual case): compared as bytes.
    const bool Bytes = FDelim.size() == 1 && FQuote.size() == 1;
    const char Delim = FDelim[0], Quote = FQuote[0];
    for (;;) {
        std::string& Cell = NextCell();
        const bool IsQuoted = Bytes ? Text[i] == Quote : CsvAt(Text, i, FQuote);
        if (IsQuoted) i = CsvReadQuoted(Text, i + FQuote.size(), FQuote, Cell);
        size_t j = i;
        for (;;) {
            // Eight bytes at a time up to the first that may end the cell.
            for (uint64_t W; j + 8 <= n; j += 8) {
                std::memcpy(&W, Text.data() + j, 8);
                const uint64_t Found = CsvByteMask(W, 0x0D0D0D0D0D0D0D0Dull) | CsvByteMask(W, 0x0A0A0A0A0A0A0A0Aull) |
                                       CsvByteMask(W, FDelimBytes);
                if (Found) {
                    if constexpr (std::endian::native == std::endian::little) j += size_t(std::countr_zero(Found) / 8);
                    break;
                }
            }
            while (j < n && !FStop[static_cast<unsigned char>(Text[j])]) ++j;
            if (j < n && Text[j] != '\r' && Text[j] != '\n' && !(Bytes ? Text[j] == Delim : CsvAt(Text, j, FDelim))) {
                ++j;
                continue;
            }
            break;
        }
        Cell.append(Text.substr(i, j - i));
        i = j;
        if (i < n && (Bytes ? Text[i] == Delim : CsvAt(Text, i, FDelim))) {
            i += FDelim.size();
            if (i < n) continue;
            NextCell(); // a closing delimiter ends an empty cell, so "a," keeps two
            break;
        }
        if (i < n && Text[i] == '\r') ++i;
        if (i < n && Text[i] == '\n') ++i;
        break;
    }
    Row.resize(Cells);
    return i;
}
