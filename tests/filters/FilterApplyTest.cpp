/*
 * Checks how TQXList::Filter marks the store's text items from its filter list, and how MarkedBy
 * records which filter set each mark. A hand-built store with a failed record in the middle is
 * drawn by Marks as one character per text. The tests cover clearing, progress events, first-match
 * order, neighbour rules, file masks, manual overrides, the on/off switch and errors that end a
 * run. The second fixture drives a real scan and tests the run-time filter, which drops matching
 * texts while reading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestUtil.h"

using namespace QXTest;

namespace {

// A store built by hand: pre.dat (p0 p1), t.dat (s0 .. s5), a record with a read error, post.dat (q0).
class FilterApply : public ::testing::Test {
protected:
    // The resulting list runs: placeholder 0, pre.dat items 1-2 with tail 3, t.dat items 4-9 with
    // tail 10, bad.dat as an empty 0..0 record, and post.dat item 11 with tail 12. That gives 9
    // string items among 13.
    void SetUp() override {
        List = NewList(Dir);
        AddFile("C:\\in\\pre.dat", {"p0", "p1"});
        AddFile("C:\\in\\t.dat", {"s0", "s1", "s2", "s3", "s4", "s5"});
        List->AddRecord(TQXData("C:\\in\\bad.dat", 0, 0, qxeRead));
        AddFile("C:\\in\\post.dat", {"q0"});
    }
    // Start is the current count and Stop is one past the last text. The extra item after Stop is
    // the tail, so the next file begins after it.
    void AddFile(const std::string& Name, const std::vector<std::string>& Texts) {
        TQXTextList& Items = List->TextList();
        const uint32_t Start = uint32_t(Items.Count());
        for (const std::string& T : Texts) {
            TQXText& Item = Items.Add();
            Item.Value = T;
            Item.BinFileIndex = -1;
        }
        const uint32_t Stop = uint32_t(Items.Count());
        Items.Add().BinFileIndex = -1; // the tail
        List->AddRecord(TQXData(Name, Start, Stop, qxeNone));
    }
    // A filter matching one whole text exactly.
    TQXFilterData& Plain(const std::string& Text) {
        TQXFilterData& F = List->FilterList().Add(std::make_unique<TQXFilterData>(Text, true));
        F.SetOption(qxfWhole, true);
        F.SetOption(qxfCase, true);
        return F;
    }
    // From the cases below, N is the offset from the matching text, with negative values looking
    // back. Main also marks the matching text itself, and Tween marks the texts between it and the
    // target.
    TQXFilterData& Neighbour(const std::string& Text, int N, bool Main = true, bool Tween = false) {
        TQXFilterData& F = Plain(Text);
        F.SetOption(qxfNeigbor, N);
        F.SetOption(qxfNeigborMain, Main);
        F.SetOption(qxfNeigborTween, Tween);
        return F;
    }
    // The marks of every string item: 'x' filtered, '.' not; files separated by '|'.
    std::string Marks() const {
        std::string S;
        for (int f = 0; f < List->Count(); ++f) {
            const TQXData& R = (*List)[f];
            if (R.Error != qxeNone) continue;
            if (!S.empty()) S += '|';
            for (uint32_t i = R.FStartIndex; i < R.FStopIndex; ++i) S += List->TextList()[i].Filtered ? 'x' : '.';
        }
        return S;
    }
    // Index counts from the record's FStartIndex, not from the start of the list.
    TQXText& Item(int File, int Index) { return List->GetTextData(File, Index); }

    TTempDir Dir;
    std::unique_ptr<TQXList> List;
};

// Record positions; position 2 is bad.dat.
constexpr int Pre = 0, T = 1, Post = 3;

} // namespace

// Every item, including the placeholder and tails, starts marked. With the only filter unchecked,
// Filter must clear all marks and MarkedBy entries and fire no progress event at all. The same
// holds for an empty filter list.
TEST_F(FilterApply, NothingEnabledClearsAllMarksWithoutProgress) {
    for (size_t i = 0; i < List->TextList().Count(); ++i) List->TextList()[i].SetFiltered(true, 0);
    Plain("s1").SetChecked(false);
    int Events = 0;
    List->OnStartProgress = List->OnProgress = List->OnStopProgressWUD = [&](int64_t) { ++Events; };
    List->Filter(false);
    for (size_t i = 0; i < List->TextList().Count(); ++i) {
        EXPECT_FALSE(List->TextList()[i].Filtered) << i;
        EXPECT_EQ(List->Store().MarkedBy(List->TextList()[i]), nullptr) << i;
    }
    EXPECT_EQ(Events, 0);
    List->FilterList().Clear();
    List->Filter(false);
    EXPECT_EQ(Events, 0);
}

// The placeholder and a tail get the value s1 and a mark. The run must clear both and still only
// mark the real s1.
TEST_F(FilterApply, PlaceholderAndTailsAreClearedButNeverMarked) {
    TQXTextList& Items = List->TextList();
    const uint32_t Tail = (*List)[T].FStopIndex;
    Items[0].Value = "s1";
    Items[Tail].Value = "s1";
    Items[0].SetFiltered(true, 0);
    Items[Tail].SetFiltered(true, 0);
    TQXFilterData& F = Plain("s1");
    List->Filter(false);
    EXPECT_FALSE(Items[0].Filtered);
    EXPECT_FALSE(Items[Tail].Filtered);
    EXPECT_EQ(Marks(), "..|.x....|.");
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 1)), &F);
}

// The total of 9 counts string items only (2 + 6 + 1), and the steps add up to it. The stop value
// of 4 matches the number of records here, as 6 does for six records in the regex test.
TEST_F(FilterApply, ProgressCountsStringItems) {
    Plain("s1");
    std::vector<std::string> Calls;
    int64_t Steps = 0;
    List->OnStartProgress = [&](int64_t Total) { Calls.push_back("start " + std::to_string(Total)); };
    List->OnProgress = [&](int64_t Step) {
        if (Calls.empty() || Calls.back() != "step") Calls.push_back("step");
        Steps += Step;
    };
    List->OnStopProgressWUD = [&](int64_t Count) { Calls.push_back("stop " + std::to_string(Count)); };
    List->Filter(false);
    EXPECT_EQ(Calls, (std::vector<std::string>{"start 9", "step", "stop 4"}));
    EXPECT_EQ(Steps, 9);
}

// Off is skipped. A claims s1, and B, with no whole-text option, claims every other t.dat text
// through the substring "s". OtherFiles reaches p0 through its mask pre*, but q0 falls outside the
// mask.
TEST_F(FilterApply, FirstMatchingPlainFilterMarks) {
    TQXFilterData& Off = List->FilterList().Add(std::make_unique<TQXFilterData>("s", false));
    TQXFilterData& A = List->FilterList().Add(std::make_unique<TQXFilterData>("s1", true));
    TQXFilterData& B = List->FilterList().Add(std::make_unique<TQXFilterData>("s", true));
    TQXFilterData& OtherFiles = List->FilterList().Add(std::make_unique<TQXFilterData>("0", true));
    OtherFiles.SetOption(qxfFileMask, "pre*");
    List->Filter(false);
    EXPECT_EQ(Marks(), "x.|xxxxxx|.");
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 1)), &A);
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 0)), &B);
    EXPECT_EQ(List->Store().MarkedBy(Item(Pre, 0)), &OtherFiles) << "mask pre* admits pre.dat";
    EXPECT_FALSE(Item(Post, 0).Filtered) << "and excludes post.dat";
    (void)Off;
}

// One neighbour case: the text to match, the offset N, the Main and Tween switches, and the marks
// expected afterwards.
struct TNeighbourCase {
    const char* Match;
    int N;
    bool Main, Tween;
    const char* Expected;
};

TEST_F(FilterApply, NeighbourRules) {
    // For example, s0 with N=5 targets 0 + 5 = s5 alone. s3 with N=3 would reach item 6, the tail,
    // so only Main can mark anything.
    const TNeighbourCase Cases[] = {
        {"s1", 1, true, false, "..|.xx...|."},
        {"s1", 1, false, false, "..|..x...|."},
        {"s5", 1, true, false, "..|.....x|."},   // the target would be the tail
        {"s5", 1, false, true, "..|......|."},
        {"s0", -1, true, false, "..|x.....|."},  // never into the previous file
        {"s4", -2, true, true, "..|..xxx.|."},
        {"s4", -2, false, true, "..|..xx..|."},
        {"s4", -2, true, false, "..|..x.x.|."},
        {"s3", 3, true, true, "..|...x..|."},    // beyond the last string: no in-between either
        {"s3", 3, false, true, "..|......|."},
        {"s2", 3, false, true, "..|...xxx|."},   // the last string is inside
        {"s2", -3, true, true, "..|..x...|."},
        {"s0", 5, false, false, "..|.....x|."},
        {"p1", 1, true, false, ".x|......|."},
    };
    // Each case starts from an empty filter list, so every mark it leaves must be credited to its
    // one filter.
    for (const TNeighbourCase& C : Cases) {
        List->FilterList().Clear();
        TQXFilterData& F = Neighbour(C.Match, C.N, C.Main, C.Tween);
        List->Filter(false);
        EXPECT_EQ(Marks(), C.Expected) << C.Match << " N=" << C.N << " main " << C.Main << " tween " << C.Tween;
        for (size_t i = 0; i < List->TextList().Count(); ++i)
            if (List->TextList()[i].Filtered) {
                EXPECT_EQ(List->Store().MarkedBy(List->TextList()[i]), &F) << i;
            }
    }
}

TEST_F(FilterApply, MarksNeverMoveToALaterFilter) {
    // s2 is the neighbour of s1 and also matches a plain filter listed before the neighbour filter.
    TQXFilterData& PlainS2 = Plain("s2");
    // Next marks s2 while visiting s1, before s2 itself comes up, and PlainS2 cannot take the mark
    // over afterwards.
    TQXFilterData& Next = Neighbour("s1", 1);
    List->Filter(false);
    EXPECT_EQ(Marks(), "..|.xx...|.");
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 2)), &Next);
    (void)PlainS2;

    // A marked text is still tried against neighbour filters, up to the first that matches.
    List->FilterList().Clear();
    TQXFilterData& N0 = Neighbour("s0", 1);
    TQXFilterData& N1 = Neighbour("s1", 1);
    TQXFilterData& N1Far = Neighbour("s1", 3);
    List->Filter(false);
    EXPECT_EQ(Marks(), "..|xxx...|.") << "after N1 matched s1, N1Far is not tried";
    // s1 is already marked by N0 as s0's neighbour, yet N1 still matches s1 and goes on to mark
    // s2.
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 1)), &N0);
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 2)), &N1);
    (void)N1Far;

    // A neighbour filter that leaves the matching text unmarked lets later filters try it.
    List->FilterList().Clear();
    TQXFilterData& Side = Neighbour("s1", 1, false);
    TQXFilterData& Own = Plain("s1");
    List->Filter(false);
    EXPECT_EQ(Marks(), "..|.xx...|.");
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 1)), &Own);
    // Side matched s1 but, with Main off, left it unmarked, so the later Own still claims it.
    EXPECT_EQ(List->Store().MarkedBy(Item(T, 2)), &Side);
}

// Filter(true) applies only neighbour filters, so the plain filter on s0 waits for the
// Filter(false) run.
TEST_F(FilterApply, OnlyNeighbourFilters) {
    Plain("s0");
    Neighbour("s3", 1);
    List->Filter(true);
    EXPECT_EQ(Marks(), "..|...xx.|.");
    List->Filter(false);
    EXPECT_EQ(Marks(), "..|x..xx.|.");
}

// The mask *.txt keeps the neighbour filter out of t.dat. *.TXT still admits u.txt, so masks match
// without regard to case.
TEST_F(FilterApply, MaskExcludingAFileMarksNothingThere) {
    AddFile("C:\\in\\u.txt", {"s0", "s1", "s2"});
    TQXFilterData& F = Neighbour("s1", 1);
    F.SetOption(qxfFileMask, "*.txt");
    Plain("s0").SetOption(qxfFileMask, "*.TXT");
    List->Filter(false);
    EXPECT_EQ(Marks(), "..|......|.|xxx");
}

// tmfCancel keeps s1's automatic mark but hides it, and tmfApply shows s3 without a mark. Neither
// manual state is reset by either Filter run.
TEST_F(FilterApply, ManualOverridesSurviveRefiltering) {
    Plain("s1");
    Item(T, 1).ManualFilter = tmfCancel;
    Item(T, 3).ManualFilter = tmfApply;
    List->SetFilterOn(true);
    for (int Run = 0; Run < 2; ++Run) {
        EXPECT_TRUE(Item(T, 1).Filtered);
        EXPECT_FALSE(Item(T, 1).IsFiltered());
        EXPECT_FALSE(List->GetIsFiltred(T, 1));
        EXPECT_FALSE(Item(T, 3).Filtered);
        EXPECT_TRUE(List->GetIsFiltred(T, 3));
        EXPECT_EQ(Item(T, 1).ManualFilter, tmfCancel);
        EXPECT_EQ(Item(T, 3).ManualFilter, tmfApply);
        List->Filter(false);
    }
}

// Turning the switch on runs Filter once, seen as one start event. Turning it off keeps the marks
// but ignores them, and turning it on again while on does nothing.
TEST_F(FilterApply, FilterSwitch) {
    TQXFilterData& F = Plain("s1");
    int Starts = 0;
    List->OnStartProgress = [&](int64_t) { ++Starts; };
    List->SetFilterOn(true);
    EXPECT_EQ(Starts, 1);
    EXPECT_TRUE(List->FilterOn());
    EXPECT_TRUE(List->GetIsFiltred(T, 1));
    EXPECT_FALSE(List->GetIsFiltred(T, 2));

    List->SetFilterOn(false);
    EXPECT_TRUE(Item(T, 1).Filtered) << "marks stay";
    EXPECT_FALSE(List->GetIsFiltred(T, 1)) << "but are ignored";

    F.SetPattern("s2"); // marks are a cache: not updated by the change
    EXPECT_TRUE(Item(T, 1).Filtered);
    List->SetFilterOn(true);
    EXPECT_EQ(Starts, 2);
    EXPECT_FALSE(List->GetIsFiltred(T, 1));
    EXPECT_TRUE(List->GetIsFiltred(T, 2));
    List->SetFilterOn(true);
    EXPECT_EQ(Starts, 2) << "already on: no new run";
}

// Record order is pre, t, bad, post, z.bin, z.dat. The faulty regex only applies to .bin files, so
// it is first reached by z1, after z0 was claimed by the plain filter listed before it.
TEST_F(FilterApply, RegExErrorEndsTheRun) {
    AddFile("C:\\in\\z.bin", {"z0", "z1"});
    AddFile("C:\\in\\z.dat", {"s1"});
    Plain("s1");
    Plain("z0");
    TQXFilterData& Bad = List->FilterList().Add(std::make_unique<TQXFilterData>("(", true));
    Bad.SetOption(qxfRegEx, true);
    Bad.SetOption(qxfFileMask, "*.bin");
    // Everything is pre-marked, so the unmarked s1 in z.dat shows that marks are all cleared
    // before matching begins and that the run stopped before z.dat.
    for (size_t i = 0; i < List->TextList().Count(); ++i) List->TextList()[i].SetFiltered(true, 0);
    std::vector<std::string> Progress;
    List->OnStartProgress = [&](int64_t) { Progress.push_back("start"); };
    List->OnStopProgressWUD = [&](int64_t Count) { Progress.push_back("stop " + std::to_string(Count)); };

    EXPECT_THROW(List->Filter(false), ERegExError);
    // z0 is marked before the faulty filter is reached; z1 hits it; z.dat is never reached.
    EXPECT_EQ(Marks(), "..|.x....|.|x.|.");
    EXPECT_EQ(Progress, (std::vector<std::string>{"start", "stop 6"})) << "the progress the run started is ended";

    // Through the switch, the error propagates, FilterOn stays off, and the run still emits its
    // own start and stop pair.
    EXPECT_THROW(List->SetFilterOn(true), ERegExError);
    EXPECT_FALSE(List->FilterOn());
    EXPECT_EQ(Progress.size(), 4u);
    EXPECT_EQ(Progress.back(), "stop 6");
}

TEST_F(FilterApply, UnconvertibleValueEndsTheRun) {
    pugi::xml_document Doc;
    // "far" cannot be read as the Neigbor number, so both a direct run and the switch fail with
    // EConvertError.
    ASSERT_TRUE(Doc.load_string(R"(<Filter><Pattern Neigbor="far">s1</Pattern></Filter>)"));
    List->FilterList().ReadFromNode(Doc.child("Filter"));
    EXPECT_THROW(List->Filter(false), EConvertError);
    EXPECT_THROW(List->SetFilterOn(true), EConvertError);
    EXPECT_FALSE(List->FilterOn());
}

// ---- The run-time filter during a scan ----

namespace {

// Files of 1-byte length fields without padding. "Secret !..." holds, from its 7th byte on, bytes
// that read as further strings when the scan steps through it instead of skipping it.
class FilterApplyRunTime : public ::testing::Test {
protected:
    // Length fields are one byte, with step 1 and no padding. The file is 41, then the 41-byte
    // Secret (padded with x), then 5 and "Plain". a.dat and b.txt hold the same bytes, so only
    // file masks tell them apart.
    void SetUp() override {
        List = NewList(Dir);
        List->Options().SetValue(qxoStrLenSize, 1);
        List->Options().SetValue(qxoScanStep, 1);
        List->Options().SetValue(qxoStrAlign, 1);
        Secret = "Secret !hidden";
        Secret.resize(41, 'x');
        TBytes B = {uint8_t(Secret.size())};
        Append(B, Secret);
        B.push_back(5);
        Append(B, std::string("Plain"));
        WriteFile(Dir / "in/a.dat", B);
        WriteFile(Dir / "in/b.txt", B);
    }
    // The values of one record's texts in list order, tail excluded.
    std::vector<std::string> Texts(int File) {
        std::vector<std::string> Result;
        for (uint32_t i = 0; i < (*List)[File].TextCount(); ++i) Result.push_back(List->GetTextData(File, int(i)).Value.Str());
        return Result;
    }
    void Scan() { List->ScanPath(Dir / "in/", false); }

    TTempDir Dir;
    std::unique_ptr<TQXList> List;
    std::string Secret;
};

} // namespace

TEST_F(FilterApplyRunTime, FixtureHasStringsInsideARejectedText) {
    // Without the letter S the long text is rejected by the character check, and the scan finds
    // strings inside it: what the run-time filter must avoid.
    List->CharList().SetCharRange({TQXCharRange::Create(0x20, 0x52), TQXCharRange::Create(0x54, 0x7E)});
    Scan();
    std::vector<std::string> Found = Texts(0);
    ASSERT_GE(Found.size(), 2u);
    EXPECT_EQ(Found.back(), "Plain");
    EXPECT_NE(Found.front().find("hidden"), std::string::npos);
}

// "secret" hits "Secret", so this match ignores case. The run-time filter skips the whole text
// during the b.txt scan, and no string from inside it takes its place.
TEST_F(FilterApplyRunTime, MatchingTextsAreDroppedWhole) {
    TQXFilterData& F = List->FilterList().Add(std::make_unique<TQXFilterData>("secret", true));
    F.SetOption(qxfFileMask, "*.txt");
    List->Options().SetValue(qxoRunTimeFilter, true);
    List->SetFilterOn(true);
    Scan();
    EXPECT_EQ(Texts(0), (std::vector<std::string>{Secret, "Plain"})) << "the mask excludes a.dat";
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"Plain"}));

    // Neighbour settings play no part in the run-time test.
    F.SetOption(qxfNeigbor, -1);
    F.SetOption(qxfNeigborMain, false);
    Scan();
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"Plain"}));
}

// The option alone drops nothing: with the switch off every text stays unmarked. Turning the
// switch on later marks the text with the prepared filter.
TEST_F(FilterApplyRunTime, SwitchOffKeepsMatchingTexts) {
    List->FilterList().Add(std::make_unique<TQXFilterData>("secret", true));
    List->Options().SetValue(qxoRunTimeFilter, true);
    Scan();
    EXPECT_EQ(List->FilterList().WorkCount(), 1) << "the work list is prepared whatever the switch";
    for (int File : {0, 1}) {
        EXPECT_EQ(Texts(File), (std::vector<std::string>{Secret, "Plain"}));
        EXPECT_FALSE(List->GetTextData(File, 0).Filtered) << "no Filter run while the switch is off";
    }
    List->SetFilterOn(true);
    EXPECT_TRUE(List->GetIsFiltred(0, 0));
}

// Without the run-time option the scan keeps both texts, and the pass at the end of the scan marks
// the matching one.
TEST_F(FilterApplyRunTime, ScanWithoutRunTimeFilterMarksAtTheEnd) {
    List->FilterList().Add(std::make_unique<TQXFilterData>("secret", true));
    List->SetFilterOn(true);
    Scan();
    for (int File : {0, 1}) {
        EXPECT_EQ(Texts(File), (std::vector<std::string>{Secret, "Plain"}));
        EXPECT_TRUE(List->GetIsFiltred(File, 0));
        EXPECT_FALSE(List->GetIsFiltred(File, 1));
    }
}

TEST_F(FilterApplyRunTime, PassAfterARunTimeScanAppliesOnlyNeighbourFilters) {
    // The plain filter is switched on while the scan reaches b.txt: a.dat keeps its match, and
    // only the closing pass can mark it, which with the run-time filter skips plain filters.
    for (bool RunTime : {true, false}) {
        List->FilterList().Clear();
        TQXFilterData& F = List->FilterList().Add(std::make_unique<TQXFilterData>("secret", false));
        List->Options().SetValue(qxoRunTimeFilter, RunTime);
        List->SetFilterOn(true);
        List->OnProgressText = [&](const std::string& Name) {
            // The filter is checked only once the scan reports b.txt, so during a.dat it was still
            // off.
            if (Name.ends_with("b.txt")) F.SetChecked(true);
        };
        Scan();
        EXPECT_EQ(Texts(0), (std::vector<std::string>{Secret, "Plain"})) << RunTime;
        // a.dat gets a mark only without the run-time option. With it, b.txt loses Secret while
        // scanning and keeps just "Plain".
        EXPECT_EQ(List->GetIsFiltred(0, 0), !RunTime) << RunTime;
        EXPECT_EQ(Texts(1).size(), RunTime ? 1u : 2u) << RunTime;
    }
}
