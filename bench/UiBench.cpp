// The result frame over a scanned corpus: showing it with every file expanded and painting the
// first screen, jumping to the last string, and the memory the frame adds per string.
// Usage: quorix_ui_bench CORPUS_DIR [RUNS (default 3)]; runs on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/uPaintCounter.h"
#include "engine/uQuorix.h"
#include "ui/fResult.h"
#include "ui/uResultModel.h"

namespace {

int64_t ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    int64_t Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * sysconf(_SC_PAGESIZE);
}

// The last string row: the last child of the last file with children, or the last file row.
QModelIndex LastStringRow(const QAbstractItemModel& Model) {
    for (int File = Model.rowCount() - 1; File >= 0; --File) {
        const QModelIndex Node = Model.index(File, TQXResultModel::colText);
        const int Children = Model.rowCount(Node.siblingAtColumn(0));
        if (Children > 0) return Model.index(Children - 1, TQXResultModel::colText, Node.siblingAtColumn(0));
        if (File == Model.rowCount() - 1) return Node;
    }
    return {};
}

double Seconds(const std::chrono::steady_clock::time_point& Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [RUNS]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const std::string Corpus = argv[1];
    const int Runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    // A configuration folder of the run's own (the Unicode caches live beside the file), so the bench
    // never reads or touches another's.
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("quorix-ui-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    const std::filesystem::path Cfg = Dir / "quorix.cfg";
    int Status = 0;
    {
        TQXList List(Cfg.string());
        List.LoadData();
        List.Options().SetValue(qxoSearchDepth, 1);
        // The characters of bench/run.sh's scans (--chars 0020-007E).
        TQXCharList& Chars = List.CharList();
        Chars.SetCharRange(csUnchecked, {TQXCharRange::Create(0, Chars.Count() - 1)}, qxcAny);
        Chars.SetCharRange(csChecked, {TQXCharRange::Create(0x20, 0x7E)}, qxcAny);
        const auto ScanStart = std::chrono::steady_clock::now();
        List.ScanPath(Corpus.back() == '/' ? Corpus : Corpus + "/", false);
        const int64_t Strings = List.GetTextCount(false);
        std::printf("corpus: %d files, %lld strings (scanned in %.2f s)\n", List.Count(), (long long)Strings,
                    Seconds(ScanStart));

        // Fonts, the platform plugin and the style load on the first widget shown; that is the
        // program's cost, not the frame's.
        {
            QLabel Warm("Xg");
            Warm.show();
            Warm.grab();
        }
        QCoreApplication::processEvents();

        double BestShow = 1e9, BestJump = 1e9, FirstShow = 0, FirstJump = 0;
        int64_t Added = 0;
        for (int Run = 0; Run < Runs; ++Run) {
            const int64_t RssBefore = ResidentBytes();
            auto Start = std::chrono::steady_clock::now();
            auto Frame = std::make_unique<TfrmResult>(nullptr, &List);
            Frame->resize(1000, 700);
            TPaintCounter Painted;
            Frame->vstResult->viewport()->installEventFilter(&Painted);
            Frame->vstResultReload();
            Frame->show();
            if (!WaitForPaint(Painted, 0)) {
                std::fprintf(stderr, "the frame was never painted\n");
                return 1;
            }
            const double Show = Seconds(Start);
            if (Run == 0) {
                Added = ResidentBytes() - RssBefore;
                std::printf("rows in the view: %lld (every file expanded)\n", (long long)Frame->vstResult->visibleRowCount());
            }

            const QModelIndex Last = LastStringRow(*Frame->ResultModel);
            const int Before = Painted.Count;
            Start = std::chrono::steady_clock::now();
            Frame->vstResult->scrollTo(Last);
            Frame->vstResult->viewport()->update();
            if (!WaitForPaint(Painted, Before)) {
                std::fprintf(stderr, "the jump to the last string was never painted\n");
                return 1;
            }
            const double Jump = Seconds(Start);
            if (!Frame->vstResult->viewport()->rect().contains(Frame->vstResult->visualRect(Last))) {
                std::fprintf(stderr, "the last string is not in view after the jump\n");
                Status = 1;
            }
            // A picture of the end of the corpus, to look at: QUORIX_GRAB_DIR names the folder.
            if (Run == 0 && qEnvironmentVariableIsSet("QUORIX_GRAB_DIR"))
                Frame->grab().save(qEnvironmentVariable("QUORIX_GRAB_DIR") + "/ResultFrame-Corpus.png");
            if (Run == 0) FirstShow = Show, FirstJump = Jump;
            BestShow = std::min(BestShow, Show);
            BestJump = std::min(BestJump, Jump);
        }
        std::printf("%-46s %8.3f s first, %8.3f s best of %d (target < 0.2)\n", "create, expand all, show, paint first screen",
                    FirstShow, BestShow, Runs);
        std::printf("%-46s %8.3f s first, %8.3f s best of %d (target < 0.05)\n", "scroll to the last string and paint", FirstJump,
                    BestJump, Runs);
        std::printf("%-46s %8.1f MB = %.1f bytes per string (target < 100)\n", "memory the shown frame adds", double(Added) / 1e6,
                    Strings > 0 ? double(Added) / double(Strings) : 0.0);
    }
    std::error_code Error;
    std::filesystem::remove_all(Dir, Error);
    return Status;
}
