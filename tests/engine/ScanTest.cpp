// Reading strings out of file bytes (layouts, counts of empty fields and array counts, progress)
// and judging decoded candidates (sampling, letter rule, printable mode, the test check).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestUtil.h"

namespace {

using namespace QXTest;

using TSettings = std::vector<std::pair<TQXOption, TQXVariant>>;

// Sets each listed option on the list in order; an empty list leaves the defaults in place.
void Apply(TQXList& List, const TSettings& Settings) {
    for (const auto& [Option, Value] : Settings) List.Options().SetValue(Option, Value);
}

// One string ScanNextText accepted.
struct TFound {
    // The value ScanNextText returns for the string. In these cases it is the offset of the
    // string's length field: 0 for a string at the start, and 7 for the second string in "no
    // padding after strings in characters".
    int64_t Pos;
    std::string Text;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of finds. The stream operator below
    // prints them when an expectation fails.
    bool operator==(const TFound&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const TFound& F) { return Out << F.Pos << ":\"" << F.Text << '"'; }

// Collects every string ScanNextText accepts, scanning from the start of an in-memory stream. The
// lead, trailing and array counts are read into locals and dropped.
std::vector<TFound> FindAll(TQXList& List, const TBytes& Bytes) {
    TQXMemoryStream Stream{Bytes.data(), int64_t(Bytes.size()), 0};
    std::vector<TFound> Found;
    std::string_view Text;
    int32_t Lead, Trail, Multi;
    while (Stream.Position < Stream.Size) {
        int64_t P = List.ScanNextText(&Stream, Text, Lead, Trail, Multi);
        // At the end ScanNextText returns the stream size with an empty text (16 in
        // NextTextPositionsAndEnd). Without this break that end report would be recorded as a
        // find.
        if (P >= Stream.Size) break;
        Found.push_back({P, std::string(Text)});
    }
    return Found;
}

// The fields of an item that scanning sets.
struct TItem {
    // Fields copied from each TQXText of a record, so one vector comparison checks everything a
    // scan writes into an item.
    std::string Value;
    int64_t Offset;
    int32_t Length, LeadNull, TrailNull, MultiCount;
    bool operator==(const TItem&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const TItem& I) {
    return Out << "{\"" << I.Value << "\" off " << I.Offset << " len " << I.Length << " lead " << I.LeadNull
               << " trail " << I.TrailNull << " multi " << I.MultiCount << '}';
}

// The items (tail included) of the last record.
std::vector<TItem> ItemsOfLastRecord(const TQXList& List) {
    std::vector<TItem> Items;
    // Only the newest record is read. With appending off ScanFile replaces the records, and with
    // appending on it adds one record at the end.
    const TQXData& Record = List[List.Count() - 1];
    // A failed or empty record, such as qxeEmpty, owns no items, so the result is empty.
    if (Record.Error != qxeNone) return Items;
    // The range is inclusive, so the last item read is the tail. The tail has an empty value, sits
    // at the end of the last string, and keeps any raw bytes left after it.
    for (uint32_t i = Record.FStartIndex; i <= Record.FStopIndex; ++i) {
        const TQXText& T = List.TextList()[i];
        // Every item made by scanning is expected to carry BinFileIndex -1.
        EXPECT_EQ(T.BinFileIndex, -1);
        Items.push_back({T.Value.Str(), T.Offset, T.Length, T.LeadNull, T.TrailNull, T.MultiCount});
    }
    return Items;
}

// Gives each test a fresh list in its own directory, with é and U+1F600 allowed and every progress
// step added into Progress.
class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        List->CharList().SetChecked(0xE9, true);    // é
        List->CharList().SetChecked(0x1F600, true); // an emoji outside the BMP
        List->OnProgress = [this](int64_t Step) { Progress += Step; };
    }
    // Writes the bytes to one file, scans it without appending so earlier records go away, and
    // returns the items of the record just made.
    std::vector<TItem> ScanBytes(const TBytes& Bytes) {
        WriteFile(Dir / "f.bin", Bytes);
        List->ScanFile(Dir / "f.bin", false);
        return ItemsOfLastRecord(*List);
    }

