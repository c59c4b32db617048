/*
 * Runs an update check on a background thread and reports whether a newer release exists. Start
 * copies the timeout into a state shared by the owner and the thread, then launches Execute, which
 * asks the update source when its resource was last modified. The shared state lets the thread
 * outlive the owner. HandlerMutex serializes the handler call with Abandon, so once Abandon
 * returns the handler is not called.
 */
#include "update/uCheckUpdater.h"

#include <atomic>
#include <exception>
#include <mutex>

struct TCheckUpdater::TState {
    TUpdateSource Source;
    TVersion Version;
    long TimeoutMs = 0;
    std::atomic<bool> Abandoned{false};
    std::atomic<bool> Running{false};
    std::atomic<bool> NewVersion{false};
    std::mutex HandlerMutex; // held while the handler runs, so Abandon waits for it to return
    TOnCheckUpdate OnCheckUpdate;
};

TCheckUpdater::TCheckUpdater(TUpdateSource ASource, TOnCheckUpdate AOnCheckUpdate, TVersion AVersion)
    : FState(std::make_shared<TState>()) {
    FState->Source = std::move(ASource);
    FState->Version = AVersion;
    FState->OnCheckUpdate = std::move(AOnCheckUpdate);
}

TCheckUpdater::~TCheckUpdater() {
    Abandon();
    // Detached rather than joined, so destruction never waits on the request; the thread's own
    // shared_ptr keeps the state alive.
    if (FThread.joinable()) FThread.detach();
}

void TCheckUpdater::Start() {
    // Starts at most once, and never after Abandon.
    if (FThread.joinable() || FState->Abandoned) return;
    FState->TimeoutMs = TimeoutMs;
    FState->Running = true;
    FThread = std::thread([State = FState] { Execute(State); });
}

void TCheckUpdater::Abandon() {
    FState->Abandoned = true;
    std::lock_guard Lock(FState->HandlerMutex);
    FState->OnCheckUpdate = nullptr; // whatever it holds is released here, on the owner's thread
}

bool TCheckUpdater::Running() const {
    return FState->Running;
}

bool TCheckUpdater::NewVersion() const {
    return FState->NewVersion;
}

void TCheckUpdater::Execute(const std::shared_ptr<TState>& State) {
    bool New = false;
    if (State->Source.Configured()) {
        const TUpdateRequestOptions Options{State->TimeoutMs, &State->Abandoned};
        try {
            const auto Modified = GetResourceModified(State->Source.BaseUrl, State->Source.YadData, Options);
            // Newer only when the day count is strictly greater, e.g. 9001 against Release 9000;
            // equal counts give false.
            New = Modified && DaysSince2000(*Modified) > State->Version.Release;
        } catch (const std::exception&) {
            New = false; // a check that cannot run finds nothing new; nothing is shown for it
        }
    }
    State->NewVersion = New;
    {
        std::lock_guard Lock(State->HandlerMutex);
        if (!State->Abandoned && State->OnCheckUpdate) State->OnCheckUpdate(New);
        State->OnCheckUpdate = nullptr;
    }
    // Cleared last, so a caller that sees Running false also sees the final NewVersion.
    State->Running = false;
}

std::unique_ptr<TCheckUpdater> StartUpdateCheck(const TUpdateSource& ASource,
                                                TCheckUpdater::TOnCheckUpdate AOnCheckUpdate) {
    auto Checker = std::make_unique<TCheckUpdater>(ASource, std::move(AOnCheckUpdate));
    Checker->Start();
    return Checker;
}
