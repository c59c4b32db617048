#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "TestUtil.h"
#include "strings/uStrings.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Sets the cancel flag at Start (At == 0) or at the At-th step the listeners see.
struct TCancelAt : IQXProgressListener {
    TCancelAt(TQXList& AList, int64_t AAt) : List(AList), At(AAt) {
        List.Progress().SetBatch(1);
        List.Progress().AddListener(this);
    }
    ~TCancelAt() override { List.Progress().RemoveListener(this); }
    void Start(int64_t) override {
        if (At == 0) List.CancelFlag().Set();
    }
    void Step(int64_t) override {
        if (++Steps == At) List.CancelFlag().Set();
    }
    void Text(const std::string&) override {}
    void Stop(bool, int64_t) override {}
    TQXList& List;
    int64_t At;
    int64_t Steps = 0;
};

// Everything of the store a reader sees, as one text.
std::string Dump(const TQXList& List) {
    std::ostringstream Out;
    Out << "dir " << List.ScanDir() << " csv " << List.ImportedCsvFileName() << '\n';
    for (int f = 0; f < List.Count(); ++f)
        Out << List[f].FileName << ' ' << List[f].FStartIndex << '-' << List[f].FStopIndex << ' ' << int(List[f].Error)
            << '\n';
    for (size_t i = 0; i < List.TextList().Count(); ++i) {
        const TQXText& T = List.TextList()[i];
        Out << i << " [" << T.Value.View() << "] " << T.Offset << ' ' << T.Length << ' ' << T.LeadNull << ' '
            << T.TrailNull << ' ' << T.MultiCount << ' ' << T.BinFileIndex << ' ' << T.Filtered << ' '
            << List.Store().MarkedBy(T) << '\n';
    }
    for (const TQXBinFile& Bin : List.BinFiles()) Out << "bin " << Bin.Name << ' ' << Bin.Value << '\n';
    return Out.str();
}

std::set<std::string> Entries(const fs::path& Folder) {
    std::set<std::string> Names;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) Names.insert(Entry.path().string());
    return Names;
}

// Three data files of three texts each in "in", one in "more"; scanned from "in".
class Cancel : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* Name : {"a", "b", "c"})
            WriteFile(Dir / ("in/" + std::string(Name) + ".dat"),
                      Concat({Hex("AA BB AA BB"), StringField(std::string(Name) + "one"), Hex("CC CC CC CC"),
                              StringField(std::string(Name) + "two"), StringField(std::string(Name) + "three"),
                              Hex("DD EE")}));
        WriteFile(Dir / "more/d.dat", Concat({StringField("done"), StringField("dtwo")}));
        WriteFile(Dir / "more/e.dat", Concat({StringField("eone"), Hex("EE EE EE EE"), StringField("etwo"),
                                              StringField("ethree"), Hex("EE")}));
        List = NewList(Dir);
        List->ScanPath(Dir / "in/", false);
    }

    // The number of steps an operation shows with a listener that reports every step.
    int64_t StepsOf(const std::function<void()>& Operation) { return StepsOf(*List, Operation); }
    static int64_t StepsOf(TQXList& Target, const std::function<void()>& Operation) {
        TCancelAt Count(Target, -1);
        Operation();
        return Count.Steps;
    }

    // The message of the EQuorixCancelled the operation ends with ("" when it ends otherwise).
    std::string CancelledAt(int64_t At, const std::function<void()>& Operation) {
        TCancelAt Cancel(*List, At);
        try {
            Operation();
        } catch (const EQuorixCancelled& E) {
            EXPECT_FALSE(List->CancelFlag().IsSet()) << "the request is taken back";
            return E.what();
        }
        return "";
    }

    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

TEST_F(Cancel, ScanAndImportLeaveTheStoreAsItWas) {
    List->Options().SetValue(qxoCsvExtBin, false); // raw data inline: the import fills the temporary file
    List->SaveToCsv(Dir / "t.csv");
    List->LoadFromCsv(Dir / "t.csv", false);
    ASSERT_EQ(List->Count(), 3);
    { // Another CSV, whose import would write other bytes to the temporary file.
        auto Other = NewList(Dir);
        Other->Options().SetValue(qxoCsvExtBin, false);
        Other->ScanPath(Dir / "more/", false);
        Other->SaveToCsv(Dir / "m.csv");
    }
    const std::string Before = Dump(*List);

    struct TCase {
        const char* Name;
        std::function<void(TQXList&)> Operation;
        const char* Cancelled;
    };
    const std::vector<TCase> Cases = {
        {"scan", [&](TQXList& L) { L.ScanPath(Dir / "more/", false); }, QXStrings::SOpScan},
        {"scan appending", [&](TQXList& L) { L.ScanPath(Dir / "more/", true); }, QXStrings::SOpScan},
        {"import", [&](TQXList& L) { L.LoadFromCsv(Dir / "m.csv", false); }, QXStrings::SOpCsvImport},
        {"import appending", [&](TQXList& L) { L.LoadFromCsv(Dir / "m.csv", true); }, QXStrings::SOpCsvImport},
    };
    for (const TCase& Case : Cases) {
        // The steps of a run on another engine: the same, as they depend on the input only.
        auto Probe = NewList(Dir);
        const int64_t Steps = StepsOf(*Probe, [&] { Case.Operation(*Probe); });
        ASSERT_GT(Steps, 2) << Case.Name;
        for (int64_t At : {int64_t(0), Steps / 2, Steps}) {
            SCOPED_TRACE(std::string(Case.Name) + " at step " + std::to_string(At));
            EXPECT_EQ(CancelledAt(At, [&] { Case.Operation(*List); }),
                      QXStrings::Format(QXStrings::SCancelled, {Case.Cancelled}));
            EXPECT_EQ(Dump(*List), Before);
        }
    }
    // The temporary file the store reads from is intact: the store packs back the scanned files.
    List->SaveToBin(Dir / "out");
    for (const char* Name : {"a.dat", "b.dat", "c.dat"})
        EXPECT_EQ(ReadFile(Dir / ("out/" + std::string(Name))), ReadFile(Dir / ("in/" + std::string(Name)))) << Name;
    // And the next operation runs.
    List->ScanPath(Dir / "more/", true);
    EXPECT_EQ(List->Count(), 5);
}

