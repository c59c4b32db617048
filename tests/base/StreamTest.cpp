#include <gtest/gtest.h>

#include <system_error>

#include "TestUtil.h"
#include "base/uStream.h"

using namespace QXTest;

namespace {

// Bytes that differ from their neighbours, so that a read from a wrong offset shows.
TBytes Pattern(size_t Size) {
    TBytes Bytes(Size);
    for (size_t i = 0; i < Size; ++i) Bytes[i] = uint8_t((i * 7 + i / 251) % 256);
    return Bytes;
}

} // namespace

// Reads through the window: forward runs, jumps back and far ahead, pieces at the window's edges.
TEST(InputFileWindow, EveryReadGivesTheBytesAtItsOffset) {
    TTempDir Dir;
    const size_t Window = TQXInputFile::WindowSize;
    const TBytes Bytes = Pattern(3 * Window + 1234);
    WriteFile(Dir / "f.bin", Bytes);
    TQXInputFile File(Dir / "f.bin");
    struct TCase {
        int64_t Offset;
        size_t Size;
    };
    const TCase Cases[] = {
        {0, 10},          {10, 50},      {Window - 3, 8},     {Window + 100, 4},    {5, 3},  // back to the start
        {2 * Window, 1}, {100, 4096},   {Window * 3, 1234},   {int64_t(Bytes.size()), 0},
        {Window * 3 - 8, 16}, {0, Window}, {17, Window},
    };
    for (const TCase& C : Cases) {
        const uint8_t* Got = File.Read(C.Offset, C.Size);
        EXPECT_TRUE(std::equal(Got, Got + C.Size, Bytes.begin() + C.Offset)) << "at " << C.Offset << " size " << C.Size;
    }
    TBytes Copy(2 * Window + 7);
    File.CopyTo(Window / 2, Copy.data(), Copy.size());
    EXPECT_TRUE(std::equal(Copy.begin(), Copy.end(), Bytes.begin() + int64_t(Window / 2))) << "a copy larger than the window";
}

TEST(InputFileWindow, ReadsBeyondTheEndThrow) {
    TTempDir Dir;
    WriteFile(Dir / "f.bin", Pattern(100));
    TQXInputFile File(Dir / "f.bin");
    EXPECT_THROW(File.Read(90, 11), std::system_error);
    EXPECT_THROW(File.Read(200, 1), std::system_error);
    EXPECT_THROW(File.Read(-1, 1), std::system_error);
    EXPECT_EQ(File.Read(90, 10)[9], Pattern(100)[99]) << "a failed read leaves the file readable";
    TBytes Copy(50);
    EXPECT_THROW(File.CopyTo(60, Copy.data(), Copy.size()), std::system_error);
}

// Bytes written in place, copied and written directly reach the file in the order they were given.
TEST(OutputFile, InPlaceAndLargeWritesKeepTheirOrder) {
    TTempDir Dir;
    const TBytes Large = Pattern(3 * TQXInputFile::WindowSize + 5);
    WriteFile(Dir / "in.bin", Large);
    TBytes Expected;
    {
        TQXOutputFile Out(Dir / "out.bin");
        TQXInputFile In(Dir / "in.bin");
        for (int Round = 0; Round < 3; ++Round) {
            char* At = Out.Reserve(700000);
            std::memcpy(At, "abc", 3);
            Out.Commit(At + 3);
            Append(Expected, std::string("abc"));
            Out.Write(Large.data(), Large.size()); // larger than the buffer
            Append(Expected, Large);
            Out.CopyFrom(In, 11, int64_t(Large.size()) - 11);
            AppendRaw(Expected, Large.data() + 11, Large.size() - 11);
        }
        EXPECT_EQ(Out.Position(), int64_t(Expected.size()));
        Out.Close();
    }
    EXPECT_TRUE(ReadFile(Dir / "out.bin") == Expected);
}
