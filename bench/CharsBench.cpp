// The character sets frame over the whole Unicode table of the bundled data: opening it, expanding
// the largest block, scrolling through it, and checking 60 000 code points by a mouse drag, each
// up to the next paint of the grid.
// Usage: quorix_chars_bench [RUNS (default 5)]; runs on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/uPaintCounter.h"
#include "engine/uQuorix.h"
#include "ui/fUcd.h"
#include "ui/uUcdModel.h"
#include "ui/uUcdView.h"

namespace {

double Millis(const std::chrono::steady_clock::time_point& Start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

void SendMouse(QWidget* Target, QEvent::Type Type, QPoint Pos) {
    const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent Event(Type, Pos, Target->mapToGlobal(Pos), Button, Qt::LeftButton, {});
    QApplication::sendEvent(Target, &Event);
}

// The largest block: the one with the most rows.
QModelIndex LargestBlock(const TQXUcdModel& Model) {
    QModelIndex Largest;
    for (int Row = 0; Row < Model.rowCount(); ++Row)
        if (!Largest.isValid() || Model.rowCount(Model.index(Row, 0)) > Model.rowCount(Largest)) Largest = Model.index(Row, 0);
    return Largest;
}

struct TTimes {
    std::vector<double> Open, Expand, Scroll, Drag;
};

void Report(const char* What, std::vector<double> Times, double Target) {
    std::sort(Times.begin(), Times.end());
    std::printf("%-52s %8.1f ms median, %8.1f ms worst (target < %.0f)\n", What, Times[Times.size() / 2], Times.back(), Target);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // A configuration folder of the run's own: the Unicode caches are made there from the bundled data.
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("quorix-chars-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    int Status = 0;
    {
        TQXList List((Dir / "quorix.cfg").string());
        List.LoadData();
        TQXCharList& Chars = List.CharList();
        std::printf("table: %u code points in %zu blocks\n", Chars.Count(), Chars.Blocks().size());
        // Fonts, the platform plugin and the style load on the first widget shown; that is the
        // program's cost, not the frame's.
        {
            QLabel Warm("Xg");
            Warm.show();
            Warm.grab();
        }
        QCoreApplication::processEvents();

        TTimes Times;
        for (int Run = 0; Run < Runs; ++Run) {
            Chars.SetCharRange(csUnchecked, {TQXCharRange::Create(0, Chars.Count() - 1)}, qxcAny);
            auto Start = std::chrono::steady_clock::now();
            auto Frame = std::make_unique<TfrmUcd>(nullptr, &List);
            Frame->resize(1400, 900);
            TQXUcdView* View = Frame->vstUcd;
            TPaintCounter Painted;
            View->viewport()->installEventFilter(&Painted);
            Frame->UpdateCheck();
            Frame->show();
            // The drag follows the mouse only while the grid has the focus.
            QApplication::setActiveWindow(Frame.get());
            if (!WaitForPaint(Painted, 0)) return std::fprintf(stderr, "the frame was never painted\n"), 1;
            Times.Open.push_back(Millis(Start));
            if (Run == 0) std::printf("rows in the grid: %d blocks\n", Frame->UcdModel->rowCount());

            const QModelIndex Block = LargestBlock(*Frame->UcdModel);
            int Before = Painted.Count;
            Start = std::chrono::steady_clock::now();
            View->expand(Block);
            View->scrollTo(Block, QAbstractItemView::PositionAtTop);
            if (!WaitForPaint(Painted, Before)) return std::fprintf(stderr, "the expanded block was never painted\n"), 1;
            Times.Expand.push_back(Millis(Start));
            if (Run == 0) std::printf("largest block: %s, %d rows\n", qPrintable(Block.data().toString()), Frame->UcdModel->rowCount(Block));

            // Ten jumps through the block, each painted.
            QScrollBar* Bar = View->verticalScrollBar();
            for (int Step = 1; Step <= 10; ++Step) {
                Before = Painted.Count;
                Start = std::chrono::steady_clock::now();
                Bar->setValue(Bar->minimum() + (Bar->maximum() - Bar->minimum()) * Step / 10);
                if (!WaitForPaint(Painted, Before)) return std::fprintf(stderr, "a scroll was never painted\n"), 1;
                Times.Scroll.push_back(Millis(Start));
            }

            // A drag from the block's first cell to the cell 60 000 code points on.
            const UCS4Char First = Frame->UcdModel->BlockOf(Block).First(), Last = First + 59999;
            View->scrollTo(Frame->UcdModel->FindRow(First), QAbstractItemView::PositionAtTop);
            QCoreApplication::processEvents();
            const QPoint From = View->visualRect(Frame->UcdModel->FindRow(First, TQXUcdModel::ColFirstChar)).center();
            SendMouse(View->viewport(), QEvent::MouseButtonPress, From);
            View->scrollTo(Frame->UcdModel->FindRow(Last), QAbstractItemView::PositionAtBottom);
            QCoreApplication::processEvents();
            const QPoint To = View->visualRect(Frame->UcdModel->FindRow(Last, TQXUcdModel::ColFirstChar + int(Last % 16))).center();
            SendMouse(View->viewport(), QEvent::MouseMove, To);
            QCoreApplication::processEvents();
            Before = Painted.Count;
            Start = std::chrono::steady_clock::now();
            SendMouse(View->viewport(), QEvent::MouseButtonRelease, To);
            if (!WaitForPaint(Painted, Before)) return std::fprintf(stderr, "the drag was never painted\n"), 1;
            Times.Drag.push_back(Millis(Start));
            int Checked = 0;
            for (UCS4Char CP = 0; CP < Chars.Count(); ++CP) Checked += Chars.GetChecked(CP);
            if (Checked != 60000) {
                std::fprintf(stderr, "the drag checked %d code points, not 60000\n", Checked);
                Status = 1;
            }
            if (Run == 0 && qEnvironmentVariableIsSet("QUORIX_GRAB_DIR"))
                Frame->grab().save(qEnvironmentVariable("QUORIX_GRAB_DIR") + "/UcdFrame-Drag.png");
        }
        Report("create, load the lists, show, paint", Times.Open, 50);
        Report("expand the largest block and paint", Times.Expand, 50);
        Report("scroll a tenth of the block and paint", Times.Scroll, 50);
        Report("release a drag over 60 000 code points and paint", Times.Drag, 100);
    }
    std::error_code Error;
    std::filesystem::remove_all(Dir, Error);
    return Status;
}
