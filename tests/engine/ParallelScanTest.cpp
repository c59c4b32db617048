// A folder scanned on several threads gives what a scan on one thread gives: the same store, the
// same messages and the same progress, also when it is cancelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "TestUtil.h"
#include "strings/uStrings.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Every event the listeners see, in order, as text.
struct TEventLog : IQXProgressListener {
    explicit TEventLog(TQXList& AList) : List(AList) {
        List.Progress().SetBatch(1);
        List.Progress().AddListener(this);
    }
    ~TEventLog() override { List.Progress().RemoveListener(this); }
    void Start(int64_t Total) override {
        Log << "start " << Total << '\n';
        if (OnStart) OnStart();
    }
    void Step(int64_t Step) override {
        Log << "step " << Step << '\n';
        if (++Steps == CancelAt) List.CancelFlag().Set();
    }
    void Text(const std::string& Text) override { Log << "text " << Text << '\n'; }
    void Stop(bool WUD, int64_t Count) override { Log << "stop " << WUD << ' ' << Count << '\n'; }
    TQXList& List;
    std::ostringstream Log;
    std::function<void()> OnStart;
    int64_t Steps = 0;
    int64_t CancelAt = -1;
};

// The store as a reader sees it: records, items with their counts and kept padding, side files.
std::string Dump(const TQXList& List) {
    std::ostringstream Out;
    Out << "dir " << List.ScanDir() << '\n';
    for (int f = 0; f < List.Count(); ++f)
        Out << List[f].FileName << ' ' << List[f].FStartIndex << '-' << List[f].FStopIndex << ' ' << int(List[f].Error)
            << '\n';
    for (size_t i = 0; i < List.TextList().Count(); ++i) {
        const TQXText& T = List.TextList()[i];
        Out << i << " [" << T.Value.View() << "] " << T.Offset << ' ' << T.Length << ' ' << T.LeadNull << ' '
            << T.TrailNull << ' ' << T.MultiCount << ' ' << T.BinFileIndex << ' ' << T.IsFiltered();
        if (const TQXPadding* Kept = List.KeptPadding(T)) Out << " pad " << Kept->Length << ' ' << HexDump(Kept->Bytes);
        Out << '\n';
    }
    return Out.str();
}

// A data file of random bytes with texts, arrays, empty fields and non-zero padding among them.
TBytes RandomFile(std::mt19937& Random, int Parts) {
    auto Pick = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
    const char* Words[] = {"alpha", "beta", "gamma delta", "Epsilon!", "zeta eta theta", "iota"};
    TBytes B;
    for (int p = 0; p < Parts; ++p) {
        switch (Pick(0, 4)) {
        case 0: Append(B, StringField(Words[Pick(0, 5)])); break;
        case 1: Append(B, Concat({Hex("03 00 00 00"), StringField("one"), StringField("two"), StringField("three")})); break;
        case 2: Append(B, Concat({Hex("00 00 00 00 00 00 00 00"), StringField("after empties")})); break;
        case 3: Append(B, Concat({Hex("05 00 00 00"), TBytes{'p', 'a', 'd', 'd', 'y', 0xAB, 0xCD, 0xEF}})); break;
        default:
            for (int n = Pick(1, 40); n > 0; --n) B.push_back(uint8_t(Pick(0, 255)));
        }
    }
    return B;
}

