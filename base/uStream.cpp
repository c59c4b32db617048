#include "base/uStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "base/uPaths.h"

static std::system_error FileError(const std::string& FileName, int Error = errno) {
    return std::system_error(Error, std::generic_category(), FileName);
}

void ReadWholeFile(const std::string& FileName, TQXFileBuffer& Buffer) {
    TQXInputFile File(FileName);
    size_t Size = size_t(File.Size());
    uint8_t* Data = Buffer.Resize(Size);
    if (Size) File.ReadAt(0, Data, Size);
}

TQXInputFile::TQXInputFile(const std::string& FileName, bool FollowLinks) : FFileName(FileName) {
    // Non-blocking, so that a FIFO named by a stranger's CSV cannot hang us; only regular files count.
    FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (FollowLinks ? 0 : O_NOFOLLOW));
    if (FHandle < 0) throw FileError(FileName);
    struct stat Info;
    if (::fstat(FHandle, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        int Error = S_ISDIR(Info.st_mode) ? EISDIR : EINVAL;
        ::close(FHandle);
        throw FileError(FileName, Error);
    }
}

TQXInputFile::~TQXInputFile() {
    if (FHandle >= 0) ::close(FHandle);
}

int64_t TQXInputFile::Size() const {
    struct stat Info;
    if (::fstat(FHandle, &Info) != 0) throw FileError(FFileName);
    return Info.st_size;
}

void TQXInputFile::Cache() {
    if (FCached) return;
    FCache.resize(size_t(Size()));
    if (!FCache.empty()) ReadAt(0, FCache.data(), FCache.size());
    FCached = true;
}

const uint8_t* TQXInputFile::View(int64_t Offset, int64_t Size) const {
    if (!FCached) return nullptr;
    if (Offset < 0 || Size < 0 || Offset + Size > int64_t(FCache.size())) throw FileError(FFileName, EIO);
    return FCache.data() + Offset;
}

const uint8_t* TQXInputFile::ReadWindow(int64_t Offset, size_t Size) {
    if (FCached) return View(Offset, int64_t(Size));
    if (Offset < 0 || Size > WindowSize) throw FileError(FFileName, EINVAL);
    // Reads that go on forward get a full window; a jump elsewhere reads a small one, so that
    // scattered reads do not each cost a full window.
    const int64_t WindowEnd = FWindowStart + int64_t(FWindow.size());
    const bool Forward = Offset >= FWindowStart && Offset <= WindowEnd + int64_t(WindowSize);
    const size_t Want = std::max(Size, Forward ? WindowSize : size_t(16) << 10);
    uint8_t* Data = FWindow.Resize(Want);
    size_t Got = 0;
    while (Got < Want) {
        ssize_t Part = ::pread(FHandle, Data + Got, Want - Got, Offset + int64_t(Got));
        if (Part < 0 && errno == EINTR) continue;
        if (Part < 0) {
            FWindow.Resize(0);
            throw FileError(FFileName);
        }
        if (Part == 0) break; // the end of the file
        Got += size_t(Part);
    }
    FWindow.Resize(Got);
    FWindowStart = Offset;
    if (Got < Size) throw FileError(FFileName, EIO); // the file is shorter than its items say
    return Data;
}

void TQXInputFile::CopyTo(int64_t Offset, void* Dest, size_t Size) {
    auto* Out = static_cast<uint8_t*>(Dest);
    while (Size > 0) {
        size_t Part = std::min(Size, WindowSize);
        std::memcpy(Out, Read(Offset, Part), Part);
        Out += Part;
        Offset += int64_t(Part);
        Size -= Part;
    }
}

void TQXInputFile::ReadAt(int64_t Offset, void* Dest, size_t Size) const {
    if (FCached) {
        std::memcpy(Dest, View(Offset, int64_t(Size)), Size);
        return;
    }
    auto* Out = static_cast<char*>(Dest);
    while (Size > 0) {
        ssize_t Got = ::pread(FHandle, Out, Size, Offset);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) throw FileError(FFileName);
        if (Got == 0) throw FileError(FFileName, EIO); // the file is shorter than its items say
        Out += Got;
        Offset += Got;
        Size -= size_t(Got);
    }
}

