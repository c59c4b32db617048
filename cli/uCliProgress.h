#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#include <chrono>
#include <cstdint>
#include <string>

class TQXList;

class TCliProgress {
public:
    // Hooks the engine's progress events; does nothing unless Enabled and stderr is a terminal.
    TCliProgress(TQXList& List, bool Enabled);
    ~TCliProgress();

private:
    void Draw(bool Force);
    void Clear();

    bool FActive = false;
    int64_t FTotal = 0;
    int64_t FDone = 0;
    std::string FText;
    std::chrono::steady_clock::time_point FLastDraw;
};
