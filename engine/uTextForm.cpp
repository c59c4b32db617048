/*
 * Writes a string item in its binary form: an optional array count, LeadNull zero fields, the
 * length field, the encoded text, then a terminator or alignment padding, then TrailNull zero
 * fields. WriteItem encodes the text, or passes ASCII through, and sizes the worst case with Room.
 * When the raw chunk plus that room fits the input window, it writes into output room reserved in
 * place. Otherwise it copies the chunk through and builds the form in a temporary string. Write
 * skips the length field and fills it last, because the length is known only after the text and
 * padding are placed.
 */
#include "engine/uTextForm.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "base/uExceptions.h"
#include "strings/uStrings.h"

namespace {

// ORs every byte, eight at a time and then singly; a set high bit in any byte means the text is
// not ASCII.
bool IsAscii(std::string_view Text) {
    const char* P = Text.data();
    const char* End = P + Text.size();
    uint64_t Any = 0;
    for (uint64_t W; P + 8 <= End; P += 8) {
        std::memcpy(&W, P, 8);
        Any |= W;
    }
    for (; P < End; ++P) Any |= uint8_t(*P);
    return (Any & 0x8080808080808080ull) == 0;
}

// Zero or negative counts write nothing, so negative LeadNull or TrailNull act as zero.
char* PutZeros(char* At, int64_t Fields, int S) {
    if (Fields <= 0) return At;
    const size_t Size = size_t(Fields) * size_t(S);
    std::memset(At, 0, Size);
    return At + Size;
}

} // namespace

char* TQXTextForm::PutField(char* At, uint64_t Value, int S, bool BigEndian) {
    if (S == 4 && !BigEndian) { // the usual layout: one store
        const uint32_t Low = uint32_t(Value);
        std::memcpy(At, &Low, 4);
        return At + 4;
    }
    for (int i = 0; i < S; ++i) {
        // Example: S 2, big-endian, Value 0x1234: i 0 uses shift 8 and puts 0x12, i 1 uses shift 0
        // and puts 0x34. With S 8, shifts of 32 and more put zero.
        int Shift = BigEndian ? 8 * (S - 1 - i) : 8 * i;
        At[i] = char(Shift < 32 ? (Value >> Shift) & 0xFF : 0);
    }
    return At + S;
}

std::string_view TQXTextForm::Encoded(const TQXText& Item, std::string& Scratch) const {
    // For ASCII the view points at the item's own text, and nothing is copied.
    if (AsciiCopies && IsAscii(Item.Value.View())) return Item.Value.View();
    Scratch.clear();
    Encoding.Encode(Item.Value, Scratch);
    return Scratch;
}

size_t TQXTextForm::Room(const TQXText& Item, size_t DataSize) const {
    // Example: MultiCount 3, LeadNull 2, TrailNull 0 gives 4 fields; with S 4, DataSize 10, Align
    // 4 and MinCharSize 2, that is 16 + 10 + 4 = 30. The last term covers either the terminator or
    // the padding.
    const size_t Fields = size_t(Item.MultiCount > 0) + size_t(std::max(Item.LeadNull, 0)) + 1 +
                          size_t(std::max(Item.TrailNull, 0));
    return Fields * size_t(O.S) + DataSize + std::max<size_t>(O.Align, size_t(MinCharSize));
}

char* TQXTextForm::Write(char* At, const TQXText& Item, std::string_view Data, const TQXText* PaddingOf) const {
    if (Item.MultiCount > 0) At = PutField(At, uint64_t(Item.MultiCount), O.S, O.BigEndian);
    At = PutZeros(At, Item.LeadNull, O.S);
    char* LengthAt = At;
    At += O.S;
    std::memcpy(At, Data.data(), Data.size());
    At += Data.size();
    uint64_t Length;
    // In chars: the length counts UTF-16 units, plus one for the terminator when WithNull is set.
    // The zero terminator is written either way.
    if (O.InChars) {
        At = PutZeros(At, 1, MinCharSize); // the terminator takes one code unit
        Length = TQXEncoding::Utf16Length(Item.Value) + (O.WithNull ? 1 : 0);
    } else {
        Length = Data.size();
        // Example: Length 10 with Align 4 gives r 2, so two zero bytes pad to 12; Length 12 gives
        // r 0 and no padding.
        const size_t r = O.Align > 1 ? Length % O.Align : 0;
        // Padding read as other bytes than zeros goes back as read while the text keeps its size.
        auto Kept = Padding.empty() ? Padding.end() : Padding.find(PaddingOf ? PaddingOf : &Item);
        // Kept bytes are reused only if the text length is unchanged and their count equals the
        // gap; otherwise zeros are written, and Rewritten counts the dropped padding.
        if (Kept != Padding.end() && Kept->second.Length == Length && Kept->second.Bytes.size() == O.Align - r) {
            std::memcpy(At, Kept->second.Bytes.data(), Kept->second.Bytes.size());
            At += Kept->second.Bytes.size();
        } else {
            if (r) At = PutZeros(At, 1, int(O.Align - r));
            if (Kept != Padding.end()) ++Rewritten;
        }
    }
    if (Length > FieldLimit(O.S)) // the check before packing keeps this from happening
        throw EQuorixError(QXStrings::Format(QXStrings::STextTooLong, {"", "", std::to_string(Length),
                                                                        std::to_string(O.S), std::to_string(FieldLimit(O.S))}));
    // Fills the length field whose room was skipped before the text.
    PutField(LengthAt, Length, O.S, O.BigEndian);
    return PutZeros(At, Item.TrailNull, O.S);
}

void TQXTextForm::WriteItem(TQXOutputFile& Dest, TQXInputFile* Source, const TQXText& Item) const {
    // Reused across calls on the same thread, so encoding does not allocate each time; Data views
    // it until this thread's next call.
    thread_local std::string Scratch;
    const std::string_view Data = Encoded(Item, Scratch);
    // A Length of zero or less means there is no raw chunk.
    const size_t Chunk = Item.Length > 0 ? size_t(Item.Length) : 0;
    if (Chunk && !Source) throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), "raw chunk");
    const size_t Need = Chunk + Room(Item, Data.size());
    if (Need <= TQXInputFile::WindowSize) {
        char* At = Dest.Reserve(Need);
        if (Chunk) {
            std::memcpy(At, Source->Read(Item.Offset, Chunk), Chunk);
            At += Chunk;
        }
        Dest.Commit(Write(At, Item, Data, nullptr));
        return;
    }
    // A large chunk or many empty fields: in pieces.
    if (Chunk) Dest.CopyFrom(*Source, Item.Offset, Item.Length);
    std::string Bytes(Room(Item, Data.size()), '\0');
    Bytes.resize(size_t(Write(Bytes.data(), Item, Data, nullptr) - Bytes.data()));
    Dest.Write(Bytes);
}