TQXOutputFile::TQXOutputFile(const std::string& FileName, TMode Mode) : FFileName(FileName) {
    if (Mode == Whole) {
        // A new file of a name no one can guess: nothing planted beside the target is written into.
        try {
            FHandle = CreateUniqueFile(FileName + ".~", ".tmp", 0666, FTempName);
        } catch (const std::system_error& E) {
            FTempName.clear();
            throw FileError(FileName, E.code().value());
        }
    } else {
        // O_NOFOLLOW: a symbolic link planted in an output folder must not redirect the write.
        // O_NONBLOCK: a pipe of that name must not wait for a reader; only a regular file is
        // written, and emptied only once it is known to be one.
        FHandle = ::open(FileName.c_str(),
                         O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (Mode == Append ? O_APPEND : 0), 0666);
        if (FHandle < 0) throw FileError(FileName, errno == ENXIO ? EINVAL : errno); // ENXIO: a pipe
        struct stat Info {};
        if (::fstat(FHandle, &Info) != 0 || !S_ISREG(Info.st_mode) ||
            (Mode == Direct && ::ftruncate(FHandle, 0) != 0) ||
            ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK) != 0) {
            int Error = S_ISREG(Info.st_mode) ? errno : EINVAL;
            ::close(FHandle);
            throw FileError(FileName, Error);
        }
    }
    if (FHandle < 0) throw FileError(FileName);
    if (Mode == Append) {
        struct stat Info;
        if (::fstat(FHandle, &Info) == 0) FWritten = Info.st_size;
    }
    FCapacity = size_t(1) << 20;
    FBuffer = std::make_unique_for_overwrite<char[]>(FCapacity);
}

TQXOutputFile::~TQXOutputFile() {
    if (FHandle >= 0) ::close(FHandle);
    if (!FTempName.empty()) ::unlink(FTempName.c_str()); // not committed by Close
}

void TQXOutputFile::Flush() {
    const char* Data = FBuffer.get();
    size_t Size = FSize;
    while (Size > 0) {
        ssize_t Put = ::write(FHandle, Data, Size);
        if (Put < 0 && errno == EINTR) continue;
        if (Put < 0) throw FileError(FFileName);
        Data += Put;
        Size -= size_t(Put);
    }
    FWritten += int64_t(FSize);
    FSize = 0;
    StartWriteBack();
}

void TQXOutputFile::StartWriteBack() {
#ifdef __linux__
    // A whole file ends with fsync: what is on its way to the disk by then need not be waited for.
    constexpr int64_t Step = int64_t(8) << 20;
    if (FTempName.empty() || FWritten - FWrittenBack < Step) return;
    ::sync_file_range(FHandle, FWrittenBack, FWritten - FWrittenBack, SYNC_FILE_RANGE_WRITE); // a hint: errors surface at fsync
    FWrittenBack = FWritten;
#endif
}

void TQXOutputFile::MakeRoom(size_t Size) {
    Flush();
    if (Size <= FCapacity) return;
    FBuffer = std::make_unique_for_overwrite<char[]>(Size);
    FCapacity = Size;
}

void TQXOutputFile::Write(const void* Data, size_t Size) {
    if (Size > FCapacity - FSize) {
        Flush();
        if (Size >= FCapacity) { // straight from the caller's bytes
            const char* Bytes = static_cast<const char*>(Data);
            while (Size > 0) {
                ssize_t Put = ::write(FHandle, Bytes, Size);
                if (Put < 0 && errno == EINTR) continue;
                if (Put < 0) throw FileError(FFileName);
                Bytes += Put;
                Size -= size_t(Put);
                FWritten += Put;
            }
            StartWriteBack();
            return;
        }
    }
    std::memcpy(FBuffer.get() + FSize, Data, Size);
    FSize += Size;
}

void TQXOutputFile::CopyFrom(TQXInputFile& Source, int64_t Offset, int64_t Size) {
    if (Size < 0) throw FileError(Source.FileName(), EINVAL);
    while (Size > 0) {
        size_t Part = size_t(std::min<int64_t>(Size, int64_t(TQXInputFile::WindowSize)));
        Write(Source.Read(Offset, Part), Part);
        Offset += int64_t(Part);
        Size -= int64_t(Part);
    }
}

void TQXOutputFile::Close() {
    if (FHandle < 0) return;
    Flush();
    if (!FTempName.empty() && ::fsync(FHandle) != 0) throw FileError(FFileName); // on disk before the rename
    int Handle = FHandle;
    FHandle = -1;
    if (::close(Handle) != 0) throw FileError(FFileName);
    if (!FTempName.empty()) {
        if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) throw FileError(FFileName);
        FTempName.clear();
    }
}
