#pragma once
// The 16-byte header of a ".bin" side file: "QXBD", version 1, a reserved byte, the offset of the
// first block (32 bits, little-endian), then the scan layout the blocks were cut with.
#include <cstddef>
#include <cstdint>

class TQXInputFile;
class TQXOutputFile;
class TQXOptionData;

struct TQXBinFileHeader {
    static constexpr size_t Size = 16;

    int64_t FirstBlock = Size; // offset of the first block
    bool HasLayout = false;    // read: version 1 and long enough to carry the fields below
    int64_t CodePage = 0;
    int64_t ScanStep = 0;
    int64_t StrLenSize = 0;
    bool StrLenInChars = false;
    bool StrLenWithNull = false;
    int64_t StrAlign = 1; // 1 to 16: kept as alignment - 1 in four bits
    bool StrAlignIsNull = false;
    bool ContainSize = false;

    // The header of the options' layout; throws EQuorixError (SSideFileAlign) when the alignment
    // is above 16, which the header cannot keep.
    static TQXBinFileHeader FromOptions(const TQXOptionData& Options);
    // Sets the layout options the header carries, one by one in the order of the fields, each with
    // its change event; does nothing without HasLayout.
    void ApplyTo(TQXOptionData& Options) const;
    // Writes the 16 bytes; throws std::system_error when the file cannot be written.
    void Write(TQXOutputFile& File) const;
    // Reads the header at the start of File; returns false (this left unchanged) when the file is
    // shorter than 10 bytes or does not start with "QXBD". A short read throws std::system_error.
    bool Read(const TQXInputFile& File);
};
