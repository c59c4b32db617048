// Readers of the Unicode data text files (Blocks.txt, PropertyValueAliases.txt, UnicodeData.txt)
// and of the alphabet files, each into one list of the character table.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/uAscii.h"
#include "base/uUtf8.h"
#include "charset/uCharList.h"
#include "charset/uUcdText.h"
#include "csv/uCsv.h"

using namespace QXUcd;

namespace {

// The whole stream as UTF-8 rows (a byte-order mark skipped); cells are trimmed by CellOf.
void ReadTable(TCsvStrings& Table, std::istream& Stream) {
    Table.LoadFromStream(Stream, 65001);
}

// Opens FileName for reading; throws std::system_error naming it.
std::ifstream OpenText(const std::string& FileName) {
    // Binary mode hands the bytes to the CSV reader unchanged, line ends included.
    std::ifstream Stream(FileName, std::ios::binary);
    if (!Stream)
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "Cannot open " + FileName);
    return Stream;
}

bool StartsWith(std::string_view S, std::string_view Prefix) {
    // substr clamps to the length of S, so a prefix longer than S simply compares unequal.
    return S.substr(0, Prefix.size()) == Prefix;
}

bool EndsWith(std::string_view S, std::string_view Suffix) {
    // The size test comes first: without it the start of substr would wrap around and substr would
    // throw.
    return S.size() >= Suffix.size() && S.substr(S.size() - Suffix.size()) == Suffix;
}

// The first code point of UTF-8 text; a lone surrogate gives 0 as the Part asks. The CSV table has
// already replaced malformed bytes by U+FFFD.
UCS4Char FirstCodePoint(std::string_view S) {
    const auto* P = reinterpret_cast<const uint8_t*>(S.data());
    const UCS4Char C = Utf8NextUnchecked(P, P + S.size());
    return C >= 0xD800 && C <= 0xDFFF ? 0 : C;
}

} // namespace

// ---- Blocks.txt ----

void TQXBlockList::LoadFromFile(const std::string& FileName, bool C0Block) {
    std::ifstream Stream = OpenText(FileName);
    LoadFromStream(Stream, C0Block);
}

// Builds the new list aside and assigns it only when it holds a block, so a file without one valid
// range leaves the current blocks in place. Each data row reads FIRST..LAST;NAME, e.g.
// 0000..007F;Basic Latin gives a block 0 to 0x7F named Basic Latin.
void TQXBlockList::LoadFromStream(std::istream& Stream, bool C0Block) {
    TCsvStrings Table(U';', U'"', true);
    ReadTable(Table, Stream);
    TQXBlockList Blocks;
    for (int i = 0; i < Table.Count(); ++i) {
        const TCsvStrings::TRow& Row = Table.GetRow(i);
        const std::string_view Range = CellOf(Row, 0);
        // Blank rows and '#' comment rows are skipped, and so is any row whose first cell lacks
        // '..' or has a side that is not hexadecimal up to 10FFFF.
        if (Range.empty() || Range[0] == '#') continue;
        const size_t Dots = Range.find("..");
        UCS4Char First, Last;
        if (Dots == std::string_view::npos || !ParseCodePoint(Range.substr(0, Dots), First) ||
            !ParseCodePoint(Range.substr(Dots + 2), Last))
            continue;
        Blocks.push_back(TQXBlock::Create(std::string(CellOf(Row, 1)), First, Last));
    }
    // Sorted before the C0 check, which looks at front() as the lowest block.
    Blocks.Sort();
    // With C0Block the C0 controls get a block of their own: 0000..007F Basic Latin becomes
    // Control characters 0..31 and Basic Latin 32..127, and a block lying wholly below 32 is
    // dropped. When the front block already ends below 32 the list is kept as it is.
    if (C0Block && !Blocks.empty() && Blocks.front().Last() >= 32) {
        // A damaged file may have more than one block starting below U+0020: each one gives up its
        // control characters, or the list would no longer be in order.
        TQXBlockList Trimmed{TQXBlock::Create("Control characters", 0, 31)};
        for (const TQXBlock& Block : Blocks) {
            if (Block.First() >= 32) Trimmed.push_back(Block);
            else if (Block.Last() >= 32) Trimmed.push_back(TQXBlock::Create(Block.Name, 32, Block.Last()));
        }
        Trimmed.Sort();
        Blocks = std::move(Trimmed);
    }
    if (!Blocks.empty()) *this = std::move(Blocks);
}

