/*
 * Holds the display names of the options and option groups, and builds the option hints, the one
 * table here that is put together at run time rather than declared as constants. Format fills "%s"
 * placeholders from a list of arguments. JoinLines joins hint lines with CR LF, and FillTemplate
 * fills a single placeholder. BuildOptionHints uses these two helpers to make one hint per option
 * ordinal, and OptionHints builds that table on its first call and returns the same array
 * afterwards.
 */
#include "strings/uStrings.h"

#include <initializer_list>

namespace QXStrings {

// Each entry's position is the option ordinal named in its trailing comment. The hint table and
// the welcome text index into this array by number, so an option can only be added or moved
// together with those indices. The empty entries (7, 9, 32, 33) are also the ordinals that get no
// hint. Ordinals 20 and 24 share the name "Encoding".
const std::array<const char*, OptionCount> SOptionNames = {
    "Search Depth",              // SearchDepth
    "Max File Size",             // MaxFileSize
    "Substring Length",          // SubStrLen
    "Frequency",                 // ScanFreq
    "Big Endian",                // BigEndian
    "Min String Size",           // MinStrSize
    "Max String Size",           // MaxStrSize
    "",                          // MinStrLen
    "Printable Instead of Ranges", // OnlyPrintable
    "",                          // NonPrintableTol
    "Skip Without Letter",       // SkipNonLetter
    "Simple Check",              // SimpleCheck
    "Runtime Filter",            // RunTimeFilter
    "External Bin Data",         // CsvExtBin
    "Esc-Sequences",             // CsvEscSeq
    "Multicolumn Mode",          // CsvMultiCol
    "Assume Array Length",       // CsvMultiColLen
    "Max String Length in Cell", // CsvCellStrLen
    "Split by whitespace",       // CsvCellSpaceSplit
    "Index Column",              // CsvIndexCol
    "Encoding",                  // CsvEncod
    "Delimeter",                 // CsvDelim
    "Text qualifier",            // CsvQuote
    "Save to Bin Part",          // CsvSaveToBin
    "Encoding",                  // Encoding
    "Scan Step",                 // ScanStep
    "String Length Size",        // StrLenSize
    "Length in Chars",           // StrLenInChars
    "Including Null",            // StrLenWithNull
    "String Alignment",          // StrAlign
    "Alignment is Null",         // StrAlignIsNull
    "Contain Size",              // ContainSize
    "",                          // TestScan
    "",                          // ExpertMode
    "Quote Texts",               // CsvQuoteTexts
};

// Ordered by group ordinal; the welcome text quotes entry 1, "Scan Options", as the group of
// option 8.
const std::array<const char*, OptionGroupCount> SOptionGroupNames = {
    "Search Options", "Scan Options", "Csv Export Options", "Csv Options", "Expert options",
};

// Replaces placeholders from left to right, one per argument, and searches on from the end of the
// text just inserted, so a "%s" inside an argument is never replaced again: Format("%s-%s", {"%s",
// "x"}) yields "%s-x". Surplus arguments are dropped once no placeholder remains, and placeholders
// beyond the last argument stay as written.
std::string Format(const char* Template, std::initializer_list<std::string> Args) {
    std::string Text(Template);
    size_t At = 0;
    for (const std::string& Arg : Args) {
        At = Text.find("%s", At);
        if (At == std::string::npos) break;
        Text.replace(At, 2, Arg);
        At += Arg.size();
    }
    return Text;
}

// Puts CR LF between lines only, never before the first or after the last, so a one-line hint
// comes back unchanged.
static std::string JoinLines(std::initializer_list<const char*> Lines) {
    std::string Text;
    for (const char* Line : Lines) {
        if (!Text.empty()) Text += "\r\n";
        Text += Line;
    }
    return Text;
}

// Fills only the first placeholder; a template without one is returned as given.
static std::string FillTemplate(std::string Template, const std::string& Value) {
    size_t At = Template.find("%s");
    if (At != std::string::npos) Template.replace(At, 2, Value);
    return Template;
}

// Index n holds the hint of option ordinal n in SOptionNames. Ordinals 7, 9, 32 and 33 are never
// assigned and keep the empty string they are constructed with.
static std::array<std::string, OptionCount> BuildOptionHints() {
    std::array<std::string, OptionCount> H;
    H[0] = JoinLines({"Subfolders level up to which occurs search of files."});
    H[1] = JoinLines({"Files which size is more than specified value won't",
                      "be scanned. The value is specified in bytes."});
    H[2] = JoinLines({"When scanning the estimated text splits into",
                      "substrings. Each next substring is checked with less", "accuracy."});
    H[3] = JoinLines({"The maximum step value (number of characters)",
                      "used for character checking. The higher the value,",
                      "the less characters are checked for the last text", "substrings."});
    H[4] = JoinLines({"The byte order is typical for game consoles."});
    H[5] = JoinLines({"Text with size (in bytes) less specified value is ignored."});
    H[6] = JoinLines({"Text with size (in bytes) more specified value is ignored."});
    // The placeholder takes the caption of the character ranges option, so the last line reads
    // 'Char Ranges'.
    H[8] = FillTemplate(JoinLines({"When checking the string any printable",
                                   "characters are allowed. Option substitute for", "'%s'."}),
                        SCharRanges);
    H[10] = JoinLines({"Text is ignored whose length does not exceed the",
                       "substring length and which does not contain letters."});
    H[11] = JoinLines({"Only the first characters which number is equal to", "substring length are checked."});
    H[12] = JoinLines({"The filter will be applied during scanning thus the",
                       "filtered text string will not be included in the final", "results."});
    H[13] = JoinLines({"Remaining raw data is saved to a binary file."});
    H[14] = JoinLines({"Replaces some characters with sequence, starting", "with a backslash:",
                       "  \\n - Newline (U+000A);", "  \\r - Carriage Return (U+000D);",
                       "  \\t - Horizontal Tab (U+0009);", "  \\\\ - Backslash (U+005C)."});
    H[15] = JoinLines({"Strings between which there are no data, are", "exported to multiple columns."});
    H[16] = JoinLines({"Data are analyzed to try to identify the length of",
                       "strings array considering empty. Length of an array", "cannot exceed 100."});
    H[17] = JoinLines({"Text with length more will be divided into cells.", "Total values for some programs:",
                       "  32 767 - Microsoft Excel;", "  50 000 - Google Spreadsheet;",
                       "  65 535 - OpenOffice Calc."});
    // Quotes the display name of ordinal 17, "Max String Length in Cell", so renaming that option
    // also changes this hint.
    H[18] = FillTemplate(JoinLines({"Split the string up to the whitespace or punctuation",
                                    "characters. Length splitted string cannot be less than",
                                    "90% of '%s' value."}),
                         SOptionNames[17]);
    H[19] = JoinLines({"Adds a column with a sequence number to the beginning."});
    H[20] = JoinLines({"Character set for text import/export."});
    H[21] = JoinLines({"Character that separates values in file."});
    H[22] = JoinLines({"Character that encloses values in file."});
    H[23] = JoinLines({"CSV options are saved in a binary part."});
    H[24] = JoinLines({"Character set for read/write the text from binary files."});
    H[25] = JoinLines({"Offset step of the position in the file at each scan", "iteration."});
    H[26] = JoinLines({"The number of bytes occupied by the string length."});
    H[27] = JoinLines({"String is null-terminated and its length is specified", "in chars."});
    H[28] = JoinLines({"Length includes the terminating null."});
    H[29] = JoinLines({"Alignment of string data to specified value (in bytes)."});
    H[30] = JoinLines({"Aligning bytes are not defined, equal to zero."});
    H[31] = JoinLines({"File contains in the beginning of data (before first",
                       "text string) the total size (of the file or block)."});
    H[34] = JoinLines({"Encloses every text in quotes, so that a spreadsheet",
                       "keeps texts such as 007, 1e5, 3.50 or =1+1 as they",
                       "are where it honours quoted values."});
    return H;
}

// The function-local static is built on the first call, once even when several threads call at the
// same time, and every later call returns that same array.
const std::array<std::string, OptionCount>& OptionHints() {
    static const std::array<std::string, OptionCount> Hints = BuildOptionHints();
    return Hints;
}

} // namespace QXStrings
