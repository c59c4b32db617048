// The scanner and the packer: the input after four option bytes is one data file; it is scanned
// with the layout the option bytes give, the unchanged store is packed, and the packed file must
// equal the input byte for byte.
//   byte 0: bits 0-2 length size - 1, bit 3 big-endian, bit 4 length in characters, bit 5 length
//           counts the terminator, bit 6 padding must be zero, bit 7 only
//           printable
//   byte 1: bits 0-2 scan step - 1, bits 3-6 alignment - 1, bit 7 simple check
//   byte 2: the code page, an index into the engine's table
//   byte 3: bit 0 skip non-letters, bit 1 every character from U+0020 (else ASCII), bits 2-3
//           minimal size, bits 4-5 scan frequency, bit 6 short substrings, bit 7 test scan
#include <filesystem>

#include "FuzzUtil.h"
#include "base/uHex.h"

using namespace QXFuzz;
using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// One engine per character range: setting a range walks the whole table, far slower than a scan.
// A static object, so that the folder goes when libFuzzer exits.
struct TState {
    TTempDir Dir;
    std::unique_ptr<TQXList> Ascii = NewList(0x7E), Wide = NewList(0x10FFFF);

    std::unique_ptr<TQXList> NewList(UCS4Char Last) const {
        auto List = std::make_unique<TQXList>(Dir / "quorix.cfg");
        SetupCharTable(List->CharList());
        List->CharList().SetCharRange({TQXCharRange::Create(0x20, Last)});
        return List;
    }
};

TState& State() {
    static TState S;
    return S;
}

std::string Describe(const TQXOptionData& O, uint32_t CodePage) {
    return "S=" + std::to_string(O.Int(qxoStrLenSize)) + (O.Bool(qxoBigEndian) ? " BE" : " LE") +
           " step=" + std::to_string(O.Int(qxoScanStep)) + " align=" + std::to_string(O.Int(qxoStrAlign)) +
           (O.Bool(qxoStrAlignIsNull) ? " zero-padding" : " any-padding") +
           (O.Bool(qxoStrLenInChars) ? (O.Bool(qxoStrLenWithNull) ? " chars+null" : " chars") : " bytes") +
           (O.Bool(qxoOnlyPrintable) ? " printable" : "") + " cp=" + std::to_string(CodePage);
}

// Up to eight bytes from At, in hexadecimal.
std::string Around(const TBytes& Bytes, size_t At) {
    std::string Text;
    for (size_t i = At; i < Bytes.size() && i < At + 8; ++i) Text += UIntToHex(Bytes[i], 2) + " ";
    return Text.empty() ? "(end)" : Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TState& S = State();
    TFuzzInput Input(Data, Size);
    const uint8_t B0 = Input.Byte(), B1 = Input.Byte(), B2 = Input.Byte(), B3 = Input.Byte();
    const std::string_view File = Input.Rest();
    if (File.empty()) return 0;
    TQXList& L = (B3 & 2) ? *S.Wide : *S.Ascii;

    TQXOptionData& O = L.Options();
    O.SetValue(qxoStrLenSize, int64_t(B0 & 7) + 1);
    O.SetValue(qxoBigEndian, (B0 & 8) != 0);
    O.SetValue(qxoStrLenInChars, (B0 & 16) != 0);
    O.SetValue(qxoStrLenWithNull, (B0 & 32) != 0);
    O.SetValue(qxoStrAlignIsNull, (B0 & 64) != 0);
    O.SetValue(qxoOnlyPrintable, (B0 & 128) != 0);
    O.SetValue(qxoScanStep, int64_t(B1 & 7) + 1);
    O.SetValue(qxoStrAlign, int64_t((B1 >> 3) & 15) + 1);
    O.SetValue(qxoSimpleCheck, (B1 & 128) != 0);
    O.SetValue(qxoEncoding, int64_t(ScanCodePages()[B2 % ScanCodePages().size()]));
    O.SetValue(qxoSkipNonLetter, (B3 & 1) != 0);
    static const int64_t MinSizes[] = {1, 2, 3, 5}, Frequencies[] = {1, 2, 4, 8};
    O.SetValue(qxoMinStrSize, MinSizes[(B3 >> 2) & 3]);
    O.SetValue(qxoScanFreq, Frequencies[(B3 >> 4) & 3]);
    O.SetValue(qxoSubStrLen, int64_t((B3 & 64) ? 3 : 10));
    O.SetValue(qxoTestScan, (B3 & 128) != 0);

    const std::string In = S.Dir / "in", Out = S.Dir / "out";
    const std::string Name = In + "/d.dat";
    WriteFile(Name, TBytes(File.begin(), File.end()));
    std::error_code Error;
    fs::remove_all(Out, Error);

    // ScanFile, not ScanPath: the folder scan turns any exception into a read error of the file.
    L.SetScanDir(In);
    L.ScanFile(Name, false);
    if (L.TextList().Count() <= 1) return 0;
    const std::string Layout = Describe(O, L.Encoding().CodePage());
    try {
        L.SaveToBin(Out);
    } catch (const EQuorixBase& E) {
        Fail("the unchanged store was refused (" + Layout + "): " + E.what());
    }
    const TBytes Got = ReadFile(Out + "/d.dat"), Want(File.begin(), File.end());
    if (Got != Want) {
        size_t At = 0;
        while (At < Got.size() && At < Want.size() && Got[At] == Want[At]) ++At;
        Fail("packing the unchanged store changed the file (" + Layout + "): " + std::to_string(Want.size()) +
             " bytes became " + std::to_string(Got.size()) + ", first difference at " + std::to_string(At) + ": " +
             Around(Want, At) + " became " + Around(Got, At));
    }
    return 0;
}