// ---- PropertyValueAliases.txt ----

void TQXCategoryList::LoadFromFile(const std::string& FileName) {
    std::ifstream Stream = OpenText(FileName);
    LoadFromStream(Stream);
}

// Replaces the categories by the gc entries of the file but keeps entry 0. New entries are
// appended behind the n old ones and linked by their final indexes. Old entries 1..n-1 are erased
// last, so their colors can still be copied. FLetters and FNonPrintable are rebuilt as bit sets
// over the final indexes, with bit 0, the placeholder, set as non-printable.
void TQXCategoryList::LoadFromStream(std::istream& Stream) {
    TCsvStrings Table(U';', U'"', true);
    ReadTable(Table, Stream);
    const size_t n = size();
    FLetters.reset();
    FNonPrintable.reset();
    FNonPrintable.set(0);

    // Step 3: the "gc" section, names still carrying their member comment.
    int i = 0;
    // Rows before the first gc row are skipped. From there the section runs to the first row with
    // an empty first cell, and rows of other properties inside it are passed over.
    while (i < Table.Count() && CellOf(Table.GetRow(i), 0) != "gc")
        ++i;
    for (; i < Table.Count(); ++i) {
        const TCsvStrings::TRow& Row = Table.GetRow(i);
        const std::string_view Property = CellOf(Row, 0);
        if (Property.empty()) break;
        if (Property != "gc") continue;
        // The text after '#' is taken from the whole line because it may lie in a later cell than
        // the long name: gc;L;Letter;# Ll | Lm gives the name Letter# Ll | Lm, which step 4 splits
        // again.
        const std::string Line = Table.Get(i);
        const size_t Hash = Line.find('#');
        std::string Name;
        if (Hash != std::string::npos) {
            const std::string_view Long = CellOf(Row, 2);
            Name = std::string(Trimmed(Long.substr(0, Long.find('#')))) + Line.substr(Hash);
        } else {
            // Without a comment the long name only swaps '_' for spaces: Uppercase_Letter gives
            // Uppercase Letter.
            Name = Replaced(CellOf(Row, 2), '_', ' ');
        }
        // Parent -1 marks an entry that no group has claimed yet; step 4 fills it.
        push_back(TQXCategory::Create(std::string(CellOf(Row, 1)), std::move(Name), -1, 0));
    }

    // Step 4: groups take their members; names lose the comment.
    for (size_t I = n; I < size(); ++I) {
        // Final is the index this entry has once step 5 erases old entries 1..n-1: with n = 10 the
        // entry at I = 10 ends up at 1.
        const int32_t Final = int32_t(I - n + 1);
        std::vector<std::string_view> Pieces;
        const std::string Name = (*this)[I].Name;
        // Splits at '#', '|' and ';' and drops empty pieces: Letter# Ll | Lm gives Letter, Ll and
        // Lm, still untrimmed. The first piece is the group's own name and the rest are member
        // aliases.
        for (size_t Start = 0; Start <= Name.size();) {
            size_t End = Name.find_first_of("#|;", Start);
            if (End == std::string::npos) End = Name.size();
            if (End > Start) Pieces.push_back(std::string_view(Name).substr(Start, End - Start));
            Start = End + 1;
        }
        const std::string_view Head = Pieces.empty() ? std::string_view() : Trimmed(Pieces[0]);
        const bool Letters = Head == "Letter", Others = Head == "Other";
        for (size_t P = 1; P < Pieces.size(); ++P) {
            const std::string_view Alias = Trimmed(Pieces[P]);
            for (size_t K = n; K < size(); ++K) {
                TQXCategory& Member = (*this)[K];
                // Only new entries are searched, and a member keeps the first group that claims
                // it.
                if (Member.Parent >= 0 || Member.Gc != Alias) continue;
                Member.Parent = Final;
                const size_t KFinal = K - n + 1;
                // The bit sets reach index 255; a member beyond that still gets its Parent but no
                // bit.
                if (KFinal > 255) continue;
                // Members of the group named Letter count as letters, and those of Other as
                // non-printable.
                if (Letters) FLetters.set(KFinal);
                if (Others) FNonPrintable.set(KFinal);
            }
        }
        TQXCategory& Category = (*this)[I];
        // The comment goes here: the name becomes the trimmed first piece with '_' turned into
        // spaces.
        Category.Name = Replaced(Head, '_', ' ');
        Category.Color = DefaultCategoryColor(Category.Name);
        // An old entry with the same Gc hands on its color, so chosen colors survive a reload;
        // otherwise the default for the name applies.
        for (size_t Old = 1; Old < n; ++Old)
            if ((*this)[Old].Gc == Category.Gc) {
                Category.Color = (*this)[Old].Color;
                break;
            }
    }

    // Step 5: the old categories go; the new ones follow the placeholder.
    erase(begin() + 1, begin() + std::ptrdiff_t(n));
}

