// The CSV import and the pack after it. A fixed game folder is made once and scanned before every
// input; the input (after a mode byte and a layout byte, see ConfigureCsv) is the CSV, and after
// SideSeparator its side file. A CSV the import accepts is packed into a fresh output folder.
// Nothing may crash or hang, and nothing may change anywhere in the working folder but inside the
// output folder (the engine's temporary file aside), nor may the output hold anything but folders
// and the files the store names.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "FuzzUtil.h"

using namespace QXFuzz;
using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// A static object, so that the folder goes when libFuzzer exits.
struct TState {
    TTempDir Dir;
    std::unique_ptr<TQXList> List;

    TState() {
        // The engine's temporary file lives inside the watched folder too.
        fs::create_directories(Dir / "tmp");
        ::setenv("TMPDIR", (Dir / "tmp").c_str(), 1);
        WriteGameFolder(Dir / "game");
        fs::create_directories(Dir / "work");
        List = NewGameList(Dir / "quorix.cfg");
    }
};

TState& State() {
    static TState S;
    return S;
}

struct TEntry {
    fs::file_type Type;
    uintmax_t Size;
    int64_t ModifiedNs;
    bool operator==(const TEntry&) const = default;
};
using TSnapshot = std::map<std::string, TEntry>;

// Every entry below Root but the output folder and the engine's temporary file.
TSnapshot Snapshot(const fs::path& Root, const fs::path& Output, const std::string& TmpFile) {
    TSnapshot Result;
    for (auto It = fs::recursive_directory_iterator(Root); It != fs::recursive_directory_iterator(); ++It) {
        if (It->path() == Output) {
            It.disable_recursion_pending();
            continue;
        }
        if (It->path() == TmpFile) continue;
        struct stat St {};
        ::lstat(It->path().c_str(), &St);
        const fs::file_type Type = It->symlink_status().type();
        // A folder's own times change with its entries, which are compared one by one.
        if (Type == fs::file_type::directory) Result[It->path().string()] = {Type, 0, 0};
        else Result[It->path().string()] = {Type, uintmax_t(St.st_size), int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
    }
    return Result;
}

std::string Difference(const TSnapshot& Before, const TSnapshot& After) {
    for (const auto& [Name, Entry] : After) {
        auto It = Before.find(Name);
        if (It == Before.end()) return "created " + Name;
        if (!(It->second == Entry)) return "changed " + Name;
    }
    for (const auto& [Name, Entry] : Before)
        if (!After.count(Name)) return "removed " + Name;
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TState& S = State();
    TQXList& L = *S.List;
    TFuzzInput Input(Data, Size);
    const uint8_t Mode = Input.Byte(), Layout = Input.Byte();
    const std::string_view Body = Input.Rest();
    const size_t Split = Body.find(SideSeparator);

    const std::string Csv = S.Dir / "work/t.csv", Side = S.Dir / "work/t.bin";
    const fs::path Output = S.Dir / "out";
    std::error_code Error;
    fs::remove(Side, Error);
    fs::remove_all(Output, Error);
    WriteFile(Csv, TBytes(Body.begin(), Split == std::string_view::npos ? Body.end() : Body.begin() + Split));
    if (Split != std::string_view::npos)
        WriteFile(Side, TBytes(Body.begin() + Split + SideSeparator.size(), Body.end()));

    // The side file's header may set layout options: every input starts from the defaults (of
    // every option: ToDefaults leaves the expert ones alone).
    for (int i = 0; i < QXOptionCount; ++i)
        if (OptionInfos()[size_t(i)].ValueType != otNone) L.Options().SetValue(TQXOption(i), OptionInfos()[size_t(i)].Default);
    L.Options().SetValue(qxoSearchDepth, 1);
    ConfigureCsv(L.Options(), Mode, Layout);
    L.ScanPath(S.Dir / "game/", false);
    const TSnapshot Before = Snapshot(S.Dir.Path(), Output, L.TmpFileName());
    // Refusals are what a hostile CSV should get; anything else escapes as a finding.
    bool Packed = false;
    try {
        L.LoadFromCsv(Csv, AppendMode(Mode));
        L.SaveToBin(Output.string());
        Packed = true;
    } catch (const EQuorixBase&) {
    } catch (const std::system_error&) {
    }
    const std::string Changed = Difference(Before, Snapshot(S.Dir.Path(), Output, L.TmpFileName()));
    if (!Changed.empty()) Fail("the import or the pack wrote outside the output folder: " + Changed);
    if (!Packed || !fs::exists(Output)) return 0;

    std::set<std::string> Named;
    for (int f = 0; f < L.Count(); ++f)
        if (L[f].Error == qxeNone) Named.insert((Output / L.GetShortFileName(f)).lexically_normal().string());
    for (auto It = fs::recursive_directory_iterator(Output); It != fs::recursive_directory_iterator(); ++It) {
        const fs::file_type Type = It->symlink_status().type();
        if (Type == fs::file_type::directory) continue;
        if (Type != fs::file_type::regular) Fail("the pack left something not a file in its output: " + It->path().string());
        if (!Named.count(It->path().lexically_normal().string()))
            Fail("the pack wrote a file the store does not name: " + It->path().string());
    }
    return 0;
}
