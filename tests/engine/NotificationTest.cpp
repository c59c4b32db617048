// Change notifications: the signal type, and the option model, filter list, character table and
// store telling any number of listeners.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestUtil.h"

namespace {

using namespace QXTest;

// ---- the signal ----

TEST(Signal, ListenersRunInConnectionOrderUntilDisconnected) {
    TQXSignal<int, const std::string&> Signal;
    std::vector<std::string> Calls;
    // Connect returns an id per listener, distinct across calls, which Disconnect later needs. The
    // third listener's id is not kept, so it stays for the whole test.
    const TQXConnectionId A = Signal.Connect([&](int N, const std::string& S) { Calls.push_back("a" + std::to_string(N) + S); });
    const TQXConnectionId B = Signal.Connect([&](int N, const std::string& S) { Calls.push_back("b" + std::to_string(N) + S); });
    Signal.Connect([&](int N, const std::string& S) { Calls.push_back("c" + std::to_string(N) + S); });
    // An empty function is refused: no listener is added and the reserved id QXNoConnection comes
    // back.
    EXPECT_EQ(Signal.Connect(nullptr), QXNoConnection);
    EXPECT_NE(A, B);

    Signal.Emit(1, "x");
    EXPECT_EQ(Calls, (std::vector<std::string>{"a1x", "b1x", "c1x"}));

    Calls.clear();
    EXPECT_TRUE(Signal.Disconnect(B));
    // Disconnect reports whether it removed anything. A second call with the same id, or the
    // reserved id, returns false.
    EXPECT_FALSE(Signal.Disconnect(B));
    EXPECT_FALSE(Signal.Disconnect(QXNoConnection));
    Signal.Emit(2, "y");
    EXPECT_EQ(Calls, (std::vector<std::string>{"a2y", "c2y"}));
    EXPECT_EQ(Signal.ListenerCount(), 2u);
}

TEST(Signal, DisconnectAndConnectDuringEmit) {
    TQXSignal<> Signal;
    std::vector<std::string> Calls;
    TQXConnectionId Self = QXNoConnection, Later = QXNoConnection;
    // The listener disconnects itself, then still reads its own capture: its function must stay alive.
    Self = Signal.Connect([&, Name = std::string(40, 's')] {
        Signal.Disconnect(Self);
        // Later is removed before its turn in this same emit, so it never runs at all.
        Signal.Disconnect(Later);
        // The listener added here during the first emit runs only from the second emit on, after
        // "kept", since it was connected last.
        Signal.Connect([&] { Calls.push_back("new"); });
        Calls.push_back(Name.substr(0, 4));
    });
    Signal.Connect([&] { Calls.push_back("kept"); });
    Later = Signal.Connect([&] { Calls.push_back("later"); });

    Signal.Emit();
    EXPECT_EQ(Calls, (std::vector<std::string>{"ssss", "kept"}))
        << "a listener removed during the emit is skipped, one added is not called yet";
    Calls.clear();
    Signal.Emit();
    EXPECT_EQ(Calls, (std::vector<std::string>{"kept", "new"}));
}

TEST(Signal, NestedEmitAndThrowingListener) {
    TQXSignal<int> Signal;
    std::vector<int> Calls;
    Signal.Connect([&](int N) {
        Calls.push_back(N);
        if (N == 1) Signal.Emit(2);
    });
    TQXConnectionId Thrower = Signal.Connect([&](int N) {
        if (N == 2) throw std::runtime_error("listener failed");
    });
    Signal.Connect([&](int N) { Calls.push_back(10 + N); });

    // Emit(1) runs the first listener, which records 1 and emits 2 inside. There it records 2,
    // then the thrower throws, and the exception leaves both emits, so the third listener never
    // runs.
    EXPECT_THROW(Signal.Emit(1), std::runtime_error);
    EXPECT_EQ(Calls, (std::vector<int>{1, 2}));

    // The signal is not left in its emitting state: a disconnect takes effect at once.
    EXPECT_TRUE(Signal.Disconnect(Thrower));
    Calls.clear();
    Signal.Emit(1);
    // With the thrower gone, Emit(1) records 1, and the nested Emit(2) records 2 and 12. Only then
    // does the outer emit reach the third listener with 11.
    EXPECT_EQ(Calls, (std::vector<int>{1, 2, 12, 11}));
}

TEST(Signal, ScopedConnection) {
    auto Signal = std::make_unique<TQXSignal<>>();
    int Calls = 0;
    {
        TQXScopedConnection Scoped(*Signal, [&] { ++Calls; });
        EXPECT_TRUE(Scoped.Connected());
        // Moving hands the connection over: the moved-from object reports no connection. Only
        // Moved disconnects when the scope ends, so the one emit inside counts once.
        TQXScopedConnection Moved = std::move(Scoped);
        EXPECT_FALSE(Scoped.Connected());
        Signal->Emit();
    }
    // After the scope no listener remains, so this emit adds nothing.
    Signal->Emit();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Signal->ListenerCount(), 0u);

