#pragma once
// The raw-data cell of a CSV row: fields joined by "|", each a kind letter with an optional
// ":" and value (O, J, C, L, F, S) or inline bytes starting with "0x".
#include <cstdint>
#include <string>
#include <string_view>

enum TQXCsvRawKind { rkO, rkJ, rkC, rkL, rkF, rkS, rkInline, rkCount };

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
};
