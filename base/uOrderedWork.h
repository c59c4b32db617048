#pragma once
// Numbered pieces of output made on worker threads and used in order on the calling thread, such
// as the rows of a large file formatted in parallel while the caller writes the ones before.
#include <cstddef>
#include <functional>
#include <string>

class TQXOrderedWork {
public:
    using TMake = std::function<void(size_t Piece, std::string& Out)>;
    using TUse = std::function<void(size_t Piece, std::string& Bytes)>;

    // Runs Make for pieces 0 .. Count-1 on Workers threads and Use for each on the calling thread,
    // in order, with at most two pieces per worker made ahead of use. Out comes empty (with the
    // capacity of an earlier piece). The first error in piece order (of Make or Use) ends the run
    // once the workers stopped, and is rethrown: no piece after it is used. One worker: all on the
    // calling thread.
    static void Run(size_t Count, int Workers, const TMake& Make, const TUse& Use);
};