    // Dir is declared before List because members are built in declaration order, and NewList
    // needs the directory to exist first.
    TTempDir Dir;
    std::unique_ptr<TQXList> List = NewList(Dir);
    int64_t Progress = 0;
};

struct TLayoutCase {
    const char* Name;
    TSettings Settings;
    const char* Bytes;
    std::vector<TFound> Expected;
};

TEST_F(ScanTest, ReadsEachStringLayout) {
    const std::string Emoji = "\xF0\x9F\x98\x80";
    // The defaults, as the first cases show: a 4-byte little-endian length, then the UTF-8 bytes,
    // then zero padding up to a multiple of 4. For example, 4 + 5 bytes of "Hello" make 9, so 3
    // zero padding bytes bring it to 12. A 9-byte file lacks those bytes and is rejected. In
    // characters mode, F0 9F 98 80 is one code point but counts as 2 units.
    const std::vector<TLayoutCase> Cases = {
        {"defaults, 3 padding bytes", {}, "05 00 00 00 48 65 6C 6C 6F 00 00 00", {{0, "Hello"}}},
        {"non-zero padding rejected", {}, "05 00 00 00 48 65 6C 6C 6F 00 01 00", {}},
        {"non-zero padding allowed", {{qxoStrAlignIsNull, false}}, "05 00 00 00 48 65 6C 6C 6F 00 01 00",
         {{0, "Hello"}}},
        {"padding missing at the end", {}, "05 00 00 00 48 65 6C 6C 6F", {}},
        {"no alignment", {{qxoStrAlign, 1}}, "05 00 00 00 48 65 6C 6C 6F", {{0, "Hello"}}},
        {"length reaches the end", {}, "04 00 00 00 48 65 6C 6C", {{0, "Hell"}}},
        {"length one byte beyond the end", {}, "05 00 00 00 48 65 6C 6C", {}},
        {"big-endian, size 4", {{qxoBigEndian, true}}, "00 00 00 05 48 65 6C 6C 6F 00 00 00", {{0, "Hello"}}},
        {"big-endian, size 2", {{qxoBigEndian, true}, {qxoStrLenSize, 2}}, "00 05 48 65 6C 6C 6F 00 00 00",
         {{0, "Hello"}}},
        {"big-endian bytes read little-endian", {{qxoStrLenSize, 2}}, "00 05 48 65 6C 6C 6F 00 00 00", {}},
        {"invalid UTF-8", {}, "02 00 00 00 68 FF 00 00", {}},
        {"UTF-16LE in bytes", {{qxoEncoding, 1200}}, "04 00 00 00 68 00 69 00", {{0, "hi"}}},
        {"below the minimum size", {{qxoMinStrSize, 3}}, "02 00 00 00 68 69 00 00", {}},
        // Characters mode.
        {"UTF-16, with null, L 3", {{qxoStrLenInChars, true}, {qxoEncoding, 1200}},
         "03 00 00 00 61 00 62 00 00 00", {{0, "ab"}}},
        {"UTF-16, with null, L 4 (terminator early)", {{qxoStrLenInChars, true}, {qxoEncoding, 1200}},
         "04 00 00 00 61 00 62 00 00 00", {}},
        {"UTF-8, two 2-byte characters", {{qxoStrLenInChars, true}, {qxoStrLenWithNull, false}},
         "02 00 00 00 C3 A9 C3 A9 00", {{0, "\xC3\xA9\xC3\xA9"}}},
        {"terminator beyond the end of file", {{qxoStrLenInChars, true}, {qxoStrLenWithNull, false}},
         "02 00 00 00 C3 A9 C3 A9", {}},
        {"UTF-8, non-BMP counts 2 units", {{qxoStrLenInChars, true}, {qxoStrLenWithNull, false}},
         "02 00 00 00 F0 9F 98 80 00", {{0, Emoji}}},
        {"UTF-8, non-BMP is not 1 unit",
         {{qxoStrLenInChars, true}, {qxoStrLenWithNull, false}, {qxoMinStrSize, 1}}, "01 00 00 00 F0 9F 98 80 00",
         {}},
        {"UTF-16, surrogate pair counts 2", {{qxoStrLenInChars, true}, {qxoStrLenWithNull, false}, {qxoEncoding, 1200}},
         "02 00 00 00 3D D8 00 DE 00 00", {{0, Emoji}}},
        {"empty text in characters", {{qxoStrLenInChars, true}, {qxoMinStrSize, 1}, {qxoSkipNonLetter, false}},
         "01 00 00 00 00", {}},
        {"no padding after strings in characters", {{qxoStrLenInChars, true}},
         "03 00 00 00 68 69 00 03 00 00 00 68 6F 00", {{0, "hi"}, {7, "ho"}}},
    };
    for (const TLayoutCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case gets its own list so options from earlier cases do not carry over. The
        // fixture's two allowed characters must therefore be set again.
        auto Fresh = NewList(Dir);
        Fresh->CharList().SetChecked(0xE9, true);
        Fresh->CharList().SetChecked(0x1F600, true);
        Apply(*Fresh, Case.Settings);
        EXPECT_EQ(FindAll(*Fresh, Hex(Case.Bytes)), Case.Expected);
    }
}

TEST_F(ScanTest, NextTextPositionsAndEnd) {
    const TBytes Bytes = Hex("05 00 00 00 48 65 6C 6C 6F 00 00 00 00 00 00 00");
    TQXMemoryStream Stream{Bytes.data(), int64_t(Bytes.size()), 0};
    // Text and the counts start with values a call would never produce, so the expectations show
    // each call overwrites them.
    std::string_view Text = "stale";
    int32_t Lead = -1, Trail = -1, Multi = -1;

    // The return is the position of the length field. The stream is left after the 3 padding
    // bytes, at 12.
    EXPECT_EQ(List->ScanNextText(&Stream, Text, Lead, Trail, Multi), 0);
    EXPECT_EQ(Text, "Hello");
    EXPECT_EQ(Stream.Position, 12); // right after the padding
    EXPECT_EQ((std::vector<int32_t>{Lead, Trail, Multi}), (std::vector<int32_t>{0, 0, 0}));

    // The last four zero bytes form one empty field after the string. At the end it is reported as
    // a trailing count of 1, with the stream size as position and an empty text.
    EXPECT_EQ(List->ScanNextText(&Stream, Text, Lead, Trail, Multi), 16);
    EXPECT_EQ(Text, "");
    EXPECT_EQ(Stream.Position, 16);
    EXPECT_EQ((std::vector<int32_t>{Lead, Trail, Multi}), (std::vector<int32_t>{0, 1, 0}));

    // A null stream gives -1 instead of a position.
    EXPECT_EQ(List->ScanNextText(nullptr, Text, Lead, Trail, Multi), -1);
}

struct TCountCase {
    const char* Name;
    int Step;
    const char* Bytes;
    // Each item lists Value, Offset, Length, LeadNull, TrailNull and MultiCount. Offset and Length
    // mark the raw bytes kept before the string, after empty fields and any array count are
    // removed.
    std::vector<TItem> Expected; // tail item last
};

TEST_F(ScanTest, CountsEmptyFieldsAndArrayCounts) {
    const char* HiZeroZeroHo = "02 00 00 00 68 69 00 00  00 00 00 00  00 00 00 00  02 00 00 00 68 6F 00 00";
    const char* CountBeforeHi = "03 00 00 00  02 00 00 00 68 69 00 00";
    // Worked case, "two empty fields after a string, then data". "hi" ends at 8, and its two zero
    // fields at 8..16 count as its TrailNull 2. The FF bytes at 16..20 stay raw, so "ho" gets
    // Offset 16 and Length 4. The tail starts at the end, 28. An array count is taken only for
    // values 2 to 101; other values, such as 1 or 102, stay 4 raw bytes.
    const std::vector<TCountCase> Cases = {
        {"empty field before the first string", 4, "00 00 00 00  05 00 00 00 48 65 6C 6C 6F 00 00 00",
         {{"Hello", 0, 0, 1, 0, 0}, {"", 16, 0, 0, 0, 0}}},
        {"empty field at the start followed by data stays raw", 4,
         "00 00 00 00  FF FF FF FF  05 00 00 00 48 65 6C 6C 6F 00 00 00",
         {{"Hello", 0, 8, 0, 0, 0}, {"", 20, 0, 0, 0, 0}}},
        {"two empty fields after a string, then data", 4,
         "02 00 00 00 68 69 00 00  00 00 00 00  00 00 00 00  FF FF FF FF  02 00 00 00 68 6F 00 00",
         {{"hi", 0, 0, 0, 2, 0}, {"ho", 16, 4, 0, 0, 0}, {"", 28, 0, 0, 0, 0}}},
        // Between two strings the empty fields lead the second, whatever the step.
        {"empty fields between strings, step 4", 4, HiZeroZeroHo,
         {{"hi", 0, 0, 0, 0, 0}, {"ho", 8, 0, 2, 0, 0}, {"", 24, 0, 0, 0, 0}}},
        {"empty fields between strings, step 2", 2, HiZeroZeroHo,
         {{"hi", 0, 0, 0, 0, 0}, {"ho", 8, 0, 2, 0, 0}, {"", 24, 0, 0, 0, 0}}},
        {"empty fields between strings, step 1", 1, HiZeroZeroHo,
         {{"hi", 0, 0, 0, 0, 0}, {"ho", 8, 0, 2, 0, 0}, {"", 24, 0, 0, 0, 0}}},
        // Six zero bytes hold one whole field before the length; the other two stay raw.
        {"zero bytes not a whole field, step 2", 2,
         "02 00 00 00 68 69 00 00  00 00  00 00 00 00  02 00 00 00 68 6F 00 00",
         {{"hi", 0, 0, 0, 0, 0}, {"ho", 8, 2, 1, 0, 0}, {"", 22, 0, 0, 0, 0}}},
        {"empty fields up to the end, partial field raw", 4, "02 00 00 00 68 69 00 00  00 00 00 00  00 00",
         {{"hi", 0, 0, 0, 1, 0}, {"", 12, 2, 0, 0, 0}}},
        {"array count 3", 4, CountBeforeHi, {{"hi", 0, 0, 0, 0, 3}, {"", 12, 0, 0, 0, 0}}},
        {"array count then an empty field", 4, "03 00 00 00  00 00 00 00  02 00 00 00 68 69 00 00",
         {{"hi", 0, 0, 1, 0, 3}, {"", 16, 0, 0, 0, 0}}},
        {"count 1 is no array count", 4, "01 00 00 00  02 00 00 00 68 69 00 00",
         {{"hi", 0, 4, 0, 0, 0}, {"", 12, 0, 0, 0, 0}}},
        {"count 2", 4, "02 00 00 00  02 00 00 00 68 69 00 00", {{"hi", 0, 0, 0, 0, 2}, {"", 12, 0, 0, 0, 0}}},
        {"count 101", 4, "65 00 00 00  02 00 00 00 68 69 00 00", {{"hi", 0, 0, 0, 0, 101}, {"", 12, 0, 0, 0, 0}}},
        {"count 102 is no array count", 4, "66 00 00 00  02 00 00 00 68 69 00 00",
         {{"hi", 0, 4, 0, 0, 0}, {"", 12, 0, 0, 0, 0}}},
        // With step 1 the last rejected value before hi is 512 (bytes 00 02 00 00): no count, kept raw.
        {"array count, step 1", 1, CountBeforeHi, {{"hi", 0, 4, 0, 0, 0}, {"", 12, 0, 0, 0, 0}}},
    };
    for (const TCountCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The fixture's list is reused, but each case sets its own step and ScanBytes replaces the
        // previous record.
        List->Options().SetValue(qxoScanStep, Case.Step);
        EXPECT_EQ(ScanBytes(Hex(Case.Bytes)), Case.Expected);
    }
}

struct TProgressCase {
    const char* Name;
    TSettings Settings;
    const char* Bytes;
    // The sum of all OnProgress steps over a single file scan.
    int64_t Expected;
};

TEST_F(ScanTest, ProgressStepsSumPerFile) {
    const std::vector<TProgressCase> Cases = {
        // Step 4 over a file of whole fields: one step per candidate plus each string reaches the size.
        {"defaults", {},
         "02 00 00 00 68 69 00 00  00 00 00 00  00 00 00 00  FF FF FF FF  02 00 00 00 68 6F 00 00", 28},
        // Candidates at 0, 2, 4 (2 each), Hello (5 + 3), candidate 16 (2), then 0 left: 16 of 20 bytes.
        {"step 2", {{qxoScanStep, 2}}, "00 00 00 00 05 00 00 00 48 65 6C 6C 6F 00 00 00 01 00 00 00", 16},
        // Hello is skipped as a whole (1 + 8), then candidate 12 (1) and its string (3 + 1).
        {"step 1, test check skips a string", {{qxoScanStep, 1}, {qxoTestScan, true}},
         "05 00 00 00 48 65 6C 6C 6F 00 00 00  03 00 00 00 68 C3 B1 00", 14},
    };
    for (const TProgressCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A fresh list per case, whose callback adds into a local sum, so each total covers just
        // one file and one set of options.
        auto Fresh = NewList(Dir);
        int64_t Sum = 0;
        Fresh->OnProgress = [&Sum](int64_t Step) { Sum += Step; };
        Apply(*Fresh, Case.Settings);
        WriteFile(Dir / "p.bin", Hex(Case.Bytes));
        Fresh->ScanFile(Dir / "p.bin", false);
        EXPECT_EQ(Sum, Case.Expected);
    }
}

TEST_F(ScanTest, SkippedStringIsNotSearchedInside) {
    // UTF-16 at step 1: the outer string (L 20) holds only allowed code units, so the test check
    // skips it; read one byte off, its bytes 5..12 form a string of two unallowed letters.
    List->Options().SetValue(qxoEncoding, 1200);
    List->Options().SetValue(qxoScanStep, 1);
    List->Options().SetValue(qxoTestScan, true);
    // Confirms that qxoTestScan selects the test check as the predicate, so this test exercises
    // that check.
    ASSERT_EQ(List->ScanCheckTextPredicate(), &TQXList::ScanCheckTestText);
    // These are the code units of the outer string's first five units (bytes 41 04, 00 00, 00 F1,
    // 00 F2, 00 41). The remaining 0x0041 units are "A". U+00F1 and U+00F2 stay unchecked.
    for (UCS4Char C : {0x0441u, 0x0000u, 0xF100u, 0xF200u, 0x4100u}) List->CharList().SetChecked(C, true);
    const std::string Body = "41 04 00 00 00 F1 00 F2 00 41 41 00 41 00 41 00 41 00 41 00";
    // With the outer length 0x14 (20 bytes), the whole string is skipped, so position 5 is never
    // tried and nothing is found.
    EXPECT_EQ(FindAll(*List, Hex("14 00 00 00 " + Body)), std::vector<TFound>{});
    // Without an outer length, step 1 reaches position 5: length 04 00 00 00, then units F1 00 and
    // F2 00, decoded as "ñò".
    EXPECT_EQ(FindAll(*List, Hex("FF FF FF FF " + Body)), (std::vector<TFound>{{5, "\xC3\xB1\xC3\xB2"}}));
}

TEST_F(ScanTest, FileRecordsAndAppend) {
    const std::string Three = Dir / "three.bin";
    WriteFile(Three, Hex("02 00 00 00 68 69 00 00  02 00 00 00 68 6F 00 00  05 00 00 00 48 65 6C 6C 6F 00 00 00 "
                         "AA BB"));
    std::vector<std::string> Named;
    List->OnProgressText = [&Named](const std::string& Name) { Named.push_back(Name); };

    List->ScanFile(Three, false);
    // The first scan without appending leaves one record. Its items begin at index 1 because index
    // 0 holds the placeholder.
    ASSERT_EQ(List->Count(), 1);
    EXPECT_EQ((*List)[0].Error, qxeNone);
    EXPECT_EQ((*List)[0].FStartIndex, 1u);
    EXPECT_EQ((*List)[0].TextCount(), 3u);
    EXPECT_EQ(List->TextList().Count(), 5u); // placeholder, three strings, tail
    // The tail starts where "Hello" and its padding end, at 28, and keeps the two bytes AA BB as
    // raw.
    EXPECT_EQ(ItemsOfLastRecord(*List).back(), (TItem{"", 28, 2, 0, 0, 0}));
    // OnProgressText is called once, with the scanned file's name.
    EXPECT_EQ(Named, std::vector<std::string>{Three});
    EXPECT_TRUE(List->TextBuf().empty());

    List->ScanFile(Three, true);
    ASSERT_EQ(List->Count(), 2);
    // The appended record's items follow the first record's five entries, so they start at 5.
    EXPECT_EQ((*List)[1].FStartIndex, 5u);
    // The second argument is a zero-based index within the record: 0 is "hi", 1 is "ho", 2 is
    // "Hello".
    EXPECT_EQ(List->GetTextData(1, 2).Value, "Hello");

    // Nothing accepted, and an empty file: an empty record, no items.
    for (const char* Bytes : {"00 00 00 00 FF FF FF FF 01 00 00 00 41 00", ""}) {
        SCOPED_TRACE(Bytes);
        WriteFile(Dir / "none.bin", Hex(Bytes));
        List->ScanFile(Dir / "none.bin", true);
        const TQXData& Record = (*List)[List->Count() - 1];
        EXPECT_EQ(Record.Error, qxeEmpty);
        EXPECT_EQ(Record.FStartIndex, 0u);
        EXPECT_EQ(Record.FStopIndex, 0u);
        // The count stays 9 (5 + 4 from the appended record), so records with nothing accepted add
        // no items, not even a tail.
        EXPECT_EQ(List->TextList().Count(), 9u);
    }

    List->ScanFile(Three, false);
    // Scanning without appending drops the three earlier records and their items.
    EXPECT_EQ(List->Count(), 1);
    EXPECT_EQ(List->TextList().Count(), 5u);

    EXPECT_THROW(List->ScanFile(Dir / "missing.bin", true), std::exception);
    // A file that cannot be read throws and leaves no record behind.
    EXPECT_EQ(List->Count(), 1);
    EXPECT_TRUE(List->TextBuf().empty());
}

TEST_F(ScanTest, OptionChangeTakesEffectAtNextCall) {
    // A string in bytes, then one in characters (L 3 with the terminator, no padding).
    const TBytes Bytes = Hex("02 00 00 00 68 69 00 00  03 00 00 00 68 6F 00");
    TQXMemoryStream Stream{Bytes.data(), int64_t(Bytes.size()), 0};
    std::string_view Text;
    int32_t Lead, Trail, Multi;
    EXPECT_EQ(List->ScanNextText(&Stream, Text, Lead, Trail, Multi), 0);
    EXPECT_EQ(Text, "hi");
    List->Options().SetValue(qxoStrLenInChars, true);
    // The new option applies to the very next call. "03 00 00 00 68 6F 00" is then read as 3
    // characters including the terminator, with no padding.
    EXPECT_EQ(List->ScanNextText(&Stream, Text, Lead, Trail, Multi), 8);
    EXPECT_EQ(Text, "ho");
}

// ---- acceptance check ----

class CheckTest : public ::testing::Test {
protected:
    struct TJudgement {
        // Result is the check's verdict. Skip, when true, tells the scan to pass over the whole
        // string.
        bool Result, Skip;
        bool operator==(const TJudgement&) const = default;
        friend std::ostream& operator<<(std::ostream& Out, const TJudgement& J) {
            return Out << "{result " << J.Result << ", skip " << J.Skip << '}';
        }
    };

