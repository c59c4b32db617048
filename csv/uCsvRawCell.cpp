/*
 * Reads and writes the raw-data cell: Parse splits it into fields by kind, keeping the first of
 * each kind. The other methods read single parsed fields: the S count, the J triple and the P
 * padding list, which AppendPadding writes in the form Paddings reads.
 */
#include "csv/uCsvRawCell.h"

#include <cstdint>

#include "base/uHex.h"
#include "base/uVariant.h"

TQXCsvRawCell TQXCsvRawCell::Parse(std::string_view Cell) {
    // Kinds lists the letters in the order of TQXCsvRawKind, so a letter's index is its kind.
    static const std::string_view Kinds = "OJCLFSP";
    TQXCsvRawCell R;
    size_t i = 0;
    while (i < Cell.size()) {
        size_t End = Cell.find_first_of(":|", i);
        std::string_view Word = Cell.substr(i, End == std::string_view::npos ? std::string_view::npos : End - i);
        size_t Kind = Word.size() == 1 ? Kinds.find(Word[0]) : std::string_view::npos;
        if (Kind != std::string_view::npos) {
            // A letter without ':' is a bare flag: the kind counts as assigned with an empty
            // value.
            if (End == std::string_view::npos || Cell[End] == '|') {
                if (!R.Assigned[Kind]) R.Assigned[Kind] = true;
                i = End == std::string_view::npos ? Cell.size() : End + 1;
                continue;
            }
            size_t ValueEnd = Cell.find('|', End + 1); // a ':' inside a value belongs to it
            std::string_view Value = Cell.substr(End + 1, ValueEnd == std::string_view::npos ? std::string_view::npos
                                                                                            : ValueEnd - End - 1);
            if (!R.Assigned[Kind]) {
                R.Value[Kind] = Value;
                R.Assigned[Kind] = true;
            }
            i = ValueEnd == std::string_view::npos ? Cell.size() : ValueEnd + 1;
            continue;
        }
        size_t WordEnd = Cell.find('|', i);
        // Words of no kind are skipped unless they start with "0x"; then the whole field up to the
        // next '|', colons included, is the inline value. For "J:0/5/9|S:3|0xAB", J is "0/5/9", S
        // is "3" and inline is "0xAB".
        if (Word.substr(0, 2) == "0x" && !R.Assigned[rkInline]) {
            R.Value[rkInline] = Cell.substr(i, WordEnd == std::string_view::npos ? std::string_view::npos : WordEnd - i);
            R.Assigned[rkInline] = true;
        }
        i = WordEnd == std::string_view::npos ? Cell.size() : WordEnd + 1;
    }
    return R;
}

bool TQXCsvRawCell::Any() const {
    for (bool A : Assigned)
        if (A) return true;
    return false;
}

int TQXCsvRawCell::DeclaredCells() const {
    int64_t Count;
    return Assigned[rkS] && TryStrToInt64(Value[rkS], Count) && Count > 0 && Count <= INT32_MAX ? int(Count) : 0;
}

bool TQXCsvRawCell::Completeness(uint64_t& Before, uint64_t& Count, uint64_t& Total) const {
    if (!Assigned[rkJ]) return false;
    uint64_t* Parts[3] = {&Before, &Count, &Total};
    std::string_view Text = Value[rkJ];
    for (int p = 0; p < 3; ++p) {
        // The first two parts end at a '/', and the last runs to the end of the value; "2/3" fails
        // for lack of a second '/'.
        size_t End = p < 2 ? Text.find('/') : Text.size();
        if (End == std::string_view::npos) return false;
        int64_t Number;
        if (!TryStrToInt64(Text.substr(0, End), Number) || Number < 0) return false;
        *Parts[p] = uint64_t(Number);
        Text.remove_prefix(p < 2 ? End + 1 : End);
    }
    // Each part is at most INT64_MAX, so the sum cannot wrap; "2/3/10" passes since 2 + 3 <= 10.
    return Before + Count <= Total;
}

bool TQXCsvRawCell::Paddings(std::vector<TQXCsvPadding>& Entries) const {
    Entries.clear();
    if (!Assigned[rkP]) return true;
    std::string_view Text = Value[rkP];
    for (;;) { // an assigned field holds one entry at least
        size_t End = Text.find(',');
        std::string_view Entry = Text.substr(0, End);
        size_t Equals = Entry.find('='), Colon = Entry.find(':');
        // The '=' must come before the ':'; an empty entry, as after a trailing comma, fails here.
        if (Equals == std::string_view::npos || Colon == std::string_view::npos || Colon < Equals) return false;
        TQXCsvPadding P;
        int64_t Cell;
        std::string_view CellText = Entry.substr(0, Equals), Bytes = Entry.substr(Colon + 1);
        if (CellText.empty() || CellText.find_first_not_of("0123456789") != std::string_view::npos ||
            !TryStrToInt64(CellText, Cell) || Cell > INT32_MAX)
            return false;
        P.Cell = uint32_t(Cell);
        if (!TryHexToUInt(Entry.substr(Equals + 1, Colon - Equals - 1), P.Length, UINT32_MAX)) return false;
        // The bytes need an even, nonzero number of hex digits: "3=10:2020" gives cell 3, length
        // 16 and two bytes 0x20.
        if (Bytes.empty() || Bytes.size() % 2) return false;
        for (size_t i = 0; i < Bytes.size(); i += 2) {
            uint64_t Byte;
            if (!TryHexToUInt(Bytes.substr(i, 2), Byte)) return false;
            P.Bytes += char(Byte);
        }
        // Entries grows as entries are read, so after a failure it holds the entries before the
        // bad one.
        Entries.push_back(std::move(P));
        if (End == std::string_view::npos) return true;
        Text.remove_prefix(End + 1);
    }
}

void TQXCsvRawCell::AppendPadding(std::string& Value, const TQXCsvPadding& Entry) {
    if (!Value.empty()) Value += ',';
    Value += std::to_string(Entry.Cell);
    Value += '=';
    Value += UIntToHex(Entry.Length, 2);
    Value += ':';
    // The cast to uint8_t keeps a byte above 0x7F from turning negative before it is written as
    // hex.
    for (char Byte : Entry.Bytes) Value += UIntToHex(uint8_t(Byte), 2);
}
