#pragma once
// The update check on a thread of its own: is the published archive newer than this build?
#include <functional>
#include <memory>
#include <thread>

#include "update/uUpdateSource.h"
#include "update/uUpdater.h"

// One check, never reused. Start runs Execute on a std::thread of its own; the result goes to the
// handler, which is called on that worker thread (the window forwards it to the UI thread with a
// queued signal). Several checkers may run at once, each reporting to its own handler.
//
// The worker shares its state with the checker through a shared pointer and never touches the
// checker object itself. Abandon (and the destructor) mark the check abandoned and stop a running
// request within about a second; the destructor then detaches the thread instead of joining it, so
// destroying a checker never waits for the network, and the worker ends on its own.
class TCheckUpdater {
public:
    // Called once with the result, on the worker thread, unless the check was abandoned. It must not
    // call Abandon or destroy the checker.
    using TOnCheckUpdate = std::function<void(bool NewVersion)>;

    // A checker for ASource that compares with AVersion; nothing runs before Start.
    TCheckUpdater(TUpdateSource ASource, TOnCheckUpdate AOnCheckUpdate, TVersion AVersion = GetFileVersion());
    ~TCheckUpdater();
    TCheckUpdater(const TCheckUpdater&) = delete;
    TCheckUpdater& operator=(const TCheckUpdater&) = delete;

    // Per-request time-out (connecting and the whole exchange); set before Start.
    long TimeoutMs = 10000;

    // Starts the worker; a second call does nothing.
    void Start();
    // Drops the check: once this returns the handler is not running and will never be called.
    void Abandon();
    // Whether the worker has been started and has not finished yet.
    bool Running() const;
    // The result, valid once the worker has finished (false before).
    bool NewVersion() const;

private:
    struct TState;
    // The check itself; runs on the worker with its own share of the state.
    static void Execute(const std::shared_ptr<TState>& State);

    std::shared_ptr<TState> FState;
    std::thread FThread;
};

// Creates a checker for ASource reporting to AOnCheckUpdate and starts it. With nothing configured
// no request is made and the handler hears false.
std::unique_ptr<TCheckUpdater> StartUpdateCheck(const TUpdateSource& ASource,
                                                TCheckUpdater::TOnCheckUpdate AOnCheckUpdate);
