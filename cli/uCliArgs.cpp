/*
 * Turns the command line into TCliArgs and holds the usage text. ParseCliArgs walks argv once.
 * Flags and valued options go straight into fields, and each --set pair is checked at once by
 * ParseSetting against the option table. The first plain word becomes the command and later words
 * its paths. --chars lists are kept as text until ResolveChars turns them into ranges, once the
 * character list and its blocks are loaded, since block names need them.
 */
#include "cli/uCliArgs.h"

#include <cstring>

#include "base/uAscii.h"
#include "base/uEncoding.h"
#include "base/uHex.h"

// QUORIX_VERSION is joined in as a string literal at compile time; the exit statuses listed match
// main's constants.
const char* const CliUsage =
    "Usage: quorix-cli COMMAND PATH [OPTIONS]\n"
    "Quorix " QUORIX_VERSION " - finds, exports and rewrites the texts of game data files.\n"
    "\n"
    "Commands:\n"
    "  scan PATH        scan a folder (or a file, or a folder/masks such as data/*.dat;*.bin)\n"
    "                   and print 'files: F, strings: S, errors: E'\n"
    "  pack PATH        scan PATH, then write every file anew into --out DIR\n"
    "                   (default: the scanned folder followed by _new)\n"
    "  export PATH CSVFILE  scan PATH, then write its texts to CSVFILE for translation and\n"
    "                   everything else to CSVFILE's .bin side file\n"
    "  ucd update [--blocks] [--c0] [--chars] [--categories] [--alphabets]\n"
    "                   download Unicode data (addresses in the configuration file) and\n"
    "                   rewrite its caches\n"
    "  import CSVFILE   read an exported (translated) CSV file and its side file, and print\n"
    "                   the summary; scan, pack and export also take a .csv or .txt file as\n"
    "                   PATH (pack translated.csv writes into translated_new)\n"
    "\n"
    "Options:\n"
    "  --list           scan: first print every string as FILE<TAB>INDEX<TAB>TEXT, one line\n"
    "                   each (tab, line breaks and backslash in TEXT as \\t \\n \\r \\\\)\n"
    "  --out DIR        pack: the output folder\n"
    "  --set KEY=VALUE  set an option by its XML key (StrLenSize, BigEndian, ScanStep, StrAlign,\n"
    "                   Encoding, MaxFileSize, SearchDepth, ...); VALUE is a decimal integer,\n"
    "                   or true/false/yes/no for switches; repeatable. CSV options too:\n"
    "                   --set CsvQuoteTexts=yes quotes every text cell on export, so that\n"
    "                   a spreadsheet keeps texts such as 007 or =1+1 as they are\n"
    "  --chars LIST     the characters a text may consist of, comma-separated: hexadecimal\n"
    "                   code points or ranges (0020-007E), block names (\"Basic Latin\",\n"
    "                   Cyrillic), letters:BLOCK or printable:BLOCK for only those of a block\n"
    "                   (default: a preset's characters, else 0020-007E)\n"
    "  --preset NAME    load the preset stored under NAME first\n"
    "  --config FILE    the configuration file to use\n"
    "  --filter NAME    switch the filter on with the filter list stored under NAME\n"
    "                   (\"\" for the working list)\n"
    "  --filter-file FILE  switch the filter on with the \"Filter\" element in FILE;\n"
    "                   with --list, filtered strings end in a fourth field 'filtered'\n"
    "  --quiet          no progress bar, no per-file messages\n"
    "  --timings        print the wall time of each phase (reading, writing) to stderr,\n"
    "                   as 'timing: PHASE SECONDS', one line each\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 success, 1 warning (no text found, or files left out: unreadable, too\n"
    "large, or a refused name from a CSV file), 2 error or bad usage, 130 interrupted by\n"
    "Ctrl+C (the running operation stops cleanly: no half-written file is left).\n";

