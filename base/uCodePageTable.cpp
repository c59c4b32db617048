/*
 * Builds the table of supported Windows code pages once and looks rows up by number. MakeTable
 * turns a fixed list of code page, ICU converter name and plain name into rows whose display name
 * puts the number first, padded to five characters. CodePageTable holds the result in a
 * function-local static, so pointers and references into it stay valid for the rest of the
 * program. FindCodePageInfo searches that same vector.
 */
#include "base/uCodePageTable.h"

#include <iterator>
#include <utility>

namespace {

std::vector<TQXCodePageInfo> MakeTable() {
    // ICU names are the canonical tables closest to Windows' own (the IBM tables' swapped control
    // codes are undone when the byte table is built). Windows has no 28600-28602 or 28604.
    static const struct {
        // The Windows code page number, kept as the row's key.
        uint32_t CodePage;
        // The converter name that TQXEncoding later passes to ICU.
        const char* Icu;
        // The plain name, used only in the display name.
        const char* Name;
    } Rows[] = {
        {874, "windows-874-2000", "ANSI/OEM - Thai"},
        {932, "ibm-943_P15A-2003", "ANSI/OEM - Japanese Shift-JIS"},
        {936, "windows-936-2000", "ANSI/OEM - Simplified Chinese GBK"},
        {949, "windows-949-2000", "ANSI/OEM - Korean"},
        {950, "windows-950-2000", "ANSI/OEM - Traditional Chinese Big5"},
        {1250, "ibm-5346_P100-1998", "ANSI - Central Europe"},
        {1251, "ibm-5347_P100-1998", "ANSI - Cyrillic"},
        {1252, "ibm-5348_P100-1997", "ANSI - Latin I"},
        {1253, "ibm-5349_P100-1998", "ANSI - Greek"},
        {1254, "ibm-5350_P100-1998", "ANSI - Turkish"},
        {1255, "ibm-9447_P100-2002", "ANSI - Hebrew"},
        {1256, "ibm-9448_X100-2005", "ANSI - Arabic"},
        {1257, "ibm-9449_P100-2002", "ANSI - Baltic"},
        {1258, "ibm-5354_P100-1998", "ANSI/OEM - Viet Nam"},
        {437, "ibm-437_P100-1995", "OEM - United States"},
        {737, "ibm-737_P100-1997", "OEM - Greek 437G"},
        {775, "ibm-775_P100-1996", "OEM - Baltic"},
        {850, "ibm-850_P100-1995", "OEM - Multilingual Latin I"},
        {852, "ibm-852_P100-1995", "OEM - Latin II"},
        {855, "ibm-855_P100-1995", "OEM - Cyrillic"},
        {857, "ibm-857_P100-1995", "OEM - Turkish"},
        {858, "ibm-858_P100-1997", "OEM - Multilingual Latin I + Euro"},
        {860, "ibm-860_P100-1995", "OEM - Portuguese"},
        {861, "ibm-861_P100-1995", "OEM - Icelandic"},
        {862, "ibm-862_P100-1995", "OEM - Hebrew"},
        {863, "ibm-863_P100-1995", "OEM - Canadian French"},
        {864, "ibm-864_X110-1999", "OEM - Arabic"},
        {865, "ibm-865_P100-1995", "OEM - Nordic"},
        {866, "ibm-866_P100-1995", "OEM - Russian"},
        {869, "ibm-869_P100-1995", "OEM - Modern Greek"},
        {10000, "macos-0_2-10.2", "MAC - Roman"},
        {20127, "US-ASCII", "US-ASCII"},
        {20866, "ibm-878_P100-1996", "Russian - KOI8"},
        {21866, "ibm-1168_P100-2002", "Ukrainian - KOI8-U"},
        {28591, "ISO-8859-1", "ISO 8859-1 Latin I"},
        {28592, "ibm-912_P100-1995", "ISO 8859-2 Central Europe"},
        {28593, "ibm-913_P100-2000", "ISO 8859-3 Latin 3"},
        {28594, "ibm-914_P100-1995", "ISO 8859-4 Baltic"},
        {28595, "ibm-915_P100-1995", "ISO 8859-5 Cyrillic"},
        {28596, "ibm-1089_P100-1995", "ISO 8859-6 Arabic"},
        {28597, "ibm-9005_X110-2007", "ISO 8859-7 Greek"},
        {28598, "ibm-5012_P100-1999", "ISO 8859-8 Hebrew: Visual Ordering"},
        {28599, "ibm-920_P100-1995", "ISO 8859-9 Latin 5"},
        {28603, "ibm-921_P100-1995", "ISO 8859-13 Latin 7"},
        {28605, "ibm-923_P100-1998", "ISO 8859-15 Latin 9"},
        {51932, "euc-jp-2007", "EUC-Japanese"},
        {54936, "gb18030", "GB18030 Simplified Chinese (4 Byte)"},
        {65000, "UTF-7", "UTF-7"},
        {65001, "UTF-8", "UTF-8"},
        {1200, "UTF-16LE", "UTF-16 LE"},
        {1201, "UTF-16BE", "UTF-16 BE"},
    };
    // Rows keep the list's order, which is the display order.
    std::vector<TQXCodePageInfo> Table;
    Table.reserve(std::size(Rows));
    for (const auto& Row : Rows) {
        std::string Display = std::to_string(Row.CodePage);
        // Pads the number to five characters so names line up: "1252" becomes "1252 " and, with "
        // (", gives "1252  (ANSI - Latin I)", while the five-digit "54936" is left as is and gets
        // a single space.
        Display.resize(5, ' ');
        Display += " (";
        Display += Row.Name;
        Display += ')';
        Table.push_back({Row.CodePage, Row.Icu, std::move(Display)});
    }
    return Table;
}

} // namespace

const std::vector<TQXCodePageInfo>& CodePageTable() {
    // Initialising a function-local static happens once even when several threads call at the same
    // time.
    static const std::vector<TQXCodePageInfo> Table = MakeTable();
    return Table;
}

// A linear search over the table; the first row with the number wins, and nullptr means the page
// is not supported.
const TQXCodePageInfo* FindCodePageInfo(uint32_t CodePage) {
    for (const auto& Info : CodePageTable())
        if (Info.CodePage == CodePage) return &Info;
    return nullptr;
}
