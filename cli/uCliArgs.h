#pragma once
// Command line of quorix-cli: the command, its paths and the common options.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/uQuorixOptions.h"
#include "charset/uCharList.h"

// Bad usage: the message names the argument at fault.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCliArgs {
    std::string Command;
    std::vector<std::string> Paths;
    std::vector<std::pair<TQXOption, TQXVariant>> Settings; // from --set, in order
    std::vector<std::string> Chars;                        // the items of --chars, resolved later
    std::string Preset;                                    // --preset: a stored preset
    bool UcdSwitches[5] = {};                              // ucd update: blocks, c0, chars, categories, alphabets
    std::string ConfigFile;
    std::string FilterName;  // --filter: a stored filter list
    bool FilterNameGiven = false;
    std::string FilterFile;  // --filter-file: a file holding a "Filter" element
    std::string OutDir;
    bool List = false;
    bool Quiet = false;
    bool Timings = false; // --timings: each phase's wall time on stderr
    bool Help = false;
    bool Version = false;
};

// Parses argv; throws EUsage naming the bad argument.
TCliArgs ParseCliArgs(int argc, char** argv);
// Parses "KEY=VALUE" of --set against the option table; throws EUsage.
std::pair<TQXOption, TQXVariant> ParseSetting(const std::string& Text);
// Resolves the items of --chars against the table's blocks into (ranges, kind) selections:
// hexadecimal code points and ranges ("0020-007E"), block names ("Basic Latin"), and
// "letters:BLOCK" / "printable:BLOCK"; throws EUsage naming an item that is none of these.
std::vector<std::pair<TQXCharRange, TQXCharType>> ResolveChars(const std::vector<std::string>& Items,
                                                               const TQXCharList& Chars);

extern const char* const CliUsage;
