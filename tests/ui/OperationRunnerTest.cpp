// Long operations on a worker thread: the order and thread of what the UI hears, how failures map,
// cancelling a real scan, one run at a time, and shutting down while a run goes on.
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/TestUtil.h"
#include "engine/uQuorix.h"
#include "ui/uOperationRunner.h"

using namespace QXTest;

namespace {

// Records every signal of a runner as one line, and whether each came on the UI thread.
struct TRecorder {
    // The lambdas are connected without a context object, so they run in whatever thread emits the
    // signal; OffThread therefore catches any signal the runner emits off the UI thread. The
    // lambdas capture Note by copy, and Note captures this, so the recorder must outlive the
    // runner's emissions.
    explicit TRecorder(TQXOperationRunner& Runner) {
        auto Note = [this](const QString& Line) {
            Events << Line;
            if (QThread::currentThread() != qApp->thread()) OffThread = true;
        };
        QObject::connect(&Runner, &TQXOperationRunner::ProgressStarted, [=](qint64 Total) {
            Note(QString("Started %1").arg(Total));
        });
        QObject::connect(&Runner, &TQXOperationRunner::ProgressMoved, [=](qint64 Position) {
            Note(QString("Moved %1").arg(Position));
        });
        QObject::connect(&Runner, &TQXOperationRunner::ProgressText, [=](const QString& Text) {
            Note("Text " + Text);
        });
        QObject::connect(&Runner, &TQXOperationRunner::ProgressStopped, [=](bool WUD, qint64 Count) {
            // The bool is formatted as 1 or 0, so Stop(true, 5) is recorded as "Stopped 1 5".
            Note(QString("Stopped %1 %2").arg(WUD).arg(Count));
        });
        QObject::connect(&Runner, &TQXOperationRunner::Finished, [=](const TQXRunResult& Result) {
            // Kind is printed as its integer; rkOk with an empty message is recorded as "Finished
            // 0 " with a trailing space.
            Note(QString("Finished %1 %2").arg(Result.Kind).arg(Result.Message));
        });
    }
    QStringList Events;
    bool OffThread = false;
};

// Blocks the worker in the listener's Start until the UI side lets it go on.
struct TStartGate : IQXProgressListener {
    std::atomic<bool> Open{false};
    void Start(int64_t) override {
        // The worker polls every millisecond for up to 10000 tries, about ten seconds, and then
        // returns even if the gate was never opened, so a test cannot hang here forever.
        for (int i = 0; i < 10000 && !Open; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Step(int64_t) override {}
    void Text(const std::string&) override {}
    void Stop(bool, int64_t) override {}
};

// Files of many strings, so that a scan has work to cancel.
void WriteFolder(const std::string& Folder) {
    for (int f = 0; f < 8; ++f) {
        TBytes Bytes;
        // Eight files of 2000 string fields each; the last text written is "file7text1999", which
        // the cancel test reads back.
        for (int i = 0; i < 2000; ++i) Append(Bytes, StringField("file" + std::to_string(f) + "text" + std::to_string(i)));
        WriteFile(Folder + "/f" + std::to_string(f) + ".dat", Bytes);
    }
}

} // namespace

class OperationRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void ReportsInOrderOnTheUiThread() {
        TTempDir Dir;
        auto List = NewList(Dir);
        TQXOperationRunner Runner(*List);
        TRecorder Recorder(Runner);
        QStringList DoneSeen;
        std::thread::id WorkThread;
        // Run returns true when it accepts the work. The work runs on another thread, and the
        // second lambda is OnDone, called with the result once the run has ended.
        QVERIFY(Runner.Run(
            [&] {
                WorkThread = std::this_thread::get_id();
                TQXProgress& Progress = List->Progress();
                Progress.Start(100);
                Progress.Step(30);
                Progress.Text("/data/a.dat");
                Progress.Step(70);
                Progress.Stop(true, 5);
            },
            [&](const TQXRunResult& Result) {
                DoneSeen = Recorder.Events;
                QCOMPARE(Result.Kind, TQXRunResult::rkOk);
                // By the time OnDone runs, the runner already reports that it is idle.
                QVERIFY(!Runner.Running());
            }));
        // Running is already true right after Run returns, before any progress reaches the UI.
        QVERIFY(Runner.Running());
        // Wait returns only after Finished and OnDone have been delivered, since the checks below
        // depend on both.
        Runner.Wait();
        QVERIFY(!Runner.Running());
        QVERIFY(WorkThread != std::this_thread::get_id());
        QVERIFY(!Recorder.OffThread);
        // Steps may be summed, but the final position always arrives before the stop.
        QCOMPARE(Recorder.Events.first(), QString("Started 100"));
        QVERIFY(Recorder.Events.contains("Text /data/a.dat"));
        // The last three events are the final position, the stop and the finish, in that order;
        // rkOk is 0 and the message is empty.
        QCOMPARE(Recorder.Events.mid(Recorder.Events.size() - 3),
                 (QStringList{"Moved 100", "Stopped 1 5", "Finished 0 "}));
        // OnDone runs after Finished.
        QCOMPARE(DoneSeen, Recorder.Events);
    }

