#include "csv/uCsvDiagnosis.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "base/uEncoding.h"
#include "base/uExceptions.h"
#include "csv/uCsv.h"
#include "strings/uStrings.h"

namespace {

std::string EncodingName(uint32_t CodePage) {
    try {
        std::string Name = TQXEncoding::ForCodePage(CodePage)->DisplayName();
        // The options list aligns names with two spaces; a sentence wants one.
        for (size_t At; (At = Name.find("  ")) != std::string::npos;) Name.erase(At, 1);
        return Name;
    } catch (const std::exception&) {
        return std::to_string(CodePage);
    }
}

std::string DelimiterName(char32_t Delimiter) {
    switch (Delimiter) {
    case U'\t': return "tab";
    case U';': return "semicolon (;)";
    case U',': return "comma (,)";
    default: return Delimiter < 0x80 ? std::string("\"") + char(Delimiter) + "\"" : "U+" + std::to_string(uint32_t(Delimiter));
    }
}

bool IsUnicode16(uint32_t CodePage) { return CodePage == 1200 || CodePage == 1201; }

} // namespace

void CheckCsvEncoding(const std::string& FileName, uint32_t CodePage) {
    // The first 64 KiB tell enough.
    unsigned char Bytes[65536];
    int Handle = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Handle < 0) return; // loading the table reports it
    ssize_t Size = ::read(Handle, Bytes, sizeof Bytes);
    ::close(Handle);
    if (Size < 2) return;
    uint32_t Seen = 0;
    if (Size >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) Seen = 65001;
    else if (Bytes[0] == 0xFF && Bytes[1] == 0xFE) Seen = 1200;
    else if (Bytes[0] == 0xFE && Bytes[1] == 0xFF) Seen = 1201;
    if (Seen == 0) {
        // Without a byte-order mark: text in UTF-16 has a zero byte beside nearly every ASCII
        // character, text in any other encoding none.
        size_t Even = 0, Odd = 0;
        for (ssize_t i = 0; i < Size; ++i)
            if (Bytes[i] == 0) ++(i % 2 ? Odd : Even);
        if (Odd + Even > size_t(Size) / 4) Seen = Odd > Even ? 1200 : 1201;
        else if (IsUnicode16(CodePage)) Seen = 65001; // no zero bytes at all: 8-bit text
        else return;                                   // an 8-bit code page cannot be told apart
    }
    if (Seen == CodePage) return;
    throw EQuorixError(QXStrings::Format(QXStrings::SCsvWrongEncoding, {FileName, EncodingName(CodePage), EncodingName(Seen)}));
}

void CheckCsvDelimiter(const std::string& FileName, const TCsvStrings& Table, char32_t Delimiter) {
    // An export has a file, a text, a raw and a tail column at least.
    if (Table.ColCount() >= 4 || Table.Count() == 0) return;
    for (char32_t Other : {U'\t', U';', U','}) {
        if (Other == Delimiter) continue;
        TCsvStrings Probe(Other, U'"', false);
        int Wide = 0, Rows = std::min(Table.Count(), 20);
        for (int r = 0; r < Rows; ++r) {
            Probe.Clear();
            Probe.AddRow(Table.Get(r));
            Wide += Probe.ColCount() >= 4;
        }
        if (Wide * 2 > Rows)
            throw EQuorixError(QXStrings::Format(QXStrings::SCsvWrongDelimiter,
                                                 {FileName, DelimiterName(Delimiter), DelimiterName(Other)}));
    }
}
