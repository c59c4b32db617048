/*
 * Writes one output file per error-free record on several threads. The constructor collects those
 * records, and Run starts the extra workers while also writing files itself through WriteNext,
 * which hands out record indexes under FLock. Each finished file stores its item count in FSteps,
 * and only the thread in Run passes those counts to the progress, in record order. The first error
 * or a cancel request sets FStop, after which no file is taken. Run then waits for the files
 * already taken, joins the workers, and rethrows the error or reports the cancel.
 */
#include "engine/uPackWriter.h"

#include <chrono>

#include "strings/uStrings.h"

namespace fs = std::filesystem;

TQXPackWriter::TQXPackWriter(TQXList& List, fs::path Output, int Workers)
    : FList(List), FStore(List.Store()), FForm(List.TextForm()), FOutput(std::move(Output)), FWorkers(Workers) {
    for (int f = 0; f < FList.Count(); ++f)
        if (FStore.Records[size_t(f)].Error == qxeNone) FRecords.push_back(f);
    // -1 marks a file not yet written; Run reports an entry only once it holds a count of 0 or
    // more.
    FSteps.assign(FRecords.size(), -1);
}

TQXPackWriter::~TQXPackWriter() {
    {
        std::lock_guard<std::mutex> Lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& Thread : FThreads) Thread.join();
}

void TQXPackWriter::Run() {
    TQXProgress& Progress = FList.Progress();
    // For example, Workers 8 with 3 records gives 3 threads (the caller and two started), and
    // Workers 0 still gives one; with no records Threads is 0 and no worker starts.
    const int Threads = int(std::min<size_t>(size_t(std::max(FWorkers, 1)), FRecords.size()));
    for (int w = 1; w < Threads; ++w) FThreads.emplace_back([this] { WorkerLoop(); });
    std::vector<std::unique_ptr<TQXInputFile>> SideFiles;
    size_t Reported = 0;
    std::vector<int64_t> Ready;
    for (;;) {
        {
            // Takes the longest run of finished files from Reported on; a finished file behind an
            // unfinished one waits, so steps stay in record order.
            std::lock_guard<std::mutex> Lock(FLock);
            while (Reported < FRecords.size() && FSteps[Reported] >= 0) Ready.push_back(FSteps[Reported++]);
        }
        // Progress is stepped outside the lock, so workers are not held up by it.
        for (int64_t Steps : Ready) Progress.Step(Steps);
        Ready.clear();
        bool Done;
        { // a request made at one of those steps stops the run before another file begins
            std::lock_guard<std::mutex> Lock(FLock);
            if (Progress.CancelRequested()) FStop = true;
            // Done only once every taken file has finished, so no thread is still writing when the
            // workers are joined.
            Done = FFinished == FNextToTake && (FStop || FError || FNextToTake == FRecords.size());
        }
        if (Done) break;
        if (WriteNext(SideFiles)) continue;
        // Woken by a file done; the timeout keeps a cancel request noticed.
        std::unique_lock<std::mutex> Lock(FLock);
        // Wakes when all taken files are done or the next file in order can be reported.
        FChanged.wait_for(Lock, std::chrono::milliseconds(20), [&] {
            return FFinished == FNextToTake || (Reported < FRecords.size() && FSteps[Reported] >= 0);
        });
    }
    {
        std::lock_guard<std::mutex> Lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& Thread : FThreads) Thread.join();
    FThreads.clear();
    // Rethrown only after the join, so no worker outlives the run.
    if (FError) std::rethrow_exception(FError);
    if (Progress.CancelRequested())
        Progress.Cancel(QXStrings::Format(QXStrings::SPackCancelled, {std::to_string(FWritten)}));
}

bool TQXPackWriter::WriteNext(std::vector<std::unique_ptr<TQXInputFile>>& SideFiles) {
    size_t Index;
    {
        std::lock_guard<std::mutex> Lock(FLock);
        if (FStop || FError || FNextToTake >= FRecords.size()) return false;
        Index = FNextToTake++;
    }
    int64_t Steps = -1;
    std::exception_ptr Error;
    try {
        Steps = WriteRecord(FRecords[Index], SideFiles);
    } catch (...) {
        Error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> Lock(FLock);
        ++FFinished;
        if (Error) {
            // Only the first error is kept; later ones are dropped.
            if (!FError) FError = Error;
            FStop = true;
        } else {
            // A failed file keeps -1, so reporting halts before it.
            FSteps[Index] = Steps;
            ++FWritten;
        }
    }
    FChanged.notify_all();
    return !Error;
}

void TQXPackWriter::WorkerLoop() {
    std::vector<std::unique_ptr<TQXInputFile>> SideFiles;
    // Workers check for a cancel before each file themselves; Run turns the request into FStop as
    // well.
    while (!FList.Progress().CancelRequested() && WriteNext(SideFiles)) {
    }
}

int64_t TQXPackWriter::WriteRecord(int f, std::vector<std::unique_ptr<TQXInputFile>>& SideFiles) {
    const TQXData& Record = FStore.Records[size_t(f)];
    const std::vector<TQXBinFile>& BinFiles = FStore.BinFiles;
    const TQXTextList& Texts = FStore.Texts;
    fs::path OutName = FOutput / FList.GetShortFileName(f);
    fs::create_directories(OutName.parent_path());
    TQXOutputFile Out(OutName.string());
    std::unique_ptr<TQXInputFile> DataFile;
    int64_t Steps = 0;
    // Items FStartIndex through FStopIndex inclusive, each counted as one step.
    for (uint32_t i = Record.FStartIndex; i <= Record.FStopIndex; ++i) {
        const TQXText& Item = Texts[i];
        // Items and their texts are read once each, from memory: ask for them ahead.
        if (i + 8 <= Record.FStopIndex) __builtin_prefetch(&Texts[i + 8]);
        if (i + 4 <= Record.FStopIndex) __builtin_prefetch(Texts[i + 4].Value.data());
        TQXInputFile* Source = nullptr;
        if (Item.Length > 0) {
            int Slot = Item.BinFileIndex;
            // An index outside BinFiles reads from the record's own source, opened at most once
            // per record; a valid index uses a side file that this thread keeps open across
            // records.
            if (Slot < 0 || size_t(Slot) >= BinFiles.size()) {
                if (!DataFile) DataFile = std::make_unique<TQXInputFile>(FList.GetSourceFileName(f, i));
                Source = DataFile.get();
            } else {
                if (SideFiles.size() <= size_t(Slot)) SideFiles.resize(size_t(Slot) + 1);
                auto& Side = SideFiles[size_t(Slot)];
                // Checked at import; still no link now.
                if (!Side) Side = std::make_unique<TQXInputFile>(FList.GetSourceFileName(f, i), false);
                Source = Side.get();
            }
        }
        // Every item but the last goes through FForm.WriteItem; the last item's bytes are copied
        // straight from its source, and only when it has a length.
        if (i < Record.FStopIndex)
            FForm.WriteItem(Out, Source, Item);
        else if (Item.Length > 0)
            Out.CopyFrom(*Source, Item.Offset, Item.Length);
        ++Steps;
    }
    Out.Close();
    return Steps;
}