    TQXScopedConnection Outliving(*Signal, [&] { ++Calls; });
    // The signal is destroyed while the connection still exists, and the connection then reports
    // itself unconnected.
    Signal.reset();
    EXPECT_FALSE(Outliving.Connected());
    Outliving.Disconnect(); // the signal is gone: nothing to do, nothing to crash
}

TEST(Signal, CopiesStartWithoutListeners) {
    TQXSignal<> Signal;
    int Calls = 0;
    Signal.Connect([&] { ++Calls; });
    TQXSignal<> Copy(Signal);
    Copy.Emit();
    EXPECT_EQ(Calls, 0);
    Signal = Copy;
    Signal.Emit();
    EXPECT_EQ(Calls, 1) << "an assignment keeps the listeners it had";
}

// ---- the option model ----

TEST(OptionNotifications, MoreListenersLeaveTheEngineAlone) {
    TTempDir Dir;
    auto List = NewList(Dir);
    // Each listener records the option and the code page the engine reports at that moment. This
    // shows whether the engine reacted before the listener ran.
    std::vector<std::pair<uint8_t, uint32_t>> First, Second; // option, code page seen by the listener
    List->Options().Changed.Connect([&](uint8_t Option, bool) { First.push_back({Option, List->Encoding().CodePage()}); });
    List->Options().Changed.Connect([&](uint8_t Option, bool) { Second.push_back({Option, List->Encoding().CodePage()}); });
    // The single handler the engine used to take for itself is free now.
    int Handler = 0, Outside = 0;
    // Both single handlers, the model's FOnChange and the engine's OnOptionsChange, are set. This
    // shows that taking them over does not stop the engine reacting.
    List->Options().FOnChange = [&](uint8_t, bool) { ++Handler; };
    List->OnOptionsChange = [&](uint8_t, bool) { ++Outside; };

    List->Options().SetValue(qxoEncoding, 1251);
    EXPECT_EQ(List->Encoding().CodePage(), 1251u);
    const std::vector<std::pair<uint8_t, uint32_t>> Expected{{qxoEncoding, 1251}};
    EXPECT_EQ(First, Expected) << "listeners come after the engine switched the encoding";
    EXPECT_EQ(Second, Expected);
    EXPECT_EQ(Handler, 1);
    EXPECT_EQ(Outside, 1);

    List->Options().SetValue(qxoStrLenInChars, true);
    // The engine still swaps its text reader when the length option changes, though both single
    // handlers now belong to the test.
    EXPECT_EQ(List->ScanGetText(), &TQXList::ScanGetTextChars);
}

TEST(OptionNotifications, PresetLoadQuietsOnlyTheOutsideEvent) {
    TTempDir Dir;
    auto List = NewList(Dir);
    List->Options().SetValue(qxoEncoding, 1251);
    // The save list names only the encoding. The preset is taken with 1251 and the live value then
    // set to 1252, so loading has one change to make.
    List->Options().SetSaveList({qxoEncoding});
    const std::string Preset = List->GetPresetAsXml();
    List->Options().SetValue(qxoEncoding, 1252);

    int Outside = 0;
    std::vector<uint8_t> Heard;
    List->OnOptionsChange = [&](uint8_t, bool) { ++Outside; };
    List->Options().Changed.Connect([&](uint8_t Option, bool IsSave) {
        // Events flagged IsSave are left out, so Heard holds only the others. Exactly one, for the
        // encoding, is expected.
        if (!IsSave) Heard.push_back(Option);
    });
    ASSERT_TRUE(List->LoadPresetFromText(Preset));
    EXPECT_EQ(List->Encoding().CodePage(), 1251u);
    EXPECT_EQ(Outside, 0);
    EXPECT_EQ(Heard, std::vector<uint8_t>{qxoEncoding}) << "the model's listeners hear the loaded value";
}

