#pragma once
// Writes the files of a pack, several at a time: each worker writes whole files, the thread running
// the operation writes files too and reports each file's steps in file order. A cancel request or
// an error stops the workers after the file each is writing.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/uQuorix.h"

class TQXPackWriter {
public:
    // Workers: threads in all, the calling one included.
    TQXPackWriter(TQXList& List, std::filesystem::path Output, int Workers);
    ~TQXPackWriter();
    TQXPackWriter(const TQXPackWriter&) = delete;
    TQXPackWriter& operator=(const TQXPackWriter&) = delete;

    // Writes every error-free record's file; rethrows the first error of any worker, or
    // EQuorixCancelled naming how many files were written.
    void Run();

private:
    // Writes the next record not yet taken; false when none is left or the run stops.
    bool WriteNext(std::vector<std::unique_ptr<TQXInputFile>>& SideFiles);
    // Writes record f's file; the number of items written.
    int64_t WriteRecord(int f, std::vector<std::unique_ptr<TQXInputFile>>& SideFiles);
    void WorkerLoop();

    TQXList& FList;
    const TQXStore& FStore;
    const TQXTextForm FForm;
    const std::filesystem::path FOutput;
    const int FWorkers;
    std::vector<int> FRecords;     // the error-free records, in order
    std::vector<int64_t> FSteps;   // per entry of FRecords: its items once written, else -1
    std::mutex FLock;
    std::condition_variable FChanged;
    size_t FNextToTake = 0;
    size_t FFinished = 0; // taken files done, written or failed
    int64_t FWritten = 0;
    bool FStop = false;
    std::exception_ptr FError;
    std::vector<std::thread> FThreads;
};