namespace {

bool ParseHexCodePoint(const std::string& Text, UCS4Char& Value) {
    uint64_t V;
    // The same bound as ParseCodePoint: hexadecimal up to 10FFFF, and anything else gives false.
    if (!TryHexToUInt(Text, V, 0x10FFFF)) return false;
    Value = UCS4Char(V);
    return true;
}

} // namespace

std::pair<TQXOption, TQXVariant> ParseSetting(const std::string& Text) {
    // Splits at the first '=', so the value may hold more: A=b=c gives key A and value b=c. Text
    // without '=' is a usage error.
    size_t Eq = Text.find('=');
    if (Eq == std::string::npos) throw EUsage("--set " + Text + ": expected KEY=VALUE");
    std::string Key = Text.substr(0, Eq), Value = Text.substr(Eq + 1);
    TQXOption Option;
    if (!FindOptionByXmlKey(Key, Option)) throw EUsage("--set " + Text + ": unknown option key '" + Key + "'");
    const TQXOptionInfo& Info = OptionInfos()[Option];
    std::string Word = AsciiLowerCase(Value);
    // Words are accepted, in any case, only for switches and valueless options, so YES reads as
    // true.
    if (Info.ValueType == otBool || Info.ValueType == otNone) {
        if (Word == "true" || Word == "yes") return {Option, true};
        if (Word == "false" || Word == "no") return {Option, false};
    }
    int64_t Number;
    // Anything else must be a decimal integer, switches included; 2 becomes true below.
    if (!TryStrToInt64(Value, Number))
        throw EUsage("--set " + Text + ": '" + Value + "' is not " +
                     (Info.ValueType == otBool ? "true, false, yes, no or a number" : "a decimal integer"));
    if (Info.ValueType == otInt || Info.ValueType == otToDo) {
        // The bounds come from the option table and are inclusive.
        if (Number < int64_t(Info.Min) || Number > int64_t(Info.Max))
            throw EUsage("--set " + Text + ": value out of range " + std::to_string(Info.Min) + ".." +
                         std::to_string(Info.Max));
    } else if (Info.ValueType == otEnc) {
        // Besides fitting in 32 bits, the code page must be one that TQXEncoding finds.
        if (Number < 0 || Number > 0xFFFFFFFFLL || !TQXEncoding::FindCodePage(uint32_t(Number)))
            throw EUsage("--set " + Text + ": unknown code page " + Value);
    } else if (Info.ValueType == otChar) {
        // A character option takes any value from 0 to 10FFFF, surrogates included.
        if (Number < 0 || Number > 0x10FFFF) throw EUsage("--set " + Text + ": not a character code");
    }
    // Only otBool turns a number into true or false; an otNone option given a number keeps the
    // number.
    if (Info.ValueType == otBool) return {Option, Number != 0};
    return {Option, Number};
}

namespace {

bool ParseHexRange(const std::string& Item, TQXCharRange& Range) {
    size_t Dash = Item.find('-');
    UCS4Char First, Last;
    // Without a dash the item is one code point used for both ends: 0041 gives 41..41, and
    // 0020-007E gives 20..7E.
    bool Ok = Dash == std::string::npos
                  ? ParseHexCodePoint(Item, First) && ((Last = First), true)
                  : ParseHexCodePoint(Item.substr(0, Dash), First) && ParseHexCodePoint(Item.substr(Dash + 1), Last);
    if (Ok) Range = TQXCharRange::Create(First, Last);
    return Ok;
}

// ASCII case is ignored, so basic latin matches Basic Latin.
bool SameName(const std::string& A, const std::string& B) { return AsciiLowerCase(A) == AsciiLowerCase(B); }

} // namespace

