#pragma once
// Runs one long engine operation at a time on a worker thread, so that the window keeps painting,
// and brings its progress and its outcome back to the UI thread.
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "base/uProgress.h"

class TQXList;

// How a run ended: the kind of exception the work threw, and its text.
struct TQXRunResult {
    enum TKind { rkOk, rkWarning /*EQuorix*/, rkError /*EQuorixError or other*/, rkCancelled /*EQuorixCancelled*/ };
    TKind Kind = rkOk;
    QString Message; // the exception's text (empty when rkOk)
};
Q_DECLARE_METATYPE(TQXRunResult)

// Every signal is emitted on the thread that owns the runner (the UI thread), in the order the
// engine reported. Steps are summed on the worker so that at most one ProgressMoved per
// ProgressInterval reaches the UI; the final position always comes before ProgressStopped.
class TQXOperationRunner : public QObject, private IQXProgressListener {
    Q_OBJECT
public:
    // Shortest time between two ProgressMoved (and two ProgressText) signals.
    static constexpr std::chrono::milliseconds ProgressInterval{30};

    // Listens to List.Progress() for its whole life.
    explicit TQXOperationRunner(TQXList& List, QObject* Parent = nullptr);
    // Cancels and joins a running operation; its pending signals and OnDone are dropped.
    ~TQXOperationRunner() override;
    TQXOperationRunner(const TQXOperationRunner&) = delete;
    TQXOperationRunner& operator=(const TQXOperationRunner&) = delete;

    // Starts Work on a worker thread; false (and nothing runs) while a run is going on. Work throws
    // as the engine does. When it has ended, Finished is emitted, then OnDone (if set) is called,
    // both on this object's thread; Running() is already false there, so either may start a run.
    bool Run(std::function<void()> Work, std::function<void(const TQXRunResult&)> OnDone = {});
    // Asks the running work to stop (the list's cancel flag); does nothing when idle, so that an
    // idle click never cancels the next operation.
    void Cancel();
    // From Run until Finished has been emitted.
    bool Running() const { return FRunning; }
    // Blocks until the running work has ended and its signals and OnDone have been delivered.
    void Wait();

signals:
    void ProgressStarted(qint64 Total);
    void ProgressMoved(qint64 Position); // absolute position since ProgressStarted
    void ProgressText(const QString& Text);
    void ProgressStopped(bool WUD, qint64 Count);
    void Finished(const TQXRunResult& Result);

private:
    // The listener, called on the thread that runs an operation.
    void Start(int64_t Total) override;
    void Step(int64_t Step) override;
    void Text(const std::string& Text) override;
    void Stop(bool WUD, int64_t Count) override;
    // Posts what has changed since the last post when the interval has passed (or Force).
    void PostPending(bool Force);
    // On this object's thread, once the worker has posted its result.
    void Done(const TQXRunResult& Result);
    static TQXRunResult Execute(const std::function<void()>& Work);

    TQXList& FList;
    std::thread FWorker;
    std::function<void(const TQXRunResult&)> FOnDone;
    bool FRunning = false;

    // Touched only by the thread that runs the operation.
    int64_t FPosition = 0;
    int64_t FPostedPosition = 0;
    std::string FPendingText;
    bool FTextPending = false;
    std::chrono::steady_clock::time_point FLastPost;
};