    // Decodes Text (UTF-8) through the byte reader, as a scan does, then judges it.
    TJudgement Judge(const std::string& Text, bool TestCheck = false) {
        TBytes Bytes(Text.begin(), Text.end());
        // Four extra zero bytes give the reader's alignment step zero padding inside the stream
        // for any text length.
        Bytes.resize(Bytes.size() + 4, 0); // room for any padding
        TQXMemoryStream Stream{Bytes.data(), int64_t(Bytes.size()), 0};
        uint64_t L = Text.size();
        std::string_view Decoded;
        uint32_t Align = 0;
        // Decodes all L bytes the way a scan would. Align receives the padding the reader
        // computed.
        EXPECT_TRUE(List->ScanGetTextBytes(Stream, L, Decoded, Align)) << Text;
        TJudgement J{false, !TestCheck}; // the opposite of what a check must set Skip to when it passes
        J.Result = TestCheck ? List->ScanCheckTestText(Decoded, J.Skip) : List->ScanCheckText(Decoded, J.Skip);
        return J;
    }
    bool Accepts(const std::string& Text) {
        TJudgement J = Judge(Text);
        // The ordinary check is expected to clear Skip whatever it decides.
        EXPECT_FALSE(J.Skip) << Text;
        return J.Result;
    }
    void Set(TQXOption Option, const TQXVariant& Value) { List->Options().SetValue(Option, Value); }

