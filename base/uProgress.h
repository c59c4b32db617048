#pragma once
// Progress of one long operation at a time, reported to any number of listeners, with a cancel
// flag that another thread or a signal handler may set.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Follows an operation: Start with the total its steps add up to, Step, Text (the file it is on),
// Stop with the number of records (WUD: packing, export and filtering end this way).
class IQXProgressListener {
public:
    virtual ~IQXProgressListener() = default;
    virtual void Start(int64_t Total) = 0;
    virtual void Step(int64_t Step) = 0;
    virtual void Text(const std::string& Text) = 0;
    virtual void Stop(bool WUD, int64_t Count) = 0;
};

// A request to cancel. Setting it is a store to a lock-free atomic, safe from a signal handler.
class TQXCancelFlag {
public:
    static_assert(std::atomic<bool>::is_always_lock_free);
    void Set() noexcept { FSet.store(true, std::memory_order_relaxed); }
    void Reset() noexcept { FSet.store(false, std::memory_order_relaxed); }
    bool IsSet() const noexcept { return FSet.load(std::memory_order_relaxed); }
    // The flag itself, for a blocking call that polls it (an HTTP request).
    const std::atomic<bool>& Atomic() const noexcept { return FSet; }

private:
    std::atomic<bool> FSet{false};
};

// The one place where steps are summed before listeners see them: an operation may call Step per
// item; listeners see at most one call per batch of steps (and the rest before Text and Stop).
class TQXProgress {
public:
    // Also from inside a listener: one removed is not called again, one added is called from the next event.
    void AddListener(IQXProgressListener* Listener);
    void RemoveListener(IQXProgressListener* Listener);

    void Start(int64_t Total);
    void Step(int64_t Step) {
        FPending += Step;
        if (++FPendingCalls >= FBatch) Flush();
    }
    void Text(const std::string& Text);
    void Stop(bool WUD, int64_t Count);
    // Hands the steps summed so far to the listeners.
    void Flush();
    // Steps per listener call; 1 reports every step (tests that act at an exact step use it).
    void SetBatch(int64_t Calls) { FBatch = Calls < 1 ? 1 : Calls; }

    TQXCancelFlag& CancelFlag() { return FCancel; }
    bool CancelRequested() const { return FCancel.IsSet(); }
    // When a cancel was requested: takes the request back (so that the next operation runs) and
    // throws EQuorixCancelled saying that Operation was cancelled.
    void CheckCancel(const char* Operation) {
        if (FCancel.IsSet()) Cancel(Operation);
    }
    // Takes the request back and throws EQuorixCancelled with Message.
    [[noreturn]] void Cancel(const std::string& Message);
    [[noreturn]] void Cancel(const char* Operation);
    // Operations (nested ones too) begin and end through TQXProgressScope. A request that came
    // after the outermost operation's last check is dropped when it ends, so that it does not
    // cancel the next operation; one made between operations stays for the next.
    void EnterOperation() { ++FDepth; }
    void LeaveOperation() {
        if (FDepth > 0 && --FDepth == 0) FCancel.Reset();
    }

private:
    template <class TCall>
    void Notify(TCall Call);

    std::vector<IQXProgressListener*> FListeners;
    int64_t FPending = 0;
    int64_t FPendingCalls = 0;
    int64_t FBatch = 4096;
    int FDepth = 0;
    TQXCancelFlag FCancel;
};

// Ends an operation's progress when it goes out of scope, also by an exception.
class TQXProgressScope {
public:
    template <class TCount>
    TQXProgressScope(TQXProgress& Progress, bool WUD, TCount Count)
        : FProgress(Progress), FWUD(WUD), FCount(std::move(Count)) {
        FProgress.EnterOperation();
    }
    ~TQXProgressScope() {
        FProgress.Stop(FWUD, FCount());
        FProgress.LeaveOperation();
    }
    TQXProgressScope(const TQXProgressScope&) = delete;
    TQXProgressScope& operator=(const TQXProgressScope&) = delete;

private:
    TQXProgress& FProgress;
    bool FWUD;
    std::function<int64_t()> FCount;
};
