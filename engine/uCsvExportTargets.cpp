#include "engine/uCsvExportTargets.h"

#include <cstring>
#include <sys/stat.h>

#include "base/uPaths.h"
#include "strings/uStrings.h"

namespace {

// Whether an existing file is one the store reads from. Only existing files can be lost, so a
// target that does not exist costs one stat, and one that does costs one per source.
bool IsSource(const TQXList& List, const std::string& Name) {
    struct stat Target, Source;
    if (::stat(Name.c_str(), &Target) != 0) return false;
    auto Same = [&](const std::string& Other) {
        return !Other.empty() && ::stat(Other.c_str(), &Source) == 0 && Source.st_dev == Target.st_dev &&
               Source.st_ino == Target.st_ino;
    };
    if (Same(List.ImportedCsvFileName())) return true;
    for (const TQXBinFile& Side : List.BinFiles())
        if (Same(Side.Name)) return true;
    for (int f = 0; f < List.Count(); ++f)
        if (Same(List[f].FileName)) return true;
    return false;
}

// Whether the file starts like every side file this program writes.
bool HasSideFileMagic(const std::string& Name) {
    try {
        TQXInputFile File(Name);
        char Magic[4] = {};
        if (File.Size() < 4) return false;
        File.ReadAt(0, Magic, 4);
        return std::memcmp(Magic, "QXBD", 4) == 0;
    } catch (const std::system_error&) {
        return false; // not a regular file, or not readable
    }
}

bool Exists(const std::string& Name) {
    struct stat Info;
    return ::lstat(Name.c_str(), &Info) == 0;
}

} // namespace

void CheckCsvExportTargets(const TQXList& List, const std::string& CsvName, const std::string& SideName, bool ExtBin) {
    if (SameFile(CsvName, SideName)) throw EQuorixError(QXStrings::Format(QXStrings::SExportCsvIsSideFile, {CsvName}));
    if (IsSource(List, CsvName)) throw EQuorixError(QXStrings::Format(QXStrings::SExportOverSource, {CsvName}));
    if (!ExtBin) return; // the side file is only removed, and only when IsStaleSideFile says so
    if (IsSource(List, SideName)) throw EQuorixError(QXStrings::Format(QXStrings::SExportOverSource, {SideName}));
    if (Exists(SideName) && !HasSideFileMagic(SideName))
        throw EQuorixError(QXStrings::Format(QXStrings::SExportOverForeign, {SideName}));
}

bool IsStaleSideFile(const TQXList& List, const std::string& SideName) {
    return HasSideFileMagic(SideName) && !IsSource(List, SideName);
}
