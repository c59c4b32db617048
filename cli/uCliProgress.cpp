/*
 * Draws a throttled one-line progress bar on stderr by installing lambdas on the list's progress
 * events. Start resets the counters, steps add to them, text changes the label, and either stop
 * event wipes the line. The lambdas capture this, so the object must outlive any event the list
 * fires.
 */
#include "cli/uCliProgress.h"

#include <cstdio>
#include <unistd.h>

#include "engine/uQuorix.h"

TCliProgress::TCliProgress(TQXList& List, bool Enabled) {
    FActive = Enabled && ::isatty(STDERR_FILENO);
    if (!FActive) return;
    List.OnStartProgress = [this](int64_t Total) {
        FTotal = Total;
        FDone = 0;
        Draw(true);
    };
    List.OnProgress = [this](int64_t Step) {
        FDone += Step;
        Draw(false);
    };
    List.OnProgressText = [this](const std::string& Text) {
        FText = Text;
        Draw(false);
    };
    List.OnStopProgress = List.OnStopProgressWUD = [this](int64_t) { Clear(); };
}

TCliProgress::~TCliProgress() {
    if (FActive) Clear();
}

void TCliProgress::Draw(bool Force) {
    auto Now = std::chrono::steady_clock::now();
    // Unforced redraws come at most every 100 ms; the start event forces one.
    if (!Force && Now - FLastDraw < std::chrono::milliseconds(100)) return;
    FLastDraw = Now;
    const int Width = 30;
    // With FDone 15 of FTotal 60, Part is 0.25, which draws 7 '#' of 30 and " 25%".
    double Part = FTotal > 0 ? std::min(1.0, double(FDone) / double(FTotal)) : 0.0;
    int Filled = int(Part * Width);
    // Keeps the last 37 characters behind "...", so the label never exceeds 40.
    std::string Name = FText.size() > 40 ? "..." + FText.substr(FText.size() - 37) : FText;
    std::fprintf(stderr, "\r[%s%s] %3d%% %-40s", std::string(size_t(Filled), '#').c_str(),
                 std::string(size_t(Width - Filled), ' ').c_str(), int(Part * 100), Name.c_str());
    std::fflush(stderr);
}

void TCliProgress::Clear() {
    // Blanks 80 columns and returns the cursor to the line start.
    std::fprintf(stderr, "\r%80s\r", "");
    std::fflush(stderr);
}
