#include "base/uProgress.h"

#include <algorithm>

#include "base/uExceptions.h"
#include "strings/uStrings.h"

void TQXProgress::AddListener(IQXProgressListener* Listener) {
    if (Listener && std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end())
        FListeners.push_back(Listener);
}

void TQXProgress::RemoveListener(IQXProgressListener* Listener) {
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
}

void TQXProgress::Start(int64_t Total) {
    FPending = FPendingCalls = 0;
    for (IQXProgressListener* Listener : FListeners) Listener->Start(Total);
}

void TQXProgress::Flush() {
    const int64_t Pending = FPending;
    const bool Any = FPendingCalls > 0;
    FPending = FPendingCalls = 0;
    if (!Any || Pending == 0) return;
    for (IQXProgressListener* Listener : FListeners) Listener->Step(Pending);
}

void TQXProgress::Text(const std::string& Text) {
    Flush();
    for (IQXProgressListener* Listener : FListeners) Listener->Text(Text);
}

void TQXProgress::Stop(bool WUD, int64_t Count) {
    Flush();
    for (IQXProgressListener* Listener : FListeners) Listener->Stop(WUD, Count);
}

void TQXProgress::Cancel(const std::string& Message) {
    FCancel.Reset();
    throw EQuorixCancelled(Message);
}

void TQXProgress::Cancel(const char* Operation) { Cancel(QXStrings::Format(QXStrings::SCancelled, {Operation})); }
