// Collecting the files a path with masks names, and scanning them all.
#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>
#include <utility>

#include <sys/stat.h>

#include "base/uFileMask.h"
#include "engine/uParallelScan.h"
#include "engine/uQuorix.h"
#include "engine/uScanner.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

namespace {

// What one listing run has seen: folders already visited (by device and inode, so that a
// symbolic link back into the walk is not followed again), and the first folder it could not read.
struct TFolderWalk {
    std::set<std::pair<dev_t, ino_t>> Visited;
    std::string Unreadable;
    std::string Reason;
};

// Collects the files of Folder matching Masks, subfolders (down to Depth levels) first. Returns
// false when Folder itself could not be listed.
bool FindFiles(const fs::path& Folder, const std::vector<std::string>& Masks, TQXFileList& FileList,
               const TQXFileSizePredicate& Predicate, int64_t Depth, TFolderWalk& Walk) {
    struct stat Info;
    if (::stat(Folder.c_str(), &Info) == 0 && !Walk.Visited.insert({Info.st_dev, Info.st_ino}).second) return true;
    std::vector<fs::directory_entry> Entries;
    std::error_code ListError;
    for (fs::directory_iterator It(Folder, ListError), End; !ListError && It != End; It.increment(ListError))
        Entries.push_back(*It);
    // A folder gone meanwhile (or never there) is no error of its own: nothing is found in it.
    if (ListError && ListError != std::errc::no_such_file_or_directory && Walk.Unreadable.empty()) {
        Walk.Unreadable = Folder.string();
        Walk.Reason = ListError.message();
    }
    if (Depth > 0)
        for (const fs::directory_entry& Entry : Entries) {
            std::error_code Error;
            if (Entry.is_directory(Error)) FindFiles(Entry.path(), Masks, FileList, Predicate, Depth - 1, Walk);
        }
    for (const std::string& Mask : Masks)
        for (const fs::directory_entry& Entry : Entries) {
            std::error_code Error;
            if (!Entry.is_regular_file(Error)) continue;
            if (!MatchesFileMask(Entry.path().filename().string(), Mask)) continue;
            int64_t Size = int64_t(Entry.file_size(Error));
            if (Error) continue;
            if (!Predicate || Predicate(Size)) FileList.push_back({Entry.path().string(), Size});
        }
    return !ListError;
}

} // namespace

void TQXList::GetFileList(std::string& Path, TQXFileList& FileList, const TQXFileSizePredicate& Predicate) const {
    TFolderWalk Walk;
    try {
        size_t Sep = Path.find_last_of('/');
        std::string FolderPart = Sep == std::string::npos ? std::string() : Path.substr(0, Sep == 0 ? 1 : Sep);
        std::string NamePart = Sep == std::string::npos ? Path : Path.substr(Sep + 1);
        std::vector<std::string> Masks = SplitFileMasks(NamePart);
        if (Masks.empty()) Masks.push_back("*.*");
        fs::path Folder = fs::absolute(FolderPart.empty() ? fs::path(".") : fs::path(FolderPart)).lexically_normal();
        std::string FolderName = Folder.string();
        if (FolderName.size() > 1 && FolderName.back() == '/') FolderName.pop_back();
        std::error_code Error;
        if (!NamePart.empty() && fs::is_regular_file(Path, Error)) {
            // That file alone: its name is no mask here, where names differ in case and may hold * or ?.
            int64_t Size = int64_t(fs::file_size(Path));
            if (!Predicate || Predicate(Size)) FileList.push_back({(fs::path(FolderName) / NamePart).string(), Size});
        } else {
            if (!FindFiles(FolderName, Masks, FileList, Predicate, FOptions.Int(qxoSearchDepth), Walk))
                FolderName = Path; // no folder: Path stays as given
        }
        std::sort(FileList.begin(), FileList.end(),
                  [](const TQXFileEntry& A, const TQXFileEntry& B) { return FileNameLessIgnoreCase(A.Name, B.Name); });
        Path = FolderName;
    } catch (const std::exception&) {
        // An invalid path ends quietly: the caller reports no files.
    }
    // Nothing found where a folder could not be read: that folder is the answer, not "no files".
    if (FileList.empty() && !Walk.Unreadable.empty())
        throw EQuorix(QXStrings::Format(QXStrings::SFolderNotReadable, {Walk.Unreadable, Walk.Reason}));
}

void TQXList::ScanPath(const std::string& Path, bool Append) {
    // Ends after the swap: a listener of the end reads the new store.
    TQXProgressScope Stop(FProgress, false, [this] { return int64_t(Count()); });
    std::unique_ptr<TQXStore> Store = NewStore(Append);
    try {
        ScanPathWork(*Store, Path);
    } catch (const EQuorixCancelled&) {
        throw;
    } catch (...) {
        SwapStore(std::move(Store)); // a warning ends the scan with what it found
        throw;
    }
    SwapStore(std::move(Store));
}

void TQXList::ScanPathInto(TQXStore& Store, const std::string& Path) {
    TQXProgressScope Stop(FProgress, false, [&Store] { return int64_t(Store.Records.size()); });
    ScanPathWork(Store, Path);
}

int TQXList::WorkersFor(size_t Jobs) const {
    int64_t Workers = FScanWorkers > 0 ? FScanWorkers : int64_t(std::thread::hardware_concurrency());
    return int(std::clamp<int64_t>(std::min<int64_t>(Workers, int64_t(Jobs)), 1, 64));
}

int TQXList::ScanWorkersFor(size_t Files) const {
    // The run-time filter keeps a work state per file in the one filter list: one thread then.
    return FOptions.Bool(qxoRunTimeFilter) ? 1 : WorkersFor(Files);
}

void TQXList::ScanPathWork(TQXStore& Store, const std::string& Path) {
    const char* Operation = QXStrings::SOpScan;
    FProgress.CheckCancel(Operation);

    Store.ScanDir = Path;
    const int64_t MaxFileSize = FOptions.Int(qxoMaxFileSize);
    int64_t Total = 0;
    TQXFileList Files;
    GetFileList(Store.ScanDir, Files, [&](int64_t Size) {
        if (Size <= MaxFileSize) Total += Size;
        return true;
    });
    if (Files.empty()) throw EQuorix(QXStrings::SFilesNotFound);
    FProgress.Start(Total);
    const int Workers = ScanWorkersFor(Files.size());
    if (Workers > 1) {
        TQXParallelScan(*this, Store, Files, MaxFileSize, Workers).Run();
    } else {
        TQXScanner Scanner(*this, Store);
        for (const TQXFileEntry& File : Files) {
            FProgress.CheckCancel(Operation);
            if (File.Size > MaxFileSize) {
                Store.Records.push_back(TQXData(File.Name, 0, 0, qxeMaxSize));
                continue;
            }
            try {
                Scanner.ScanFile(File.Name);
            } catch (const EQuorixCancelled&) {
                throw;
            } catch (const std::exception&) {
                Store.Records.push_back(TQXData(File.Name, 0, 0, qxeRead));
            }
        }
    }
    FProgress.CheckCancel(Operation);
    if (Store.Texts.Count() == 1) throw EQuorix(QXStrings::STextNotFound);
    if (FFilterOn) FilterStore(Store, FOptions.Bool(qxoRunTimeFilter));
}
