#pragma once
// File access for scanning and packing: whole-file reads into memory and plain buffered output.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A file's bytes in memory walked by position; the scan loop works on it.
struct TQXMemoryStream {
    const uint8_t* Data = nullptr;
    int64_t Size = 0;
    int64_t Position = 0;
};

// A byte buffer that grows without zeroing what it will overwrite anyway.
class TQXFileBuffer {
public:
    uint8_t* Resize(size_t Size) {
        if (Size > FCapacity) {
            FData = std::make_unique_for_overwrite<uint8_t[]>(Size);
            FCapacity = Size;
        }
        FSize = Size;
        return FData.get();
    }
    const uint8_t* data() const { return FData.get(); }
    size_t size() const { return FSize; }

private:
    std::unique_ptr<uint8_t[]> FData;
    size_t FSize = 0, FCapacity = 0;
};

// Reads the whole file into Buffer (reusing its capacity); throws std::system_error naming the file.
void ReadWholeFile(const std::string& FileName, TQXFileBuffer& Buffer);

// A file opened for reading at given offsets; throws std::system_error naming the file.
class TQXInputFile {
public:
    // FollowLinks false: a symbolic link is refused (ELOOP), for side files that come with a CSV.
    explicit TQXInputFile(const std::string& FileName, bool FollowLinks = true);
    ~TQXInputFile();
    TQXInputFile(const TQXInputFile&) = delete;
    TQXInputFile& operator=(const TQXInputFile&) = delete;
    // Reads exactly Size bytes at Offset into Dest; a short file throws std::system_error.
    void ReadAt(int64_t Offset, void* Dest, size_t Size) const;
    int64_t Size() const;
    const std::string& FileName() const { return FFileName; }
    // Reads the whole file once, so that later reads are copies from memory.
    void Cache();
    // The cached bytes at Offset, or nullptr when not cached; a range beyond the end throws.
    const uint8_t* View(int64_t Offset, int64_t Size) const;
    // The Size bytes at Offset (at most WindowSize of them), from the cache or from a window of the
    // file read ahead, so that many small reads cost one system call. Valid until the next call;
    // a range beyond the end throws.
    const uint8_t* Read(int64_t Offset, size_t Size) {
        if (FWindow.data() && Offset >= FWindowStart && Offset - FWindowStart <= int64_t(FWindow.size()) &&
            Size <= FWindow.size() - size_t(Offset - FWindowStart))
            return FWindow.data() + (Offset - FWindowStart);
        return ReadWindow(Offset, Size);
    }
    // Copies Size bytes at Offset to Dest through the window.
    void CopyTo(int64_t Offset, void* Dest, size_t Size);

    static constexpr size_t WindowSize = size_t(1) << 20;

private:
    int FHandle = -1;
    std::string FFileName;
    bool FCached = false;
    std::vector<uint8_t> FCache;
    const uint8_t* ReadWindow(int64_t Offset, size_t Size);
    TQXFileBuffer FWindow; // empty while the file is cached
    int64_t FWindowStart = 0;
};

// A file created (emptied) for writing with its own buffer; throws std::system_error naming the file.
// Whole: the bytes go to a temporary file beside the target, renamed over it by Close, so that a
// crash or a full disk never leaves a truncated file; without Close the temporary file is removed.
// Append: an existing file is kept and written at its end.
class TQXOutputFile {
public:
    enum TMode { Direct, Whole, Append };
    explicit TQXOutputFile(const std::string& FileName, TMode Mode = Direct);
    ~TQXOutputFile();
    TQXOutputFile(const TQXOutputFile&) = delete;
    TQXOutputFile& operator=(const TQXOutputFile&) = delete;
    void Write(const void* Data, size_t Size);
    void Write(const std::string& Data) { Write(Data.data(), Data.size()); }
    // Room for Size bytes written in place at the returned address; Commit(end) keeps them.
    char* Reserve(size_t Size) {
        if (Size > FCapacity - FSize) MakeRoom(Size);
        return FBuffer.get() + FSize;
    }
    void Commit(char* End) { FSize = size_t(End - FBuffer.get()); }
    // Copies Size bytes at Offset of Source.
    void CopyFrom(TQXInputFile& Source, int64_t Offset, int64_t Size);
    // Flushes and closes; errors of the last writes surface here.
    void Close();
    int64_t Position() const { return FWritten + int64_t(FSize); }

private:
    void Flush();
    void MakeRoom(size_t Size);
    void StartWriteBack();
    int FHandle = -1;
    int64_t FWritten = 0;
    int64_t FWrittenBack = 0; // Whole mode: bytes whose write to the disk was started
    std::string FFileName;
    std::string FTempName; // Whole mode: where the bytes go until Close
    std::unique_ptr<char[]> FBuffer;
    size_t FSize = 0, FCapacity = 0;
};