// ---- the filter list ----

TEST(FilterListNotifications, EveryChangeReachesEveryListener) {
    TQXFilterList List;
    TQXFilterData& Early = List.Add(std::make_unique<TQXFilterData>("early", true));
    std::vector<int> First, Second, Handler;
    List.Changed.Connect([&](uint8_t What) { First.push_back(What); });
    List.Changed.Connect([&](uint8_t What) { Second.push_back(What); });
    List.FOnChange = [&](uint8_t What) { Handler.push_back(What); };

    // Eleven calls yield seven events. The first SetPattern gives qxfPattern, Add the first list
    // change and SetChecked qxfChecked, and the remaining seven calls give four list changes.
    Early.SetPattern("changed"); // added before anyone listened
    Early.SetPattern("changed");
    TQXFilterData& Added = List.Add(std::make_unique<TQXFilterData>("added", true));
    Added.SetChecked(false);
    List.AddCopy(Added);
    List.Delete(&Early);
    List.Delete(&Early); // gone already: nothing changes
    ASSERT_TRUE(List.LoadFromText("<Filter><Pattern>a</Pattern><Pattern>b</Pattern></Filter>"));
    ASSERT_FALSE(List.LoadFromText("<Other/>"));
    List.Clear();
    List.Clear();

    const std::vector<int> Expected{qxfPattern, QXFilterListChanged, qxfChecked, QXFilterListChanged,
                                    QXFilterListChanged, QXFilterListChanged, QXFilterListChanged};
    EXPECT_EQ(First, Expected);
    EXPECT_EQ(Second, Expected);
    // The single handler hears three of these seven, the qxfChecked and two list changes, never
    // the pattern change.
    EXPECT_EQ(Handler, (std::vector<int>{qxfChecked, QXFilterListChanged, QXFilterListChanged}))
        << "the single handler keeps its narrower events";
}

// ---- the character table ----

TEST(CharListNotifications, OneNotificationPerCall) {
    TQXCharList Chars;
    Chars.SetCount(0x200);
    std::vector<int> First, Second;
    Chars.Changed.Connect([&](uint8_t What) { First.push_back(What); });
    Chars.Changed.Connect([&](uint8_t What) { Second.push_back(What); });

    // Ten calls give five single-value events. The call whose range reaches 0x200 in a table of
    // 0x200 entries throws out_of_range.
    Chars.SetCharRange(csChecked, {TQXCharRange::Create(0x20, 0x7E), TQXCharRange::Create(0x100, 0x17F)}, qxcAny);
    Chars.SetCharRange(csChecked, {TQXCharRange::Create(0x30, 0x39)}, qxcAny); // already checked
    EXPECT_THROW(Chars.SetCharRange(csInverted, {TQXCharRange::Create(0, 0x200)}, qxcAny), std::out_of_range);
    Chars.SetCharRange({TQXCharRange::Create(0x41, 0x5A)});
    Chars.SetCharRange(TQXCharRangeList{TQXCharRange::Create(0x41, 0x5A)});
    Chars.SetChecked(0x41, true);
    Chars.SetChecked(0x41, false);
    Chars.SetCategory(0x41, 3);
    Chars.SetCharRange(csUnchecked, {TQXCharRange::Create(0, 0x1FF)}, qxcAny); // clears the selection
    EXPECT_EQ(First, (std::vector<int>{clcChecked, clcChecked, clcChecked, clcData, clcChecked}));
    EXPECT_EQ(Second, First);

    First.clear();
    // Three lines, two of them the ends of one range, give a single clcData.
    std::istringstream UnicodeData("0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                                   "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n"
                                   "4DBF;<CJK Ideograph Extension A, Last>;Lo;0;L;;;;;N;;;;;\n");
    Chars.LoadFromStream(UnicodeData);
    EXPECT_EQ(First, (std::vector<int>{clcData})) << "not once per code point of the range";

    First.clear();
    {
        // Changing opens a batch that holds notifications until the returned object is destroyed
        // at the closing brace. The kinds raised inside are then joined into one event.
        auto Batch = Chars.Changing(clcData);
        Chars.Blocks().push_back(TQXBlock::Create("Basic Latin", 0, 0x7F));
        Chars.SetChecked(0x42, true);
        Chars.FitToBlocks();
        EXPECT_TRUE(First.empty()) << "held back until the batch ends";
    }
    EXPECT_EQ(First, (std::vector<int>{clcData | clcChecked}));
}

