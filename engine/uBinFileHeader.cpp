/*
 * Moves the scan layout between the options and the 16-byte header of a side file. FromOptions and
 * ApplyTo copy the same eight options in opposite directions. Write packs them into bytes 10 to
 * 13, after the signature, the version and the first-block offset. Read unpacks the same bits, so
 * values that fit their bits read back as written.
 */
#include "engine/uBinFileHeader.h"

#include "base/uExceptions.h"
#include "base/uQuorixOptions.h"
#include "base/uStream.h"
#include "strings/uStrings.h"

TQXBinFileHeader TQXBinFileHeader::FromOptions(const TQXOptionData& O) {
    TQXBinFileHeader H;
    H.HasLayout = true;
    H.CodePage = O.Int(qxoEncoding);
    H.ScanStep = O.Int(qxoScanStep);
    H.StrLenSize = O.Int(qxoStrLenSize);
    H.StrLenInChars = O.Bool(qxoStrLenInChars);
    H.StrLenWithNull = O.Bool(qxoStrLenWithNull);
    H.StrAlign = O.Int(qxoStrAlign);
    H.StrAlignIsNull = O.Bool(qxoStrAlignIsNull);
    H.ContainSize = O.Bool(qxoContainSize);
    if (H.StrAlign > 16) throw EQuorixError(QXStrings::SSideFileAlign);
    return H;
}

void TQXBinFileHeader::ApplyTo(TQXOptionData& O) const {
    if (!HasLayout) return;
    O.SetValue(qxoEncoding, CodePage);
    O.SetValue(qxoScanStep, ScanStep);
    O.SetValue(qxoStrLenSize, StrLenSize);
    O.SetValue(qxoStrLenInChars, StrLenInChars);
    O.SetValue(qxoStrLenWithNull, StrLenWithNull);
    O.SetValue(qxoStrAlign, StrAlign);
    O.SetValue(qxoStrAlignIsNull, StrAlignIsNull);
    O.SetValue(qxoContainSize, ContainSize);
}

void TQXBinFileHeader::Write(TQXOutputFile& File) const {
    // The version byte is 1, which Read needs before it takes the layout. Bytes 5, 14 and 15 stay
    // zero.
    uint8_t Bytes[Size] = {'Q', 'X', 'B', 'D', 1, 0};
    for (int i = 0; i < 4; ++i)
        Bytes[6 + i] = uint8_t(FirstBlock >> (8 * i));
    const auto Page = uint32_t(CodePage);
    // Only the low 16 bits of the code page are kept, little-endian: 1252 is written as E4 04.
    Bytes[10] = uint8_t(Page & 0xFF);
    Bytes[11] = uint8_t(Page >> 8);
    // ScanStep takes the high nibble and StrLenSize the low one: step 2 with length size 4 gives
    // 0x24.
    Bytes[12] = uint8_t((ScanStep << 4) + (StrLenSize & 15));
    // StrAlign 4 is stored as 3 in bits 2 to 5, which is 12 in the byte.
    Bytes[13] = uint8_t((StrLenInChars ? 128 : 0) | (StrLenWithNull ? 64 : 0) | (((StrAlign - 1) << 2) & 60) |
                        (StrAlignIsNull ? 2 : 0) | (ContainSize ? 1 : 0));
    File.Write(Bytes, Size);
}

bool TQXBinFileHeader::Read(const TQXInputFile& File) {
    uint8_t Bytes[14] = {};
    if (File.Size() < 10) return false;
    File.ReadAt(0, Bytes, 10);
    if (Bytes[0] != 'Q' || Bytes[1] != 'X' || Bytes[2] != 'B' || Bytes[3] != 'D') return false;
    FirstBlock = int64_t(Bytes[6]) | int64_t(Bytes[7]) << 8 | int64_t(Bytes[8]) << 16 | int64_t(Bytes[9]) << 24;
    // Another version still yields FirstBlock but no layout, and Read returns true.
    HasLayout = Bytes[4] == 1 && File.Size() >= 14;
    if (!HasLayout) return true;
    File.ReadAt(10, Bytes + 10, 4);
    CodePage = int64_t(Bytes[10]) + int64_t(Bytes[11]) * 256;
    ScanStep = Bytes[12] >> 4;
    StrLenSize = Bytes[12] & 15;
    StrLenInChars = (Bytes[13] & 128) != 0;
    StrLenWithNull = (Bytes[13] & 64) != 0;
    // Adding 1 back gives an alignment from 1 to 16.
    StrAlign = int64_t((Bytes[13] >> 2) & 15) + 1;
    StrAlignIsNull = (Bytes[13] & 2) != 0;
    ContainSize = (Bytes[13] & 1) != 0;
    return true;
}
