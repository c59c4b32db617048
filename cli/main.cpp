// quorix-cli: the batch front end of the Quorix engine.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "cli/uCliArgs.h"
#include "cli/uCliProgress.h"
#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

// GCC says so by a macro of its own, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUORIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Defined only when a sanitizer is detected; TExitStore tests it to decide whether to free the
// list.
#define QUORIX_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// 130 follows the shell convention of 128 plus the SIGINT signal number.
constexpr int ExitOk = 0, ExitWarning = 1, ExitError = 2, ExitInterrupted = 130;

// Ctrl+C cancels the running operation, which stops cleanly (no half store, no half file); a
// second Ctrl+C ends the program at once. The handler only stores to lock-free atomics.
std::atomic<TQXCancelFlag*> GCancelFlag{nullptr};
// The handler may interrupt any instruction, so the pointer must be readable without a lock; a
// lock-based atomic could deadlock inside the handler.
static_assert(std::atomic<TQXCancelFlag*>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    // With no list registered the signal does nothing; otherwise only the cancel flag is set, and
    // the running operation reacts at its next check.
    if (TQXCancelFlag* Flag = GCancelFlag.load()) Flag->Set();
}

class TInterruptCancels {
public:
    // The flag is registered before the handler is installed, so the handler finds it set while
    // this object lives.
    explicit TInterruptCancels(TQXList& List) {
        GCancelFlag = &List.CancelFlag();
        struct sigaction Action = {};
        Action.sa_handler = OnInterrupt;
        // SA_RESETHAND restores the default action once the handler has run, which is what lets a
        // second Ctrl+C end the program at once.
        Action.sa_flags = SA_RESETHAND;
        sigemptyset(&Action.sa_mask);
        // The previous action is kept here for the destructor to restore.
        sigaction(SIGINT, &Action, &FPrevious);
    }
    ~TInterruptCancels() {
        // The old action returns before the pointer is cleared, so the handler is gone by the time
        // the list may be destroyed.
        sigaction(SIGINT, &FPrevious, nullptr);
        GCancelFlag = nullptr;
    }
    TInterruptCancels(const TInterruptCancels&) = delete;
    TInterruptCancels& operator=(const TInterruptCancels&) = delete;

private:
    struct sigaction FPrevious = {};
};

// A path as the main window's path box takes it: a folder gets a trailing separator; a path
// whose last element holds masks is scanned as it is.
std::string ScanPathOf(const std::string& Path) {
    std::error_code Error;
    // Errors go into Error, so an unreachable path reads as not a file and falls through to the
    // checks below.
    if (fs::is_regular_file(Path, Error)) return Path;
    std::string Name = fs::path(Path).filename().string();
    if (Name.find_first_of("?*;") != std::string::npos) {
        fs::path Folder = fs::path(Path).parent_path();
        if (!Folder.empty() && !fs::is_directory(Folder, Error))
            throw EUsage("no such folder: " + Folder.string());
        return Path;
    }
    // data becomes data/, and data/ stays as it is.
    if (fs::is_directory(Path, Error)) return Path.back() == '/' ? Path : Path + "/";
    throw EUsage("no such file or folder: " + Path);
}

// Files left out (unreadable, too large, a refused name) make a run a warning, not a success.
bool AnyFileLeftOut(const TQXList& List) {
    for (int f = 0; f < List.Count(); ++f) {
        TQXScanError E = List[f].Error;
        if (E == qxeRead || E == qxeMaxSize || E == qxeIncorectName) return true;
    }
    return false;
}

void PrintSummary(const TQXList& List) {
    int Errors = 0;
    for (int f = 0; f < List.Count(); ++f) {
        TQXScanError E = List[f].Error;
        // Every error except none and empty counts, left-out files included.
        if (E != qxeNone && E != qxeEmpty) ++Errors;
    }
    std::printf("files: %d, strings: %lld, errors: %d\n", List.Count(), (long long)List.GetTextCount(false), Errors);
}

void ReportFileErrors(const TQXList& List) {
    for (int f = 0; f < List.Count(); ++f) {
        TQXScanError E = List[f].Error;
        if (E == qxeRead || E == qxeMaxSize || E == qxeIncorectName)
            std::fprintf(stderr, "quorix-cli: %s %s\n", ScanErrorText(E), List[f].FileName.c_str());
    }
}

// A text on one line of the listing: tab, line feed, carriage return and backslash as \t \n \r \\,
// the last character too (unlike the CSV escapes), so that line- and tab-based readers split right.
std::string ListingText(std::string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (char C : Text) {
        switch (C) {
        case '\t': Out += "\\t"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\\': Out += "\\\\"; break;
        default: Out += C;
        }
    }
    return Out;
}

