#pragma once
// Waiting for a widget's next paint, for the benchmarks that time what the user sees.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

// Processes events until Counter has seen a paint more than Before; false after 10 s.
inline bool WaitForPaint(const TPaintCounter& Counter, int Before) {
    QElapsedTimer Timer;
    Timer.start();
    while (Counter.Count <= Before) {
        if (Timer.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