std::vector<std::pair<TQXCharRange, TQXCharType>> ResolveChars(const std::vector<std::string>& Items,
                                                               const TQXCharList& Chars) {
    std::vector<std::pair<TQXCharRange, TQXCharType>> Selections;
    // Every --chars value is split at commas, and the selections of all values are gathered in
    // order.
    for (const std::string& List : Items) {
        size_t Start = 0;
        while (Start <= List.size()) {
            size_t Comma = List.find(',', Start);
            std::string Item = List.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start);
            // After the last item Start moves past the end, which ends the loop; a trailing comma
            // therefore yields one more, empty item.
            Start = Comma == std::string::npos ? List.size() + 1 : Comma + 1;
            TQXCharType Kind = qxcAny;
            std::string Name = Item;
            // The prefix is matched in any case, and the block name after it keeps its text.
            if (AsciiLowerCase(Item).rfind("letters:", 0) == 0) {
                Kind = qxcLetter;
                Name = Item.substr(8);
            } else if (AsciiLowerCase(Item).rfind("printable:", 0) == 0) {
                Kind = qxcPrintable;
                Name = Item.substr(10);
            }
            TQXCharRange Range;
            // Hexadecimal is tried only without a prefix, so letters:0041 is looked up as a block
            // name.
            if (Kind == qxcAny && ParseHexRange(Item, Range)) {
                Selections.push_back({Range, qxcAny});
                continue;
            }
            bool Found = false;
            // The first block of that name with a non-empty range wins, and each of its ranges
            // becomes a selection of the chosen kind.
            for (const TQXBlock& Block : Chars.Blocks())
                if (SameName(Block.Name, Name) && !Block.FCharRange.empty()) {
                    for (const TQXCharRange& R : Block.FCharRange)
                        Selections.push_back({TQXCharRange::Create(R.FirstChar, R.LastChar), Kind});
                    Found = true;
                    break;
                }
            if (!Found)
                throw EUsage("--chars: '" + Item +
                             "' is neither a hexadecimal code point or range (such as 0020-007E) nor a block name "
                             "(such as \"Basic Latin\"), optionally after letters: or printable:");
        }
    }
    return Selections;
}

TCliArgs ParseCliArgs(int argc, char** argv) {
    TCliArgs Args;
    // Takes the next argument as the value whatever it looks like, so --out -x sets -x; a missing
    // value throws.
    auto NeedValue = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw EUsage(std::string(argv[i]) + ": a value is missing");
        return argv[++i];
    };
    // Options and words may mix in any order, except that ucd switches are known only after the
    // word ucd. A bad argument anywhere throws, even after --help.
    for (int i = 1; i < argc; ++i) {
        std::string A = argv[i];
        if (A == "--help" || A == "-h") Args.Help = true;
        else if (A == "--version") Args.Version = true;
        else if (A == "--list") Args.List = true;
        else if (A == "--quiet" || A == "-q") Args.Quiet = true;
        else if (A == "--timings") Args.Timings = true;
        else if (A == "--out") Args.OutDir = NeedValue(i);
        else if (A == "--config") Args.ConfigFile = NeedValue(i);
        else if (A == "--filter") {
            Args.FilterName = NeedValue(i);
            // Kept apart from FilterName so that --filter "" still switches the filter on.
            Args.FilterNameGiven = true;
        }
        else if (A == "--filter-file") Args.FilterFile = NeedValue(i);
        else if (A == "--set") Args.Settings.push_back(ParseSetting(NeedValue(i)));
        else if (A == "--preset") Args.Preset = NeedValue(i);
        else if (Args.Command == "ucd" && A == "--blocks") Args.UcdSwitches[0] = true;
        else if (Args.Command == "ucd" && A == "--c0") Args.UcdSwitches[1] = true;
        else if (Args.Command == "ucd" && A == "--chars") Args.UcdSwitches[2] = true;
        else if (Args.Command == "ucd" && A == "--categories") Args.UcdSwitches[3] = true;
        else if (Args.Command == "ucd" && A == "--alphabets") Args.UcdSwitches[4] = true;
        else if (A == "--chars") Args.Chars.push_back(NeedValue(i)); else if (A.size() > 1 && A[0] == '-') throw EUsage("unknown option '" + A + "'");
        else if (Args.Command.empty()) Args.Command = A;
        else Args.Paths.push_back(A);
    }
    return Args;
}