    void CoalescesStepsButDeliversTheFinalPosition() {
        TTempDir Dir;
        auto List = NewList(Dir);
        List->Progress().SetBatch(1);
        TQXOperationRunner Runner(*List);
        QSignalSpy Moved(&Runner, &TQXOperationRunner::ProgressMoved);
        const int64_t Steps = 200000;
        // Elapsed is measured on the worker itself, so it covers only the steps and not the time
        // before delivery.
        std::chrono::steady_clock::duration Elapsed{};
        Runner.Run([&] {
            const auto Begin = std::chrono::steady_clock::now();
            List->Progress().Start(Steps);
            for (int64_t i = 0; i < Steps; ++i) List->Progress().Step(1);
            List->Progress().Stop(false, 0);
            Elapsed = std::chrono::steady_clock::now() - Begin;
        });
        Runner.Wait();
        // One at the first step, then at most one per interval, and the final one.
        const auto Intervals = Elapsed / TQXOperationRunner::ProgressInterval;
        QVERIFY2(Moved.count() <= Intervals + 2, qPrintable(QString::number(Moved.count())));
        QCOMPARE(Moved.last().at(0).toLongLong(), Steps);
    }

    void ExceptionsMapToKinds() {
        TTempDir Dir;
        auto List = NewList(Dir);
        TQXOperationRunner Runner(*List);
        struct TCase {
            std::function<void()> Work;
            TQXRunResult::TKind Kind;
            QString Message;
        };
        // EQuorix maps to a warning, EQuorixError to an error, and EQuorixCancelled to a cancel.
        // Any other std::exception becomes an error carrying its what() text, with the UTF-8 "é"
        // intact, and a thrown non-exception becomes an error with a fixed message.
        const std::vector<TCase> Cases{
            {[] {}, TQXRunResult::rkOk, ""},
            {[] { throw EQuorix("File(s) not found."); }, TQXRunResult::rkWarning, "File(s) not found."},
            {[] { throw EQuorixError("Text item not in range of file data."); }, TQXRunResult::rkError,
             "Text item not in range of file data."},
            {[] { throw EQuorixCancelled("Scan cancelled."); }, TQXRunResult::rkCancelled, "Scan cancelled."},
            {[] { throw std::runtime_error("Disk full: é"); }, TQXRunResult::rkError, "Disk full: é"},
            {[] { throw 42; }, TQXRunResult::rkError, "The operation ended with an unknown error."},
        };
        for (const TCase& Case : Cases) {
            // The spy is created per case, so each count covers only that case's run.
            QSignalSpy Finished(&Runner, &TQXOperationRunner::Finished);
            // "not called" makes the message compare fail if OnDone is skipped, even in the rkOk
            // case.
            TQXRunResult Seen{TQXRunResult::rkOk, "not called"};
            QVERIFY(Runner.Run(Case.Work, [&](const TQXRunResult& Result) { Seen = Result; }));
            Runner.Wait();
            QCOMPARE(Finished.count(), 1);
            const auto Emitted = Finished.first().at(0).value<TQXRunResult>();
            QCOMPARE(Emitted.Kind, Case.Kind);
            QCOMPARE(Emitted.Message, Case.Message);
            QCOMPARE(Seen.Kind, Case.Kind);
            QCOMPARE(Seen.Message, Case.Message);
        }
    }

    void CancelDuringAScanLeavesTheStoreAlone() {
        TTempDir Dir;
        WriteFolder(Dir / "old");
        WriteFolder(Dir / "new");
        auto List = NewList(Dir);
        // The first scan fills the list's store; its text count and ScanDir are the baseline that
        // the cancelled scan must leave untouched.
        List->ScanPath(Dir / "old/", false);
        const int64_t Texts = List->GetTextCount(false);
        const std::string ScanDir = List->ScanDir();
        QVERIFY(Texts > 0);

        TQXOperationRunner Runner(*List);
        TStartGate Gate;
        // While the gate is in the listener list, the worker's Start call blocks until the UI side
        // has cancelled, so the scan cannot run past its start before the cancel is set.
        List->Progress().AddListener(&Gate);
        // Cancel as soon as the UI hears that the scan began; the worker waits for it in the gate.
        connect(&Runner, &TQXOperationRunner::ProgressStarted, [&] {
            Runner.Cancel();
            Gate.Open = true;
        });
        QSignalSpy Finished(&Runner, &TQXOperationRunner::Finished);
        bool Swapped = false;
        // The new scan writes into a separate store, and only OnDone swaps it in, skipping the
        // swap on a cancel; that is why the list stays as it was.
        std::unique_ptr<TQXStore> Store = List->NewStore(false);
        Runner.Run([&] { List->ScanPathInto(*Store, Dir / "new/"); },
                   [&](const TQXRunResult& Result) {
                       if (Result.Kind != TQXRunResult::rkCancelled) {
                           List->SwapStore(std::move(Store));
                           Swapped = true;
                       }
                   });
        // QSignalSpy::wait processes events for up to 20 s, which is how ProgressStarted reaches
        // the handler above.
        QVERIFY(Finished.wait(20000));
        // Removing the gate keeps the next run from waiting in it.
        List->Progress().RemoveListener(&Gate);
        QCOMPARE(Finished.first().at(0).value<TQXRunResult>().Kind, TQXRunResult::rkCancelled);
        QVERIFY(!Swapped);
        QCOMPARE(List->GetTextCount(false), Texts);
        QCOMPARE(List->ScanDir(), ScanDir);

        // The cancel was used up: the next run scans the new folder to its end.
        Runner.Run([&] { List->ScanPath(Dir / "new/", false); });
        Runner.Wait();
        // The value read back is the last string written to the last file, so the second scan
        // reached its end.
        QCOMPARE(std::string(List->GetTextData(7, 1999).Value.View()), std::string("file7text1999"));
    }