class ParallelScan : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 Random(TestSeed());
        for (int i = 0; i < 12; ++i)
            WriteFile(Dir / ("in/" + std::string(i % 3 ? "" : "sub/") + "f" + std::to_string(i) + ".dat"),
                      RandomFile(Random, 5 + i * 7));
        WriteFile(Dir / "in/empty.dat", TBytes(64, 0));
        WriteFile(Dir / "in/large.dat", RandomFile(Random, 600)); // over the limit set below
        WriteFile(Dir / "more/g.dat", RandomFile(Random, 30));
        WriteFile(Dir / "none/x.dat", TBytes(12, 0));
        WriteFile(Dir / "none/y.dat", Hex("FF FF FF FF 01 00 00 00"));
    }

    // Scans Path on Workers threads with a fresh engine (after an earlier scan of "more" when
    // appending); the store and the events it showed, and the warning it ended with.
    std::string Run(int Workers, const std::string& Path, bool Append, int64_t CancelAt = -1) {
        auto List = NewList(Dir);
        List->Options().SetValue(qxoSearchDepth, 1);
        List->Options().SetValue(qxoMaxFileSize, 2000);
        List->Options().SetValue(qxoStrAlignIsNull, false); // padding of other bytes is kept per item
        List->SetScanWorkers(Workers);
        if (Append) {
            try {
                List->ScanPath(Dir / "more/", false);
            } catch (const EQuorix&) {
                // Random bytes before every string may leave none at a scanned position: the
                // records are kept all the same.
            }
        }
        // Listed, but unreadable by the time it is scanned (works as root, unlike permissions).
        fs::remove_all(Dir / "in/gone.dat");
        WriteFile(Dir / "in/gone.dat", StringField("lost"));
        const std::string Before = Dump(*List);
        TEventLog Events(*List);
        Events.CancelAt = CancelAt;
        Events.OnStart = [&] {
            fs::remove(Dir / "in/gone.dat");
            fs::create_directory(Dir / "in/gone.dat");
        };
        std::string Ended = "done";
        try {
            List->ScanPath(Path, Append);
        } catch (const EQuorixCancelled& E) {
            EXPECT_FALSE(List->CancelFlag().IsSet()) << "the request is taken back";
            EXPECT_EQ(Dump(*List), Before) << "a cancelled scan leaves the store as it was";
            Ended = std::string("cancelled: ") + E.what();
        } catch (const EQuorix& E) {
            Ended = std::string("warning: ") + E.what();
        }
        return Ended + '\n' + Events.Log.str() + Dump(*List);
    }

    TTempDir Dir;
};

TEST_F(ParallelScan, GivesTheStoreMessagesAndProgressOfASerialScan) {
    struct TCase {
        const char* Name;
        std::string Path;
        bool Append;
    };
    const std::vector<TCase> Cases = {
        {"mixed files: texts, empty, too large, unreadable", Dir / "in/", false},
        {"appended to an earlier scan", Dir / "in/", true},
        {"no text anywhere", Dir / "none/", false},
        {"one file", Dir / "more/g.dat", false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Serial = Run(1, Case.Path, Case.Append);
        for (int Workers : {2, 3, 8}) EXPECT_EQ(Run(Workers, Case.Path, Case.Append), Serial) << Workers << " workers";
    }
    const std::string Mixed = Run(1, Dir / "in/", false);
    EXPECT_NE(Mixed.find(std::string(" ") + std::to_string(int(qxeRead)) + "\n"), std::string::npos) << Mixed;
    EXPECT_NE(Mixed.find(std::string(" ") + std::to_string(int(qxeMaxSize)) + "\n"), std::string::npos) << Mixed;
    EXPECT_NE(Mixed.find(" pad "), std::string::npos) << "the fixture keeps padding";
}

TEST_F(ParallelScan, CancelledAtAnyStepLikeASerialScan) {
    const std::string Path = Dir / "in/";
    const std::string Full = Run(1, Path, true);
    int64_t Steps = 0;
    for (size_t At = Full.find("\nstep "); At != std::string::npos; At = Full.find("\nstep ", At + 1)) ++Steps;
    ASSERT_GT(Steps, 10);
    for (int64_t At : {int64_t(1), Steps / 3, Steps / 2, Steps - 1, Steps}) {
        SCOPED_TRACE("cancelled at step " + std::to_string(At));
        const std::string Serial = Run(1, Path, true, At);
        ASSERT_EQ(Serial.rfind("cancelled: ", 0), 0u) << Serial;
        EXPECT_EQ(Run(4, Path, true, At), Serial);
    }
}

} // namespace
