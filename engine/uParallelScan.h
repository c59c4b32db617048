#pragma once
// A folder scan on several threads: each worker scans whole files with a scanner of its own into a
// store of its own; the thread running the operation takes the files' results in file order, adds
// them to the store and reports their progress, so that store, messages and progress are those of a
// scan on one thread. It scans files itself while it waits.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/uQuorix.h"
#include "engine/uScannedFile.h"

class TQXScanner;

class TQXParallelScan {
public:
    // Workers: threads in all, the calling one included (at least 2).
    TQXParallelScan(TQXList& List, TQXStore& Store, const TQXFileList& Files, int64_t MaxFileSize, int Workers);
    // Stops and joins the workers (also when Run ended by an exception).
    ~TQXParallelScan();
    TQXParallelScan(const TQXParallelScan&) = delete;
    TQXParallelScan& operator=(const TQXParallelScan&) = delete;

    // Scans every file into the store; EQuorixCancelled on a cancel request (the store then holds
    // the files taken before it, to be dropped as after a serial scan).
    void Run();

private:
    // One file's result, scanned aside until its turn comes.
    struct TSlot {
        TQXScannedFile File;
        enum TState { Free, Busy, Done } State = Free;
        bool Cancelled = false;
        bool Read = false; // its file was read (a serial scan names it in the progress then)
        std::vector<int64_t> Steps; // as the scanner reported them
    };
    // Scans the next file not yet taken, when the window allows; false when there is none to take.
    bool ScanNext(TQXScanner& Scanner);
    void ScanInto(TQXScanner& Scanner, size_t File, TSlot& Slot);
    void Merge(TSlot& Slot);
    void WorkerLoop();

    TQXList& FList;
    TQXStore& FStore;
    const TQXFileList& FFiles;
    const int64_t FMaxFileSize;
    std::vector<TSlot> FSlots; // file i uses slot i % size: the files that may be in flight at once
    std::mutex FLock;
    std::condition_variable FChanged;
    size_t FNextToTake = 0;
    size_t FNextToMerge = 0;
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;
};