// ---- UnicodeData.txt ----

void TQXCharList::LoadFromFile(const std::string& FileName) {
    std::ifstream Stream = OpenText(FileName);
    LoadFromStream(Stream);
}

// Fills FItems with one byte per code point from rows CODE;NAME;GC;..., putting the category index
// in bits 1 to 7 and keeping bit 0 as it was. Batch lives until return, so it spans the whole
// update.
void TQXCharList::LoadFromStream(std::istream& Stream) {
    auto Batch = Changing(clcData);
    TCsvStrings Table(U';', U'"', true);
    ReadTable(Table, Stream);
    const int Rows = Table.Count();
    // Parsed once: the size pass and the range lookahead both need them.
    std::vector<int32_t> CodePoints(size_t(Rows), -1);
    int64_t Largest = -1;
    for (int i = 0; i < Rows; ++i) {
        UCS4Char Cp;
        if (!ParseCodePoint(CellOf(Table.GetRow(i), 0), Cp)) continue;
        CodePoints[size_t(i)] = int32_t(Cp);
        Largest = std::max<int64_t>(Largest, Cp);
    }
    // The table is resized to the largest code point plus one, with new entries 0: a last row
    // 10FFFD gives 0x10FFFE entries, and a file without one valid row gives an empty table.
    FItems.resize(size_t(Largest + 1), 0);

    std::string_view LastGc;
    uint8_t LastCategory = 0;
    bool HaveLast = false;
    for (int i = 0; i < Rows; ++i) {
        const int32_t Cp = CodePoints[size_t(i)];
        if (Cp < 0) continue;
        const TCsvStrings::TRow& Row = Table.GetRow(i);
        const std::string_view Gc = CellOf(Row, 2);
        // Neighbouring rows mostly share a category, so the lookup is redone only when GC changes.
        if (!HaveLast || Gc != LastGc) {
            const int32_t Index = FCategories.IndexOfGc(std::string(Gc), true);
            // An entry holds 7 bits; categories beyond them read as unknown.
            LastCategory = Index <= 127 ? uint8_t(Index) : 0;
            LastGc = Gc;
            HaveLast = true;
        }
        const std::string_view Name = CellOf(Row, 1);
        const bool Bracketed = !Name.empty() && Name[0] == '<';
        UCS4Char First = UCS4Char(Cp), Last = UCS4Char(Cp);
        // A <..., First> row covers everything up to the code point of the next row, which must be
        // its <..., Last> partner. Without that partner the range is dropped, its own code point
        // included. The Last row is skipped because its pair already covered it. Other bracketed
        // names such as <control> are single code points.
        if (Bracketed && EndsWith(Name, "First>")) {
            if (i + 1 >= Rows || CodePoints[size_t(i) + 1] < 0 ||
                !EndsWith(CellOf(Table.GetRow(i + 1), 1), "Last>"))
                continue;
            Last = UCS4Char(CodePoints[size_t(i) + 1]);
        } else if (Bracketed && EndsWith(Name, "Last>")) {
            continue;
        }
        // Example: category index 5 on an entry that was 0x03 gives Bits 0x0A and a new entry
        // 0x0B.
        const uint8_t Bits = uint8_t(LastCategory << 1);
        for (size_t C = First; C <= Last; ++C)
            FItems[C] = uint8_t(Bits | (FItems[C] & 1));
    }
}