TEST(CharListNotifications, LoadingTheUnicodeDataTellsOnce) {
    TTempDir Dir;
    TQXList List(Dir / "quorix.cfg");
    int Calls = 0;
    uint8_t Seen = 0;
    List.CharList().Changed.Connect([&](uint8_t What) {
        ++Calls;
        Seen |= What;
    });
    List.LoadData();
    // More than 0x10000 entries are loaded, yet the listener runs once with clcData alone.
    ASSERT_GT(List.CharList().Count(), 0x10000u);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Seen, clcData);
}

// ---- the store ----

TEST(StoreNotifications, OncePerReplacingCall) {
    TTempDir Dir;
    auto List = NewList(Dir);
    WriteFile(Dir / "in/a.dat", Concat({StringField("Hello there"), StringField("General text")}));
    WriteFile(Dir / "in/b.dat", StringField("Another text"));
    std::vector<std::string> First;
    int Second = 0;
    // The first listener records the store's file count at each notification, showing the store
    // was already replaced when listeners run.
    List->StoreReplaced.Connect([&] { First.push_back(std::to_string(List->Count())); });
    List->StoreReplaced.Connect([&] { ++Second; });

    List->ScanPath(Dir / "in/", false);
    ASSERT_EQ(List->Count(), 2);
    EXPECT_EQ(First, std::vector<std::string>{"2"}) << "once, after the last file";
    List->SaveToCsv(Dir / "t.csv");
    List->ScanFile(Dir / "in/a.dat", true);
    List->LoadFromCsv(Dir / "t.csv", false);
    List->Clear();
    // ScanFile appending a.dat gives 3, loading the CSV written with two files gives 2 again, and
    // Clear gives 0. SaveToCsv gives none.
    EXPECT_EQ(First, (std::vector<std::string>{"2", "3", "2", "0"}));

    // A failed scan may have changed the store all the same.
    EXPECT_THROW(List->ScanPath(Dir / "in/*.none", false), EQuorix);
    EXPECT_EQ(First.size(), 5u);
    // Five events reached the second listener too, so every listener heard each replacement, the
    // failed scan's included.
    EXPECT_EQ(Second, 5);
}


// ---- the progress ----

// A progress window closes (and stops listening) when told of the end, or drops another listener.
TEST(ProgressNotifications, ListenersMayLeaveWhileBeingCalled) {
    struct TLog : IQXProgressListener {
        TLog(TQXProgress& AProgress, std::string AName, std::string& AOut) : Progress(AProgress), Name(std::move(AName)), Out(AOut) {}
        void Start(int64_t) override { Out += Name + "s "; }
        void Step(int64_t) override { Out += Name + "p "; }
        void Text(const std::string&) override {
            Out += Name + "t ";
            if (OnText) Progress.RemoveListener(OnText);
        }
        void Stop(bool, int64_t) override {
            Out += Name + "e ";
            if (LeaveAtStop) Progress.RemoveListener(this);
        }
        TQXProgress& Progress;
        std::string Name;
        std::string& Out;
        IQXProgressListener* OnText = nullptr; // removed when a text is told
        bool LeaveAtStop = false;
    };
    TQXProgress Progress;
    // With a batch of 1 the single Step(1) reaches the listeners at once rather than being held
    // back.
    Progress.SetBatch(1);
    std::string Out;
    TLog A(Progress, "a", Out), B(Progress, "b", Out), C(Progress, "c", Out);
    A.LeaveAtStop = true;
    B.OnText = &C;
    for (TLog* L : {&A, &B, &C}) Progress.AddListener(L);
    Progress.Start(2);
    Progress.Step(1);
    Progress.Stop(false, 1);
    // In the first run A leaves during its own Stop, yet B and C still get theirs in the same
    // pass.
    EXPECT_EQ(Out, "as bs cs ap bp cp ae be ce ");
    Out.clear();
    Progress.Start(2);
    Progress.Text("x");
    Progress.Stop(false, 1);
    EXPECT_EQ(Out, "bs cs bt be ") << "a left at the first end, c was dropped before its turn";
}

} // namespace
