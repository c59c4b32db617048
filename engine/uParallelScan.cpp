#include "engine/uParallelScan.h"

#include <chrono>

#include "engine/uScanner.h"
#include "strings/uStrings.h"

TQXParallelScan::TQXParallelScan(TQXList& List, TQXStore& Store, const TQXFileList& Files, int64_t MaxFileSize,
                                 int Workers)
    : FList(List), FStore(Store), FFiles(Files), FMaxFileSize(MaxFileSize) {
    // Two files per worker in flight: a worker seldom waits for a slow file ahead of it, while the
    // results waiting for their turn stay a handful of files.
    FSlots.resize(size_t(Workers) * 2);
    FThreads.reserve(size_t(Workers - 1));
    for (int w = 1; w < Workers; ++w) FThreads.emplace_back([this] { WorkerLoop(); });
}

TQXParallelScan::~TQXParallelScan() {
    {
        std::lock_guard<std::mutex> Lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& Thread : FThreads) Thread.join();
}

void TQXParallelScan::Run() {
    TQXScanner Own(FList, FStore);
    Own.ReportLater(&FStop);
    const size_t Count = FFiles.size();
    while (FNextToMerge < Count) {
        FList.Progress().CheckCancel(QXStrings::SOpScan);
        TSlot& Slot = FSlots[FNextToMerge % FSlots.size()];
        bool Ready;
        {
            std::lock_guard<std::mutex> Lock(FLock);
            Ready = Slot.State == TSlot::Done;
        }
        if (Ready) {
            if (Slot.Cancelled) {
                FList.Progress().CheckCancel(QXStrings::SOpScan);
                FList.Progress().Cancel(QXStrings::SOpScan);
            }
            Merge(Slot);
            {
                std::lock_guard<std::mutex> Lock(FLock);
                Slot.State = TSlot::Free;
                ++FNextToMerge;
            }
            FChanged.notify_all();
            continue;
        }
        if (ScanNext(Own)) continue;
        // Woken by a finished file; the timeout keeps a cancel request noticed.
        std::unique_lock<std::mutex> Lock(FLock);
        FChanged.wait_for(Lock, std::chrono::milliseconds(20), [&] { return Slot.State == TSlot::Done; });
    }
}

bool TQXParallelScan::ScanNext(TQXScanner& Scanner) {
    size_t File;
    {
        std::lock_guard<std::mutex> Lock(FLock);
        if (FStop || FNextToTake >= FFiles.size() || FNextToTake >= FNextToMerge + FSlots.size()) return false;
        File = FNextToTake++;
        FSlots[File % FSlots.size()].State = TSlot::Busy;
    }
    TSlot& Slot = FSlots[File % FSlots.size()];
    ScanInto(Scanner, File, Slot);
    {
        std::lock_guard<std::mutex> Lock(FLock);
        Slot.State = TSlot::Done;
    }
    FChanged.notify_all();
    return true;
}

// As the serial scan treats one file: too large, unreadable, or scanned.
void TQXParallelScan::ScanInto(TQXScanner& Scanner, size_t File, TSlot& Slot) {
    Slot.Cancelled = Slot.Read = false;
    Slot.Steps.clear();
    const TQXFileEntry& Entry = FFiles[File];
    if (Entry.Size > FMaxFileSize) {
        Slot.File.Clear(Entry.Name);
        Slot.File.SetError(qxeMaxSize);
        return;
    }
    try {
        Scanner.ScanFile(Entry.Name, Slot.File);
    } catch (const EQuorixCancelled&) {
        Slot.Cancelled = true;
    } catch (...) {
        Slot.File.Clear(Entry.Name);
        Slot.File.SetError(qxeRead);
    }
    Slot.Read = Scanner.FileRead();
    Scanner.TakeSteps(Slot.Steps);
}

// Adds a file's record and items to the store and reports it, as the serial scan does while it
// scans the file; then empties the slot for a later file.
void TQXParallelScan::Merge(TSlot& Slot) {
    if (Slot.Read) FList.Progress().Text(Slot.File.Record().FileName);
    Slot.File.AddTo(FStore);
    // The steps one by one, as the serial scan reports them, and a cancel request asked at one of
    // them noticed right after it, as there.
    TQXProgress& Progress = FList.Progress();
    for (int64_t Step : Slot.Steps) {
        Progress.Step(Step);
        Progress.CheckCancel(QXStrings::SOpScan);
    }
    Progress.Flush();
}

void TQXParallelScan::WorkerLoop() {
    TQXScanner Scanner(FList, FStore); // scans into the slots, never into the store
    Scanner.ReportLater(&FStop);
    for (;;) {
        if (ScanNext(Scanner)) continue;
        std::unique_lock<std::mutex> Lock(FLock);
        FChanged.wait(Lock, [&] {
            return FStop || FNextToTake >= FFiles.size() || FNextToTake < FNextToMerge + FSlots.size();
        });
        if (FStop || FNextToTake >= FFiles.size()) return;
    }
}
