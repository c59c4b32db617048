#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestUtil.h"

using namespace QXTest;

namespace {

// What a window paints: every record and every text of the store.
std::string Paint(const TQXList& List) {
    std::string Out = List.ScanDir();
    for (int f = 0; f < List.Count(); ++f) {
        const TQXData& Record = List[f];
        Out += Record.FileName;
        for (uint32_t i = Record.FStartIndex; i < Record.FStopIndex; ++i) {
            Out += '|';
            Out += List.TextList()[i].Value.View();
        }
        Out += '\n';
    }
    return Out;
}

// Files of many strings, so that the worker runs while the reader reads.
void WriteFolder(const std::string& Folder, const std::string& Prefix) {
    for (int f = 0; f < 4; ++f) {
        TBytes Bytes;
        for (int i = 0; i < 3000; ++i) Append(Bytes, StringField(Prefix + std::to_string(f) + "text" + std::to_string(i)));
        WriteFile(Folder + "/f" + std::to_string(f) + ".dat", Bytes);
    }
}

// Runs Build on a worker thread while this thread keeps reading the present store, which must
// not change; then swaps the built store in here.
void BuildAside(TQXList& List, const std::function<void(TQXStore&)>& Build) {
    const std::string Before = Paint(List);
    std::unique_ptr<TQXStore> Store = List.NewStore(false);
    std::atomic<bool> Done{false};
    std::exception_ptr Error;
    std::thread Worker([&] {
        try {
            Build(*Store);
        } catch (...) {
            Error = std::current_exception();
        }
        Done = true;
    });
    int Reads = 0;
    do {
        ASSERT_EQ(Paint(List), Before);
        ++Reads;
    } while (!Done);
    Worker.join();
    if (Error) std::rethrow_exception(Error);
    EXPECT_GE(Reads, 1);
    List.SwapStore(std::move(Store));
}

} // namespace

TEST(Thread, ScanAndImportOnAWorkerLeaveThePresentStoreToReaders) {
    TTempDir Dir;
    WriteFolder(Dir / "old", "old");
    WriteFolder(Dir / "new", "new");
    auto List = NewList(Dir);
    List->ScanPath(Dir / "old/", false);
    ASSERT_EQ(List->GetTextCount(false), 12000);
    // Progress arrives on the worker: the listener only counts.
    std::atomic<int64_t> Steps{0};
    List->OnProgress = [&](int64_t Step) { Steps += Step; };

    BuildAside(*List, [&](TQXStore& Store) { List->ScanPathInto(Store, Dir / "new/"); });
    EXPECT_GT(Steps.load(), 0);
    ASSERT_EQ(List->Count(), 4);
    EXPECT_EQ(List->GetTextData(3, 2999).Value, "new3text2999");
    EXPECT_EQ(List->ScanDir(), (Dir.Path() / "new").string());

    List->SaveToCsv(Dir / "new.csv");
    List->ScanPath(Dir / "old/", false);
    BuildAside(*List, [&](TQXStore& Store) { List->LoadFromCsvInto(Store, Dir / "new.csv", false); });
    ASSERT_EQ(List->Count(), 4);
    EXPECT_EQ(List->GetTextData(0, 0).Value, "new0text0");
    List->SaveToBin(Dir / "packed");
    EXPECT_EQ(ReadFile(Dir / "packed/f3.dat"), ReadFile(Dir / "new/f3.dat"));
}