// ---- Alphabets ----

void TQXAlphabetList::LoadFromStream(std::istream& Stream) {
    // Each alphabet is a pair of rows: a header [NAME], then a row whose first cell starts with
    // set: and holds one character per comma-separated cell. A row that does not open such a pair
    // is skipped alone, so parsing picks up again at the next header. The list is cleared first,
    // so only this stream's alphabets remain.
    TCsvStrings Table(U',', 0, true);
    ReadTable(Table, Stream);
    clear();
    for (int i = 0; i + 1 < Table.Count();) {
        const std::string_view Header = CellOf(Table.GetRow(i), 0);
        const TCsvStrings::TRow& Set = Table.GetRow(i + 1);
        if (Header.size() < 2 || Header.front() != '[' || Header.back() != ']' ||
            !StartsWith(CellOf(Set, 0), "set:")) {
            ++i;
            continue;
        }
        std::vector<UCS4Char> Chars;
        for (size_t Col = 0; Col < Set.size(); ++Col) {
            std::string_view Field = CellOf(Set, Col);
            // The first cell keeps only what follows set:, and an empty cell ends the list.
            if (Col == 0) Field = Trimmed(Field.substr(Field.find(':') + 1));
            if (Field.empty()) break;
            // Only the first character of each cell counts.
            Chars.push_back(FirstCodePoint(Field));
        }
        // Sorting lets neighbours merge into ranges: 0x41, 0x42, 0x42, 0x44 give 41..42 and
        // 44..44, and duplicates fold in through C <= LastChar + 1.
        std::sort(Chars.begin(), Chars.end());
        TQXCharRangeList Ranges;
        for (UCS4Char C : Chars) {
            if (!Ranges.empty() && C <= Ranges.back().LastChar + 1)
                Ranges.back().LastChar = C;
            else
                Ranges.push_back(TQXCharRange::Create(C, C));
        }
        // [latin-extended] gives Latin extended: the brackets go, '-' becomes a space and a
        // lower-case ASCII first letter is raised.
        std::string Name(Trimmed(Replaced(Header.substr(1, Header.size() - 2), '-', ' ')));
        if (!Name.empty() && Name[0] >= 'a' && Name[0] <= 'z') Name[0] = char(Name[0] - 'a' + 'A');
        push_back(TQXBlock::Create(std::move(Name), std::move(Ranges)));
        i += 2;
    }
}

void TQXAlphabetList::LoadLocaleFromStream(std::istream& Stream) {
    TCsvStrings Table(U':', 0, true);
    ReadTable(Table, Stream);
    for (TQXBlock& Alphabet : *this) {
        // Each name is turned back into an id (Latin extended gives latin-extended) and looked up
        // in the first column of ID:NAME rows. A match replaces the name, and an id not found
        // keeps it.
        const std::string Id = AsciiLowerCase(Replaced(Alphabet.Name, ' ', '-'));
        const int Row = Table.RowOf(0, Id);
        if (Row >= 0) Alphabet.Name = Table.GetCell(Row, 1);
    }
}