TEST_F(Cancel, ExportLeavesNoFileAndKeepsTheTargets) {
    for (bool SideFile : {true, false}) {
        List->Options().SetValue(qxoCsvExtBin, SideFile);
        const int64_t Steps = StepsOf([&] { List->SaveToCsv(Dir / "probe.csv"); });
        ASSERT_GT(Steps, 2);
        // Targets of an earlier export, which a cancelled one must not replace.
        List->SaveToCsv(Dir / "t.csv");
        const TBytes Csv = ReadFile(Dir / "t.csv"), Side = ReadFile(Dir / "t.bin");
        List->GetTextData(0, 0).Value = "changed";
        const std::set<std::string> Before = Entries(Dir.Path());
        for (int64_t At : {int64_t(0), Steps / 2, Steps}) {
            SCOPED_TRACE("side file " + std::to_string(SideFile) + " at step " + std::to_string(At));
            EXPECT_EQ(CancelledAt(At, [&] { List->SaveToCsv(Dir / "t.csv"); }),
                      QXStrings::Format(QXStrings::SCancelled, {QXStrings::SOpCsvExport}));
            EXPECT_EQ(Entries(Dir.Path()), Before) << "no temporary file left";
            EXPECT_EQ(ReadFile(Dir / "t.csv"), Csv);
            EXPECT_EQ(ReadFile(Dir / "t.bin"), Side);
        }
    }
}

TEST_F(Cancel, PackStopsAfterTheFileItWritesAndSaysHowMany) {
    // One step per file written.
    ASSERT_EQ(StepsOf([&] { List->SaveToBin(Dir / "probe"); }), 3);
    // On one thread a request at step At stops the run after At files; with several, the files
    // other workers were writing meanwhile are finished too. Either way the message counts the
    // files written, each in full.
    for (int Workers : {1, 3}) {
        List->SetScanWorkers(Workers);
        for (int64_t At : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(Workers) + " workers, cancelled at step " + std::to_string(At));
            const std::string Out = Dir / ("out" + std::to_string(Workers) + "_" + std::to_string(At));
            const std::string Message = CancelledAt(At, [&] { List->SaveToBin(Out); });
            size_t Written = 0;
            for (const char* Name : {"a.dat", "b.dat", "c.dat"}) {
                const std::string File = Out + "/" + Name;
                if (!fs::exists(File)) continue;
                ++Written;
                EXPECT_EQ(ReadFile(File), ReadFile(Dir / ("in/" + std::string(Name)))) << "written in full";
            }
            EXPECT_EQ(Message, QXStrings::Format(QXStrings::SPackCancelled, {std::to_string(Written)}));
            if (Workers == 1 || At == 0) EXPECT_EQ(Written, size_t(At));
            else EXPECT_GE(Written, size_t(At));
        }
    }
}

TEST_F(Cancel, FilterLeavesTheMarksAsTheyWere) {
    TQXFilterData& F = List->FilterList().Add(std::make_unique<TQXFilterData>("one", true));
    List->SetFilterOn(true);
    const std::string Before = Dump(*List);
    F.SetPattern("two");
    const int64_t Steps = StepsOf([&] { List->Filter(false); });
    ASSERT_EQ(Steps, 9) << "one step per text";
    ASSERT_NE(Dump(*List), Before) << "the patterns mark different texts";
    F.SetPattern("one");
    List->Filter(false);
    ASSERT_EQ(Dump(*List), Before);
    F.SetPattern("two");
    for (int64_t At : {int64_t(0), Steps / 2, Steps}) {
        SCOPED_TRACE(At);
        EXPECT_EQ(CancelledAt(At, [&] { List->Filter(false); }),
                  QXStrings::Format(QXStrings::SCancelled, {QXStrings::SOpFilter}));
        EXPECT_EQ(Dump(*List), Before);
    }
}

} // namespace

// A request that arrives after an operation's last check (here: while it reports its end) must not
// cancel the next operation; one made between two operations cancels the next.
TEST_F(Cancel, LateRequestDoesNotCancelTheNextOperation) {
    struct TCancelOnStop : IQXProgressListener {
        explicit TCancelOnStop(TQXList& AList) : List(AList) { List.Progress().AddListener(this); }
        ~TCancelOnStop() override { List.Progress().RemoveListener(this); }
        void Start(int64_t) override {}
        void Step(int64_t) override {}
        void Text(const std::string&) override {}
        void Stop(bool, int64_t) override { List.CancelFlag().Set(); }
        TQXList& List;
    };
    {
        TCancelOnStop Late(*List);
        ASSERT_NO_THROW(List->ScanPath(Dir / "more/", false));
    }
    EXPECT_FALSE(List->CancelFlag().IsSet());
    ASSERT_NO_THROW(List->ScanPath(Dir / "in/", false));
    EXPECT_EQ(List->Count(), 3);

    List->CancelFlag().Set();
    EXPECT_THROW(List->ScanPath(Dir / "more/", false), EQuorixCancelled);
    EXPECT_EQ(List->Count(), 3) << "the store stays";
}
