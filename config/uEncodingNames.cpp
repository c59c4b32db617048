#include "config/uEncodingNames.h"

#include <unicode/ucnv.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "base/uAscii.h"
#include "base/uEncoding.h"

namespace {

// The converter name ICU gives an alias; empty when ICU does not know it.
std::string IcuConverterName(const std::string& Name) {
    UErrorCode Error = U_ZERO_ERROR;
    const char* Converter = ucnv_getAlias(Name.c_str(), 0, &Error);
    return U_FAILURE(Error) || !Converter ? std::string() : std::string(Converter);
}

// Names whose ICU converter is not the one our table uses for the same text: the Windows code page
// is the superset that decodes such files (EUC-KR in 949, GB2312 in 936); "UTF-16" means the
// little-endian form when there is no byte-order mark, as on Windows. Other aliases of the same
// ICU converters ("EUC-CN", "csEUCKR", "unicode") match through the converter.
const std::vector<std::pair<const char*, uint32_t>>& ExtraNames() {
    static const std::vector<std::pair<const char*, uint32_t>> Names = {
        {"UTF-16", 1200}, {"unicodeFFFE", 1201}, {"GB2312", 936}, {"x-gbk", 936}, {"EUC-KR", 949},
    };
    return Names;
}

bool SameName(const std::string& A, const std::string& B) {
    return !A.empty() && !B.empty() && ucnv_compareNames(A.c_str(), B.c_str()) == 0;
}

// "windows-1251", "cp1251", "x-cp1251", "ibm866", "ms932": a known prefix and a code page of the table.
uint32_t CodePageByPattern(const std::string& Name) {
    static const char* const Prefixes[] = {"windows", "x-cp", "cp", "ibm", "ms", "win"};
    const std::string Lower = AsciiLowerCase(Name);
    for (const char* Prefix : Prefixes) {
        std::string P(Prefix);
        if (Lower.compare(0, P.size(), P) != 0) continue;
        size_t i = P.size();
        if (i < Lower.size() && (Lower[i] == '-' || Lower[i] == '_')) ++i;
        if (i == Lower.size() || Lower.size() - i > 5) return 0;
        uint32_t CodePage = 0;
        for (; i < Lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(Lower[i]))) return 0;
            CodePage = CodePage * 10 + uint32_t(Lower[i] - '0');
        }
        return TQXEncoding::FindCodePage(CodePage) ? CodePage : 0;
    }
    return 0;
}

} // namespace

uint32_t CodePageByName(std::string_view Name) {
    while (!Name.empty() && std::isspace(static_cast<unsigned char>(Name.front()))) Name.remove_prefix(1);
    while (!Name.empty() && std::isspace(static_cast<unsigned char>(Name.back()))) Name.remove_suffix(1);
    if (Name.empty() || Name.find('\0') != std::string_view::npos) return 0;
    std::string Text(Name);
    std::string Converter = IcuConverterName(Text);

    // The table's converters by their ICU names, resolved once.
    static const std::vector<std::pair<std::string, uint32_t>> Table = [] {
        std::vector<std::pair<std::string, uint32_t>> Rows;
        for (const TQXCodePageInfo& Info : TQXEncoding::CodePages()) {
            std::string Resolved = IcuConverterName(Info.IcuName);
            Rows.emplace_back(Resolved.empty() ? Info.IcuName : Resolved, Info.CodePage);
        }
        return Rows;
    }();
    for (const auto& [Extra, CodePage] : ExtraNames())
        if (SameName(Text, Extra) || SameName(Converter, IcuConverterName(Extra))) return CodePage;
    for (const auto& [IcuName, CodePage] : Table)
        if (SameName(Text, IcuName) || SameName(Converter, IcuName)) return CodePage;
    return CodePageByPattern(Text);
}