    TTempDir Dir;
    std::unique_ptr<TQXList> List = NewList(Dir);
    const std::string Unallowed = "\xC3\xB1"; // ñ: a printable letter, not checked
};

struct TSamplingCase {
    int Sub, Freq;
    // Says whether the character at index p is examined with this qxoSubStrLen and qxoScanFreq.
    std::function<bool(int)> Examined;
};

TEST_F(CheckTest, SamplesLongTextsEverMoreSparsely) {
    const std::vector<TSamplingCase> Cases = {
        {10, 4,
         [](int p) {
             // With Sub 10 and Freq 4, the first 10 characters are all examined. Then the gaps
             // widen: every 2nd up to 20, every 3rd up to 29, and every 4th from 32.
             static const std::set<int> Early = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 23, 26, 29};
             return Early.count(p) > 0 || (p >= 32 && p % 4 == 0);
         }},
        {10, 1, [](int) { return true; }},
        {3, 2, [](int p) { return p < 3 || p % 2 == 1; }},
    };
    for (const TSamplingCase& Case : Cases) {
        Set(qxoSubStrLen, Case.Sub);
        Set(qxoScanFreq, Case.Freq);
        for (int p = 0; p < 100; ++p) {
            std::string Text;
            // One unallowed two-byte character at character index p among 'a's. The text is
            // rejected exactly when p is examined.
            for (int i = 0; i < 100; ++i) Text += i == p ? Unallowed : "a";
            EXPECT_EQ(Accepts(Text), !Case.Examined(p)) << "Sub " << Case.Sub << " Freq " << Case.Freq << " pos " << p;
        }
    }
}