void PrintList(TQXList& List) {
    std::string Line;
    for (int f = 0; f < List.Count(); ++f) {
        // Checked once per file, so Ctrl+C can stop a long listing between files.
        List.Progress().CheckCancel(QXStrings::SCliInterrupted);
        const TQXData& Record = List[f];
        // Files with any error, empty ones included, print nothing.
        if (Record.Error != qxeNone) continue;
        std::string Name = List.GetShortFileName(f);
        for (uint32_t i = 0; i < Record.TextCount(); ++i) {
            Line = Name;
            Line += '\t';
            Line += std::to_string(i);
            Line += '\t';
            // A file's texts lie in the shared text list from FStartIndex on. A line reads e.g.
            // a.dat, a tab, 3, a tab, then the escaped text.
            Line += ListingText(List.TextList()[Record.FStartIndex + i].Value);
            // The fourth field appears only when GetIsFiltred holds for this string.
            if (List.GetIsFiltred(f, int(i))) Line += "\tfiltered";
            Line += '\n';
            // fwrite takes the length, so a zero byte inside a text is written too instead of
            // ending the line.
            std::fwrite(Line.data(), 1, Line.size(), stdout);
        }
    }
}

std::string ReadTextFile(const std::string& Name, const char* What) {
    try {
        // A read failure becomes a usage error prefixed with the option name, e.g. --filter-file:
        // and the system's reason, and so gives exit status 2.
        return ReadSettingsFile(Name);
    } catch (const std::system_error& E) {
        throw EUsage(std::string(What) + ": " + E.what());
    }
}

void Configure(TQXList& List, const TCliArgs& Args) {
    List.LoadData(); // the cached Unicode data; seeded from the shipped data on first use
    bool PresetChars = false;
    if (!Args.Preset.empty()) {
        // The preset is loaded first so that --set, --chars and the filters on the command line
        // override it.
        if (!List.LoadPresetFromXml(Args.Preset, false, "Config\\Presets"))
            throw EUsage("--preset: no preset named '" + Args.Preset + "' in " + List.CfgFileName());
        // A preset with a non-empty character range counts as a character choice, which keeps the
        // 0020-007E default below from overwriting it.
        PresetChars = !List.CharList().GetCharRange().empty();
    }
    for (const auto& [Option, Value] : Args.Settings) List.Options().SetValue(Option, Value);
    TQXCharList& Chars = List.CharList();
    if (!Args.Chars.empty()) {
        // Everything is unchecked first, then each selection is checked, clamped to the table's
        // last code point; a range starting past it is skipped. With a table of 0x10000 entries,
        // 0400-10FFFF is checked as 0400-FFFF.
        const UCS4Char Last = Chars.Count() - 1;
        Chars.SetCharRange(csUnchecked, {TQXCharRange::Create(0, Last)}, qxcAny);
        for (auto [Range, Kind] : ResolveChars(Args.Chars, Chars)) {
            if (Range.FirstChar > Last) continue;
            Chars.SetCharRange(csChecked, {TQXCharRange::Create(Range.FirstChar, std::min(Range.LastChar, Last))}, Kind);
        }
    } else if (!PresetChars) {
        Chars.SetCharRange({TQXCharRange::Create(0x20, 0x7E)});
    }
    // FilterNameGiven lets an empty name pick the working list, as --filter "" does.
    if (Args.FilterNameGiven) {
        if (!List.FilterList().LoadFromXml(Args.FilterName, "Config\\Filters"))
            throw EUsage("--filter: no filter list named '" + Args.FilterName + "' in " + List.CfgFileName());
        List.SetFilterOn(true);
    }
    if (!Args.FilterFile.empty()) {
        if (!List.FilterList().LoadFromText(ReadTextFile(Args.FilterFile, "--filter-file")))
            throw EUsage("--filter-file: no \"Filter\" element in " + Args.FilterFile);
        List.SetFilterOn(true);
    }
}

// The engine of one command. A big scan holds millions of items: freeing them one by one when the
// command ends costs a tenth of the run, and the system takes the memory back anyway, so only the
// temporary file is removed (sanitizer builds free everything, to keep leak checks meaningful).
struct TExitStore {
    explicit TExitStore(const std::string& CfgFileName) : List(new TQXList(CfgFileName)) {}
    ~TExitStore() {
#if defined(QUORIX_ADDRESS_SANITIZER)
        delete List;
#else
        std::error_code Error;
        // Removal failures are ignored through Error, and in this branch the list is not deleted.
        fs::remove(List->TmpFileName(), Error);
#endif
    }
    TExitStore(const TExitStore&) = delete;
    TExitStore& operator=(const TExitStore&) = delete;
    TQXList* List;
};

