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

private:
    int FHandle = -1;
    std::string FFileName;
    bool FCached = false;
    std::vector<uint8_t> FCache;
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
    // Direct access to the pending bytes, for writers that append in place; call Flushed after.
    std::string& Buffer() { return FBuffer; }
    void Flushed() {
        if (FBuffer.size() >= (1u << 20)) Flush();
    }
    // Copies Size bytes at Offset of Source.
    void CopyFrom(const TQXInputFile& Source, int64_t Offset, int64_t Size);
    // Flushes and closes; errors of the last writes surface here.
    void Close();
    int64_t Position() const { return FWritten + int64_t(FBuffer.size()); }

private:
    void Flush();
    int FHandle = -1;
    int64_t FWritten = 0;
    std::string FFileName;
    std::string FTempName; // Whole mode: where the bytes go until Close
    std::string FBuffer;
};