TEST_F(CheckTest, SimpleCheckJudgesOnlyTheStart) {
    auto Text = [&](const std::string& Start) {
        std::string T = Start;
        for (int i = 0; i < 40; ++i) T += Unallowed;
        return T;
    };
    // Without the simple check, the unallowed characters after the start reject the text.
    EXPECT_FALSE(Accepts(Text("aaaaaaaaaa")));
    Set(qxoSimpleCheck, true);
    EXPECT_TRUE(Accepts(Text("aaaaaaaaaa")));
    EXPECT_FALSE(Accepts(Text("1234567890"))); // letter rule over the first 10
    EXPECT_TRUE(Accepts(Text("123456789a")));
    Set(qxoSkipNonLetter, false);
    EXPECT_TRUE(Accepts(Text("1234567890")));
}

TEST_F(CheckTest, LetterRuleForShortTexts) {
    struct TCase {
        std::string Text;
        bool WithRule, WithoutRule;
    };
    const std::vector<TCase> Cases = {
        {"12345", false, true},
        {"1234a", true, true},
        {"1234567890", false, true}, // exactly SubStrLen
        {"12345678901", true, true},
        {"12345678901234567890", true, true},
        {"12" + std::string(Unallowed), false, false},
    };
    for (bool Rule : {true, false}) {
        Set(qxoSkipNonLetter, Rule);
        for (const TCase& Case : Cases)
            EXPECT_EQ(Accepts(Case.Text), Rule ? Case.WithRule : Case.WithoutRule) << Case.Text << " rule " << Rule;
    }
}