// With --timings, says on stderr how long a phase took (the benchmark times packing alone so).
class TPhaseTimer {
public:
    TPhaseTimer(bool Enabled, const char* Phase) : FEnabled(Enabled), FPhase(Phase) {}
    // Runs when the scope ends, also when an exception leaves it, printing e.g. timing: pack
    // 1.234.
    ~TPhaseTimer() {
        if (!FEnabled) return;
        std::chrono::duration<double> Took = std::chrono::steady_clock::now() - FStart;
        std::fprintf(stderr, "timing: %s %.3f\n", FPhase, Took.count());
    }
    TPhaseTimer(const TPhaseTimer&) = delete;
    TPhaseTimer& operator=(const TPhaseTimer&) = delete;

private:
    bool FEnabled;
    const char* FPhase;
    // Set when the timer is constructed, so the phase is timed from its declaration on.
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

// Whether the path box would import this path: an existing file named .csv or .txt.
bool IsCsvPath(const std::string& Path) {
    std::error_code Error;
    std::string Ext = fs::path(Path).extension().string();
    // The extension is compared as written, so data.CSV is not taken.
    return fs::is_regular_file(Path, Error) && (Ext == ".csv" || Ext == ".txt");
}

int RunUcd(const TCliArgs& Args) {
    if (!Args.ConfigFile.empty() && !fs::is_directory(fs::absolute(Args.ConfigFile).parent_path()))
        throw EUsage("--config: no such folder: " + fs::absolute(Args.ConfigFile).parent_path().string());
    if (Args.Paths.size() != 1 || Args.Paths[0] != "update") throw EUsage("ucd: expects 'update' and switches");
    // The switches come in the order --blocks, --c0, --chars, --categories, --alphabets:
    // ParseCliArgs sets them that way and LoadDataFromWeb takes them that way.
    const bool* W = Args.UcdSwitches;
    if (!(W[0] || W[1] || W[2] || W[3] || W[4]))
        throw EUsage("ucd update: name what to download (--blocks, --c0, --chars, --categories, --alphabets)");
    // Unlike the list in Run, this one lives on the stack and is freed normally.
    TQXList List(Args.ConfigFile.empty() ? std::string() : fs::absolute(Args.ConfigFile).string());
    TInterruptCancels Interrupt(List);
    List.LoadData();
    // On false the run ends with status 2 and prints no counts.
    if (!List.LoadDataFromWeb(W[0], W[1], W[2], W[3], W[4])) {
        std::fprintf(stderr, "quorix-cli: the download got no answer; the cached Unicode data is unchanged\n");
        return ExitError;
    }
    std::printf("blocks: %zu, categories: %zu, code points: %u\n", List.CharList().Blocks().size(),
                List.CharList().Categories().size(), List.CharList().Count());
    return ExitOk;
}

int Run(const TCliArgs& Args) {
    // ucd is dispatched before the PATH checks, since it takes the word update instead of a path.
    if (Args.Command == "ucd") return RunUcd(Args);
    const bool Export = Args.Command == "export", Import = Args.Command == "import";
    if (Args.Command != "scan" && Args.Command != "pack" && !Export && !Import)
        throw EUsage("unknown command '" + Args.Command + "' (scan, pack, export or import)");
    // export takes PATH and CSVFILE, and every other command takes one PATH; import must name an
    // existing .csv or .txt file.
    if (Export && Args.Paths.size() != 2) throw EUsage("export: expects PATH and CSVFILE");
    if (!Export && Args.Paths.size() != 1) throw EUsage(Args.Command + ": expects one PATH");
    if (Import && !IsCsvPath(Args.Paths[0])) throw EUsage("import: not an existing .csv or .txt file: " + Args.Paths[0]);
    if (!Args.OutDir.empty() && Args.Command != "pack") throw EUsage("--out: only pack writes files");
    // Only the folder has to exist.
    if (!Args.ConfigFile.empty()) { // a missing file is made when something is stored; its folder must exist
        fs::path Folder = fs::absolute(Args.ConfigFile).parent_path();
        if (!fs::is_directory(Folder)) throw EUsage("--config: no such folder: " + Folder.string());
    }

    TExitStore Store(Args.ConfigFile.empty() ? std::string() : fs::absolute(Args.ConfigFile).string());
    TQXList& List = *Store.List;
    TInterruptCancels Interrupt(List);
    // The run goes on either way; the notice only names the settings file.
    if (!Args.Quiet && !SettingsFolderWritable(List.CfgFileName()))
        std::fprintf(stderr, "quorix-cli: %s\n", QXStrings::Format(QXStrings::SSettingsNotSaved, {List.CfgFileName()}).c_str());
    Configure(List, Args);
    // For every command a .csv or .txt PATH is read as an export, so pack translated.csv rewrites
    // the files from the translation.
    const bool FromCsv = Import || IsCsvPath(Args.Paths[0]);
    const std::string Path = FromCsv ? Args.Paths[0] : ScanPathOf(Args.Paths[0]);
    // Both paths are made absolute first, so a.csv and /work/a.csv match when /work is the current
    // folder. The CSV being read is never overwritten.
    if (Export && FromCsv && fs::absolute(Args.Paths[1]) == fs::absolute(Path))
        throw EUsage("export: the CSV file to write is the one read: " + Args.Paths[1]);

    int Status = ExitOk;
    // Status stays ExitOk here, and any left-out file turns the result into a warning.
    auto Finish = [&](const TQXList& L) { return AnyFileLeftOut(L) ? ExitWarning : Status; };
    {
        // The braces end the progress display and the timer before reporting, so the timing covers
        // the reading alone.
        TCliProgress Progress(List, !Args.Quiet);
        TPhaseTimer Timer(Args.Timings, FromCsv ? "import" : "scan");
        try {
            if (FromCsv) List.LoadFromCsv(Path, false);
            else List.ScanPath(Path, false);
        } catch (const EQuorix& E) {
            if (!Args.Quiet) ReportFileErrors(List);
            std::fprintf(stderr, "quorix-cli: %s (%s)\n", E.what(), Args.Paths[0].c_str());
            PrintSummary(List);
            return ExitWarning;
        }
    }
    if (!Args.Quiet) ReportFileErrors(List);
    if (Args.Command == "scan" || Import) {
        if (Args.List) PrintList(List);
        PrintSummary(List);
        return Finish(List);
    }
    if (Export) {
        {
            TCliProgress Progress(List, !Args.Quiet);
            TPhaseTimer Timer(Args.Timings, "export");
            List.SaveToCsv(Args.Paths[1]);
        }
        PrintSummary(List);
        if (!Args.Quiet) std::fprintf(stderr, "quorix-cli: exported to %s\n", Args.Paths[1].c_str());
        return Finish(List);
    }

    // The default output folder sits beside the scanned one: a scan folder data gives data_new.
    std::string Out = Args.OutDir.empty() ? List.ScanDir() + "_new" : Args.OutDir;
    {
        TCliProgress Progress(List, !Args.Quiet);
        TPhaseTimer Timer(Args.Timings, "pack");
        List.SaveToBin(Out);
    }
    // Reported even with --quiet.
    if (List.PaddingRewritten() > 0)
        std::fprintf(stderr, "quorix-cli: %s\n",
                     QXStrings::Format(QXStrings::SPaddingRewritten, {std::to_string(List.PaddingRewritten())}).c_str());
    PrintSummary(List);
    if (!Args.Quiet) std::fprintf(stderr, "quorix-cli: packed into %s\n", Out.c_str());
    return Finish(List);
}

} // namespace

