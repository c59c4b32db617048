#pragma once
// Command line of quorix-cli: the command, its paths and the common options.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "charset/uCharList.h"
#include "engine/uQuorixOptions.h"

// Bad usage: the message names the argument at fault.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCliArgs {
    std::string Command;
    std::vector<std::string> Paths;
    std::vector<std::pair<TQXOption, TQXVariant>> Settings; // from --set, in order
    TQXCharRangeList Chars;                                // from --chars
    bool HasChars = false;
    std::string ConfigFile;
    std::string FilterName;  // --filter: a stored filter list
    bool FilterNameGiven = false;
    std::string FilterFile;  // --filter-file: a file holding a "Filter" element
    std::string OutDir;
    bool List = false;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;
};

// Parses argv; throws EUsage naming the bad argument.
TCliArgs ParseCliArgs(int argc, char** argv);
// Parses "KEY=VALUE" of --set against the option table; throws EUsage.
std::pair<TQXOption, TQXVariant> ParseSetting(const std::string& Text);
// Parses "0020-007E,0400" into ranges; throws EUsage.
TQXCharRangeList ParseCharRanges(const std::string& Text);

extern const char* const CliUsage;