TEST_F(CheckTest, OnlyPrintableIgnoresTheTable) {
    // Only U+10FFFF is checked, so without printable mode no text here can pass.
    List->CharList().SetCharRange({TQXCharRange::Create(0x10FFFF, 0x10FFFF)}); // nothing usable checked
    const std::vector<std::pair<std::string, bool>> Cases = {
        {"a\tb\nc\rd", true},
        {"a" + Unallowed + "b", true},
        {"ab\x01" "cd", false},
        {"ab\x7F" "cd", false},
    };
    for (const auto& [Text, Printable] : Cases) {
        Set(qxoOnlyPrintable, false);
        EXPECT_FALSE(Accepts(Text)) << Text;
        Set(qxoOnlyPrintable, true);
        // Printable mode accepts tab, LF, CR and ñ, but rejects the controls 0x01 and 0x7F.
        EXPECT_EQ(Accepts(Text), Printable) << Text;
    }
}

TEST_F(CheckTest, TestCheckStopsAtTextsWithNewCharacters) {
    struct TCase {
        std::string Text;
        std::vector<UCS4Char> AlsoChecked;
        TJudgement Expected;
    };
    const std::vector<TCase> Cases = {
        {"abcdefgh\x01", {0x01}, {false, false}},   // 9 characters: no control tolerated
        {"abcdefghi\x01", {0x01}, {false, true}},   // 10: one tolerated, all allowed
        {"abcdefghi\x01", {}, {true, false}},       // 10: one tolerated, but not allowed
        {"abcdefgh\x01\x02", {0x01, 0x02}, {false, false}},
        {"abcdefgh\t", {}, {true, false}},          // a tab is no control here, and not allowed
        {"ab\ncd", {0x0A}, {false, true}},
        {"Hello", {}, {false, true}},
        {"Hell" + Unallowed, {}, {true, false}},
    };
    for (const TCase& Case : Cases) {
        auto Fresh = NewList(Dir);
        for (UCS4Char C : Case.AlsoChecked) Fresh->CharList().SetChecked(C, true);
        // Swapping makes Judge use the case's list. The second swap puts the fixture's list back,
        // and the case's list is freed at the end of the iteration.
        std::swap(List, Fresh);
        EXPECT_EQ(Judge(Case.Text, true), Case.Expected) << Case.Text;
        std::swap(List, Fresh);
    }
}

} // namespace
