#pragma once
// The raw-data cell of a CSV row: fields joined by "|", each a kind letter with an optional
// ":" and value (O, J, C, L, F, S, P) or inline bytes starting with "0x".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TQXCsvRawKind { rkO, rkJ, rkC, rkL, rkF, rkS, rkP, rkInline, rkCount };

// Padding bytes other than zeros that a text of the row was read with (the P field, one entry
// per such text: "cell=length:bytes", joined by ","): the text's cell among the row's text cells
// (from 0, decimal), its encoded length then (hexadecimal) and the bytes (two hex digits each).
struct TQXCsvPadding {
    uint32_t Cell = 0;
    uint64_t Length = 0;
    std::string Bytes;
};

struct TQXCsvRawCell {
    std::string Value[rkCount];
    bool Assigned[rkCount] = {};

    // Reads a cell; the first occurrence of a kind wins, words of no kind are skipped.
    static TQXCsvRawCell Parse(std::string_view Cell);
    // Whether the cell gave any field: a cell that did is a raw-data cell.
    bool Any() const;
    // The number of text cells the row declares (its S field), 0 when none or not a count.
    int DeclaredCells() const;
    // The completeness marker (J field "before/count/total": text cells of the files before this
    // one, of this file and of the whole CSV); false when there is none or it does not parse.
    bool Completeness(uint64_t& Before, uint64_t& Count, uint64_t& Total) const;
    // The entries of the P field (none when it is absent); false when it does not parse.
    bool Paddings(std::vector<TQXCsvPadding>& Entries) const;
    // Appends one entry to a P field's value (empty: the first).
    static void AppendPadding(std::string& Value, const TQXCsvPadding& Entry);
};
