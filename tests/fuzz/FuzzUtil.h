#pragma once
// Shared by the fuzz targets and the seed generator: reading options from the input's first
// bytes, the fixed game folder of the import target, and failing loudly on a broken property.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "TestUtil.h"
#include "engine/uQuorix.h"

namespace QXFuzz {

// The input as option bytes followed by a body; a missing option byte reads as 0.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    std::string_view Rest() const {
        return FPos < FSize ? std::string_view(reinterpret_cast<const char*>(FData) + FPos, FSize - FPos)
                            : std::string_view();
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// A broken property: libFuzzer saves the input as a crash.
[[noreturn]] inline void Fail(const std::string& What) {
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n", What.c_str());
    std::fflush(stderr);
    std::abort();
}

// Separates the CSV from its side file in an import input.
inline constexpr std::string_view SideSeparator = "\n@@side@@\n";

// The CSV options of an import input's first byte and its delimiter byte; the seed generator
// exports with the same settings.
inline void ConfigureCsv(TQXOptionData& O, uint8_t Mode, uint8_t Layout) {
    O.SetValue(qxoCsvExtBin, (Mode & 1) != 0);
    O.SetValue(qxoCsvMultiCol, (Mode & 2) != 0);
    O.SetValue(qxoCsvMultiColLen, (Mode & 4) != 0);
    O.SetValue(qxoCsvIndexCol, (Mode & 8) != 0);
    O.SetValue(qxoCsvEscSeq, (Mode & 16) != 0);
    O.SetValue(qxoCsvEncod, int64_t((Mode & 32) ? 65001 : 1200));
    static const int64_t Delimiters[] = {'\t', ',', ';', '|'};
    O.SetValue(qxoCsvDelim, Delimiters[Layout & 3]);
    O.SetValue(qxoCsvQuote, int64_t((Layout & 4) ? '\'' : '"'));
}
// Bit 6 of the mode byte: the import appends to the scanned store instead of replacing it.
inline bool AppendMode(uint8_t Mode) { return (Mode & 64) != 0; }

// A length-prefixed string in the default layout (4-byte little-endian length, UTF-8, padded to 4).
inline void AppendString(QXTest::TBytes& Out, const std::string& Text) {
    for (int i = 0; i < 4; ++i) Out.push_back(uint8_t(Text.size() >> (8 * i)));
    QXTest::Append(Out, Text);
    while (Out.size() % 4) Out.push_back(0);
}

// The fixed game folder the import target scans: two data files with texts, empty fields, an
// array with an empty entry and raw bytes, one of them in a subfolder.
inline void WriteGameFolder(const std::string& Folder) {
    QXTest::TBytes A = QXTest::Hex("DE AD BE EF 00 00 00 00");
    AppendString(A, "Hello world");
    QXTest::Append(A, QXTest::Hex("03 00 00 00"));
    AppendString(A, "first");
    QXTest::Append(A, QXTest::Hex("00 00 00 00"));
    AppendString(A, "third line\nwith \"quotes\"\tand tab");
    AppendString(A, "caf\xC3\xA9 \xD0\x9C\xD0\xB8\xD1\x80");
    QXTest::Append(A, QXTest::Hex("01 02 03"));
    QXTest::WriteFile(Folder + "/a.dat", A);
    QXTest::TBytes B = QXTest::Hex("00 00 00 00 00 00 00 00");
    AppendString(B, "Sword of the north");
    AppendString(B, "0001");
    QXTest::Append(B, QXTest::Hex("FF FF FF 7F"));
    QXTest::WriteFile(Folder + "/sub/b.dat", B);
}

// The engine the import target works with: the test character table, texts from U+0009 up.
inline std::unique_ptr<TQXList> NewGameList(const std::string& CfgFileName) {
    auto List = std::make_unique<TQXList>(CfgFileName);
    QXTest::SetupCharTable(List->CharList());
    List->CharList().SetCharRange({TQXCharRange::Create(0x09, 0x0A), TQXCharRange::Create(0x20, 0x10FFFF)});
    List->Options().SetValue(qxoSearchDepth, 1);
    return List;
}

// The code pages scan_pack's third byte picks from.
inline const std::vector<uint32_t>& ScanCodePages() {
    static const std::vector<uint32_t> Pages = [] {
        std::vector<uint32_t> Result;
        for (const TQXCodePageInfo& Info : TQXEncoding::CodePages()) Result.push_back(Info.CodePage);
        return Result;
    }();
    return Pages;
}

} // namespace QXFuzz