int main(int argc, char** argv) {
    try {
        // Argument errors come out as EUsage, giving status 2.
        TCliArgs Args = ParseCliArgs(argc, argv);
        // --help wins over --version and over the command; both print and end with status 0.
        if (Args.Help) {
            std::fputs(CliUsage, stdout);
            return ExitOk;
        }
        if (Args.Version) {
            std::puts(QUORIX_VERSION);
            return ExitOk;
        }
        // With no command, the usage goes to stderr with status 2.
        if (Args.Command.empty()) {
            std::fputs(CliUsage, stderr);
            return ExitError;
        }
        return Run(Args);
    } catch (const EQuorixCancelled& E) {
        std::fprintf(stderr, "quorix-cli: %s\n", E.what());
        return ExitInterrupted;
    } catch (const EUsage& E) {
        std::fprintf(stderr, "quorix-cli: %s\n", E.what());
        return ExitError;
    } catch (const EQuorix& E) {
        std::fprintf(stderr, "quorix-cli: %s\n", E.what());
        return ExitWarning;
    } catch (const EXmlError& E) {
        std::fprintf(stderr, "quorix-cli: Xml: %s\n", E.what());
        return ExitError;
    } catch (const std::system_error& E) {
        std::fprintf(stderr, "quorix-cli: %s\n", E.what()); // names the file and the reason
        return ExitError;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "quorix-cli: %s\n", E.what());
        return ExitError;
    }
}
