#include "base/uOrderedWork.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct TSlot {
    std::string Bytes;
    std::exception_ptr Error;
    size_t Piece = SIZE_MAX; // the piece it holds once made
};

} // namespace

void TQXOrderedWork::Run(size_t Count, int Workers, const TMake& Make, const TUse& Use) {
    if (Count == 0) return;
    const size_t Threads = std::min(size_t(std::max(Workers, 1)), Count);
    auto Serial = [&] {
        std::string Bytes;
        for (size_t Piece = 0; Piece < Count; ++Piece) {
            Bytes.clear();
            Make(Piece, Bytes);
            Use(Piece, Bytes);
        }
    };
    if (Threads == 1) return Serial(); // no thread but the caller's
    // Piece k lives in slot k % Slots; it is made only once piece k - Slots was used.
    const size_t Slots = 2 * Threads;
    std::vector<TSlot> Ring(Slots);
    std::mutex Lock;
    std::condition_variable Changed;
    size_t NextToMake = 0, Used = 0;
    bool Stop = false;

    auto Work = [&] {
        std::unique_lock<std::mutex> Guard(Lock);
        for (;;) {
            Changed.wait(Guard, [&] { return Stop || NextToMake >= Count || NextToMake < Used + Slots; });
            if (Stop || NextToMake >= Count) return;
            const size_t Piece = NextToMake++;
            TSlot& Slot = Ring[Piece % Slots];
            Guard.unlock();
            std::exception_ptr Error;
            Slot.Bytes.clear();
            try {
                Make(Piece, Slot.Bytes);
            } catch (...) {
                Error = std::current_exception();
            }
            Guard.lock();
            Slot.Error = Error;
            Slot.Piece = Piece;
            if (Error) Stop = true; // nothing after it is used, so nothing after it is needed
            Changed.notify_all();
        }
    };
    std::vector<std::thread> Pool;
    for (size_t t = 0; t < Threads; ++t) {
        try {
            Pool.emplace_back(Work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer do the work
        }
    }
    if (Pool.empty()) return Serial();
    auto Finish = [&] {
        {
            std::lock_guard<std::mutex> Guard(Lock);
            Stop = true;
        }
        Changed.notify_all();
        for (std::thread& Thread : Pool) Thread.join();
    };
    try {
        for (; Used < Count; ) {
            TSlot& Slot = Ring[Used % Slots];
            {
                std::unique_lock<std::mutex> Guard(Lock);
                // A stop for a later piece still lets the pieces before it be made and used.
                Changed.wait(Guard, [&] { return Slot.Piece == Used || (Stop && NextToMake <= Used); });
                if (Slot.Piece != Used) break; // stopped by the caller's side before this piece
            }
            if (Slot.Error) std::rethrow_exception(Slot.Error);
            Use(Used, Slot.Bytes);
            std::lock_guard<std::mutex> Guard(Lock);
            ++Used;
            Changed.notify_all();
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}
