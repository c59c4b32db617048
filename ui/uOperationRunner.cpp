/*
 * Bridges a worker thread and the UI thread. Run starts the work on FWorker, and the progress
 * listener methods run on that worker and post queued calls back to this object. Done, posted last
 * by the worker, joins the thread, resets the list's cancel flag and reports the result. Queued
 * calls arrive in the order they were posted, so every progress signal comes before Finished.
 */
#include "ui/uOperationRunner.h"

#include <QCoreApplication>
#include <exception>

#include "base/uExceptions.h"
#include "engine/uQuorix.h"

TQXOperationRunner::TQXOperationRunner(TQXList& List, QObject* Parent) : QObject(Parent), FList(List) {
    // Registration lets Finished carry a TQXRunResult over queued connections to receivers on
    // other threads.
    qRegisterMetaType<TQXRunResult>();
    FList.Progress().AddListener(this);
}

TQXOperationRunner::~TQXOperationRunner() {
    if (FWorker.joinable()) {
        FList.CancelFlag().Set();
        FWorker.join();
        // The request may have come after the work's last check; the list outlives this runner.
        FList.CancelFlag().Reset();
    }
    FList.Progress().RemoveListener(this);
}

bool TQXOperationRunner::Run(std::function<void()> Work, std::function<void(const TQXRunResult&)> OnDone) {
    // A second Run while busy changes nothing, not even the pending OnDone.
    if (FRunning) return false;
    FRunning = true;
    FOnDone = std::move(OnDone);
    FWorker = std::thread([this, Work = std::move(Work)] {
        const TQXRunResult Result = Execute(Work);
        // The last thing the worker does: the destructor joins before this object goes away.
        QMetaObject::invokeMethod(this, [this, Result] { Done(Result); }, Qt::QueuedConnection);
    });
    return true;
}

void TQXOperationRunner::Cancel() {
    if (FRunning) FList.CancelFlag().Set();
}

void TQXOperationRunner::Wait() {
    if (!FRunning) return;
    if (FWorker.joinable()) FWorker.join();
    // Joining alone would leave the posted progress calls and Done in the queue. Delivering this
    // object's posted meta-calls now means Finished and OnDone have run by the time Wait returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

TQXRunResult TQXOperationRunner::Execute(const std::function<void()>& Work) {
    try {
        Work();
        return {};
    } catch (const EQuorixCancelled& E) {
        return {TQXRunResult::rkCancelled, QString::fromUtf8(E.what())};
    } catch (const EQuorix& E) {
        return {TQXRunResult::rkWarning, QString::fromUtf8(E.what())};
    } catch (const std::exception& E) {
        return {TQXRunResult::rkError, QString::fromUtf8(E.what())};
    } catch (...) {
        return {TQXRunResult::rkError, QStringLiteral("The operation ended with an unknown error.")};
    }
}

void TQXOperationRunner::Done(const TQXRunResult& Result) {
    // Skipped when Wait has already joined; otherwise the worker posted Done as its last act, so
    // this join returns promptly.
    if (FWorker.joinable()) FWorker.join();
    FRunning = false;
    // A request that came after the work's last check would otherwise cancel the next run.
    FList.CancelFlag().Reset();
    // Taking the callback out first lets OnDone call Run and store a new FOnDone without it being
    // cleared afterwards. The reset on the next line leaves FOnDone empty rather than in a
    // moved-from state.
    const auto OnDone = std::move(FOnDone);
    FOnDone = nullptr;
    emit Finished(Result);
    if (OnDone) OnDone(Result);
}

void TQXOperationRunner::Start(int64_t Total) {
    FPosition = FPostedPosition = 0;
    FTextPending = false;
    FPendingText.clear();
    // The first step or text of an operation shows at once.
    FLastPost = std::chrono::steady_clock::now() - ProgressInterval;
    QMetaObject::invokeMethod(this, [this, Total] { emit ProgressStarted(Total); }, Qt::QueuedConnection);
}

void TQXOperationRunner::Step(int64_t Step) {
    FPosition += Step;
    PostPending(false);
}

void TQXOperationRunner::Text(const std::string& Text) {
    FPendingText = Text;
    FTextPending = true;
    PostPending(false);
}

void TQXOperationRunner::Stop(bool WUD, int64_t Count) {
    PostPending(true);
    QMetaObject::invokeMethod(this, [this, WUD, Count] { emit ProgressStopped(WUD, Count); }, Qt::QueuedConnection);
}

void TQXOperationRunner::PostPending(bool Force) {
    const auto Now = std::chrono::steady_clock::now();
    // Example: steps arrive at 0, 10 and 20 ms. The first is posted at once, because Start set
    // FLastPost one interval back; the other two are summed and show at the next step 30 ms or
    // more later, or at Stop, which forces a post.
    if (!Force && Now - FLastPost < ProgressInterval) return;
    FLastPost = Now;
    if (FTextPending) {
        FTextPending = false;
        QMetaObject::invokeMethod(
            this, [this, Text = QString::fromStdString(FPendingText)] { emit ProgressText(Text); },
            Qt::QueuedConnection);
    }
    // The absolute sum is posted only when it has moved, so a forced post with no new steps sends
    // no ProgressMoved.
    if (FPosition != FPostedPosition) {
        FPostedPosition = FPosition;
        QMetaObject::invokeMethod(
            this, [this, Position = FPosition] { emit ProgressMoved(Position); }, Qt::QueuedConnection);
    }
}
