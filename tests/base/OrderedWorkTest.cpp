/*
 * These tests check TQXOrderedWork::Run, which hands each piece index to a work callback that
 * fills a string, then passes each string to a use callback. The use callback must see the pieces
 * in index order for 1, 2 and 5 workers alike. When a callback throws, the run ends with that
 * error, and only the pieces before the failing one have been used.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/uOrderedWork.h"

namespace {

// Each piece gets its own text, such as "<7>", so a piece that is skipped, doubled or used out of
// order changes the joined string.
std::string PieceText(size_t Piece) { return "<" + std::to_string(Piece) + ">"; }

} // namespace

TEST(OrderedWork, PiecesAreUsedInOrderWhateverTheWorkers) {
    for (int Workers : {1, 2, 5}) {
        std::string Joined, Expected;
        for (size_t Piece = 0; Piece < 200; ++Piece) Expected += PieceText(Piece);
        TQXOrderedWork::Run(
            200, Workers,
            [](size_t Piece, std::string& Out) {
                // Every piece must start with an empty output string, even when a worker has
                // already filled strings for earlier pieces.
                EXPECT_TRUE(Out.empty());
                Out = PieceText(Piece);
            },
            [&](size_t, std::string& Bytes) { Joined += Bytes; });
        EXPECT_EQ(Joined, Expected) << Workers << " workers";
    }
}

// The error of the first failing piece is the one reported, after every piece before it was used
// and none after it.
TEST(OrderedWork, FirstErrorInPieceOrderEndsTheRun) {
    for (int Workers : {1, 3}) {
        std::vector<size_t> Used;
        try {
            TQXOrderedWork::Run(
                100, Workers,
                [](size_t Piece, std::string&) {
                    // Pieces 40 and 60 both fail. With three workers, piece 60 may fail first in
                    // time, yet the error of piece 40 is the one that must reach the caller.
                    if (Piece == 40 || Piece == 60) throw std::runtime_error("piece " + std::to_string(Piece));
                },
                [&](size_t Piece, std::string&) { Used.push_back(Piece); });
            FAIL() << "no error";
        } catch (const std::runtime_error& E) {
            EXPECT_STREQ(E.what(), "piece 40") << Workers << " workers";
        }
        ASSERT_EQ(Used.size(), 40u) << Workers << " workers";
        for (size_t i = 0; i < Used.size(); ++i) EXPECT_EQ(Used[i], i);
    }
    std::vector<size_t> Used;
    EXPECT_THROW(TQXOrderedWork::Run(
                     100, 3, [](size_t, std::string&) {},
                     [&](size_t Piece, std::string&) {
                         Used.push_back(Piece);
                         if (Piece == 7) throw std::logic_error("stop");
                     }),
                 std::logic_error);
    // The use callback throws at piece 7 after recording it, so pieces 0 through 7 were used:
    // eight entries.
    EXPECT_EQ(Used.size(), 8u) << "an error of the user ends the run there";
}