    void ACancelThatStopsNothingDoesNotCancelTheNextRun() {
        TTempDir Dir;
        auto List = NewList(Dir);
        TQXOperationRunner Runner(*List);
        QSignalSpy Finished(&Runner, &TQXOperationRunner::Finished);
        auto Checking = [&] { List->Progress().CheckCancel("Test"); };
        // While idle.
        Runner.Cancel();
        Runner.Run(Checking);
        Runner.Wait();
        // After the work's last check, before the UI heard that it ended.
        std::atomic<bool> Returning{false};
        Runner.Run([&] { Returning = true; });
        while (!Returning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY(Runner.Running());
        Runner.Cancel();
        Runner.Wait();
        Runner.Run(Checking);
        Runner.Wait();
        // Three runs finished and none of them was cancelled: a cancel made while idle, or after
        // the work's last check, does not carry over into the next run.
        QCOMPARE(Finished.count(), 3);
        for (const QList<QVariant>& Signal : Finished) QCOMPARE(Signal.at(0).value<TQXRunResult>().Kind, TQXRunResult::rkOk);
    }

    void OneRunAtATime() {
        TTempDir Dir;
        auto List = NewList(Dir);
        TQXOperationRunner Runner(*List);
        std::atomic<bool> Release{false};
        bool SecondRan = false;
        QVERIFY(Runner.Run([&] {
            while (!Release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
        // A second Run while the first is busy returns false, and neither its work nor its OnDone
        // is ever called.
        QVERIFY(!Runner.Run([&] { SecondRan = true; }, [&](const TQXRunResult&) { SecondRan = true; }));
        Release = true;
        Runner.Wait();
        QVERIFY(!SecondRan);
        // Finished: a run may start again, also from inside OnDone.
        bool Chained = false;
        // Inside OnDone the runner is already idle, so a new Run is accepted there.
        QVERIFY(Runner.Run([] {}, [&](const TQXRunResult&) { QVERIFY(Runner.Run([&] { Chained = true; })); }));
        Runner.Wait();
        // The first Wait covers the outer run, during whose OnDone the chained run starts; the
        // second Wait covers the chained run.
        Runner.Wait();
        QVERIFY(Chained);
    }

    void DestroyingWhileRunningCancelsAndJoins() {
        TTempDir Dir;
        auto List = NewList(Dir);
        std::atomic<bool> Began{false}, Ended{false};
        bool DoneCalled = false;
        {
            TQXOperationRunner Runner(*List);
            Runner.Run(
                [&] {
                    Began = true;
                    try {
                        // Stands for an operation that checks its cancel flag now and then.
                        for (;;) {
                            List->Progress().CheckCancel("Test");
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }
                    } catch (...) {
                        Ended = true;
                        // The exception is rethrown so the runner sees the cancel; Ended proves
                        // the loop left through CheckCancel.
                        throw;
                    }
                },
                [&](const TQXRunResult&) { DoneCalled = true; });
            // The runner is destroyed only once the worker is inside its loop, so the destructor
            // meets a run that is still going.
            QTRY_VERIFY(Began.load());
        }
        // Ended is already true right after the destructor, so destruction cancels the work and
        // waits for the thread to end.
        QVERIFY(Ended.load());
        QVERIFY(!DoneCalled);
        // Processing events delivers anything still queued, and OnDone is still not called.
        QCoreApplication::processEvents();
        QVERIFY(!DoneCalled);
        // The list is left ready for the next operation.
        QVERIFY(!List->CancelFlag().IsSet());
    }
};

QTEST_MAIN(OperationRunnerTest)
#include "OperationRunnerTest.moc"
