/*
 * Relays one operation's progress events to the registered listeners. Step calls are summed, and
 * Flush hands the sum over before every Text and Stop. Cancel clears the request before throwing,
 * so that the next operation does not see it.
 */
#include "base/uProgress.h"

#include <algorithm>

#include "base/uExceptions.h"
#include "strings/uStrings.h"

void TQXProgress::AddListener(IQXProgressListener* Listener) {
    // Null and already registered listeners are ignored, so a listener is called once per event.
    if (Listener && std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end())
        FListeners.push_back(Listener);
}

void TQXProgress::RemoveListener(IQXProgressListener* Listener) {
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
}

// A listener may remove itself or another one while it is called: the round runs over the
// listeners it began with, and skips one removed meanwhile.
template <class TCall>
void TQXProgress::Notify(TCall Call) {
    // A single listener is called without copying the list.
    if (FListeners.size() == 1) return Call(*FListeners.front());
    const std::vector<IQXProgressListener*> Round = FListeners;
    for (IQXProgressListener* Listener : Round)
        if (std::find(FListeners.begin(), FListeners.end(), Listener) != FListeners.end()) Call(*Listener);
}

void TQXProgress::Start(int64_t Total) {
    FPending = FPendingCalls = 0;
    Notify([&](IQXProgressListener& Listener) { Listener.Start(Total); });
}

void TQXProgress::Flush() {
    const int64_t Pending = FPending;
    const bool Any = FPendingCalls > 0;
    FPending = FPendingCalls = 0;
    // Nothing is sent when no Step came since the last flush, or when the steps summed to zero,
    // for example +3 and -3.
    if (!Any || Pending == 0) return;
    Notify([&](IQXProgressListener& Listener) { Listener.Step(Pending); });
}

void TQXProgress::Text(const std::string& Text) {
    Flush();
    Notify([&](IQXProgressListener& Listener) { Listener.Text(Text); });
}

void TQXProgress::Stop(bool WUD, int64_t Count) {
    Flush();
    Notify([&](IQXProgressListener& Listener) { Listener.Stop(WUD, Count); });
}

void TQXProgress::Cancel(const std::string& Message) {
    // Reset comes before the throw, because nothing after the throw runs.
    FCancel.Reset();
    throw EQuorixCancelled(Message);
}

void TQXProgress::Cancel(const char* Operation) { Cancel(QXStrings::Format(QXStrings::SCancelled, {Operation})); }
