/*
 * Splits delimited text into rows and cells. Parse reads one row from a start position. Unquoted
 * cells end where CellEnd finds a delimiter or line break. A quoted cell that needs no unquoting
 * becomes a slice of Text; any other is copied into Row.Own and pointed to once the row is done.
 * Callers step through Text by passing each returned position back in.
 */
#include "csv/uCsvRowParser.h"
#include "csv/uCsvFormat.h"

#include <array>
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
        // A quote right after the closing quote is a doubled quote: one quote goes into the cell
        // and the part goes on, so a""b" gives a"b.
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
size_t TCsvRowParser::CellEnd(std::string_view Text, size_t j) const {
    const size_t n = Text.size();
    const bool Bytes = FDelim.size() == 1;
    for (;;) {
        // Eight bytes at a time up to the first that may end the cell.
        for (uint64_t W; j + 8 <= n; j += 8) {
            std::memcpy(&W, Text.data() + j, 8);
            const uint64_t Found = CsvByteMask(W, 0x0D0D0D0D0D0D0D0Dull) | CsvByteMask(W, 0x0A0A0A0A0A0A0A0Aull) |
                                   CsvByteMask(W, FDelimBytes);
            if (Found) {
                // The lowest flagged bit is the top bit of the first matching byte, so a stop at
                // byte 3 sets bit 31 and j moves on by 31 / 8 = 3; on a big-endian machine j stays
                // at the word's start for the byte loop below.
                if constexpr (std::endian::native == std::endian::little) j += size_t(std::countr_zero(Found) / 8);
                break;
            }
        }
        while (j < n && !FStop[static_cast<unsigned char>(Text[j])]) ++j;
        if (j < n && Text[j] != '\r' && Text[j] != '\n' && !(Bytes ? Text[j] == FDelim[0] : CsvAt(Text, j, FDelim))) {
            ++j;
            continue;
        }
        return j;
    }
}

size_t TCsvRowParser::Parse(std::string_view Text, size_t i, TCsvRowView& Row) const {
    const size_t n = Text.size();
    Row.Cells.clear();
    Row.Own.clear();
    // Cells held in Own, as (cell, offset, size): Own may move while the row is read.
    size_t OwnCells[8][3];
    // The first eight such cells go into a fixed array, so a row with few of them needs no
    // allocation.
    std::vector<std::array<size_t, 3>> MoreOwnCells;
    size_t OwnCount = 0;
    const bool Bytes = FDelim.size() == 1 && FQuote.size() == 1;
    for (;;) {
        const bool IsQuoted = Bytes ? Text[i] == FQuote[0] : CsvAt(Text, i, FQuote);
        if (!IsQuoted) {
            const size_t j = CellEnd(Text, i);
            Row.Cells.push_back(Text.substr(i, j - i));
            i = j;
        } else {
            const size_t Start = i + FQuote.size();
            const size_t Close = Text.find(FQuote, Start);
            const size_t After = Close == std::string_view::npos ? n : Close + FQuote.size();
            const size_t End = After < n ? CellEnd(Text, After) : n;
            // This is the fast path: the closing quote was found, a delimiter, a line break or the
            // end follows it and no doubled quote does, so the cell is the slice between the
            // quotes.
            if (Close != std::string_view::npos && End == After && !CsvAt(Text, After, FQuote)) {
                Row.Cells.push_back(Text.substr(Start, Close - Start)); // a quoted part alone
                i = End;
            } else {
                // Otherwise the unquoted part and any text after the closing quote are joined in
                // Own, so "ab"cd gives abcd; a missing closing quote takes the rest of Text, line
                // breaks included.
                const size_t Offset = Row.Own.size();
                i = CsvReadQuoted(Text, Start, FQuote, Row.Own);
                const size_t j = CellEnd(Text, i);
                Row.Own.append(Text.substr(i, j - i));
                i = j;
                const std::array<size_t, 3> Entry = {Row.Cells.size(), Offset, Row.Own.size() - Offset};
                if (OwnCount < 8) std::copy(Entry.begin(), Entry.end(), OwnCells[OwnCount]);
                else MoreOwnCells.push_back(Entry);
                ++OwnCount;
                Row.Cells.emplace_back();
            }
        }
        if (i < n && (Bytes ? Text[i] == FDelim[0] : CsvAt(Text, i, FDelim))) {
            i += FDelim.size();
            if (i < n) continue;
            Row.Cells.emplace_back(); // a closing delimiter ends an empty cell, so "a," keeps two
            break;
        }
        // CR, LF and CR LF each end the row; LF followed by CR ends it at the LF and leaves the CR
        // to begin the next row.
        if (i < n && Text[i] == '\r') ++i;
        if (i < n && Text[i] == '\n') ++i;
        break;
    }
    for (size_t k = 0; k < OwnCount; ++k) {
        const size_t* Entry = k < 8 ? OwnCells[k] : MoreOwnCells[k - 8].data();
        Row.Cells[Entry[0]] = std::string_view(Row.Own).substr(Entry[1], Entry[2]);
    }
    return i;
}

size_t TCsvRowParser::Parse(std::string_view Text, size_t i, std::vector<std::string>& Row) const {
    // One view per thread is reused, so its cell vector and Own keep their capacity between calls,
    // and assign reuses the strings Row already holds.
    thread_local TCsvRowView View;
    i = Parse(Text, i, View);
    Row.resize(View.Cells.size());
    for (size_t k = 0; k < Row.size(); ++k) Row[k].assign(View.Cells[k]);
    return i;
}
