// A scan of a UTF-8 file reads and judges each candidate in one pass; its verdict must be the one
// the byte reader and the character check give one after the other, on any bytes and settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestUtil.h"

using namespace QXTest;

namespace {

using TSettings = std::vector<std::pair<TQXOption, TQXVariant>>;

// The bytes of a candidate at offset 0 of a file: the length field, the text, zero padding to 4.
TBytes Candidate(const std::string& Text) {
    TBytes B = {uint8_t(Text.size()), 0, 0, 0};
    Append(B, Text);
    while (B.size() % 4) B.push_back(0);
    return B;
}

// Whether a scan accepts the text at offset 0 (its first string is the candidate), and what text it gives.
std::pair<bool, std::string> ScanAccepts(TQXList& List, const TBytes& Bytes) {
    TQXMemoryStream Stream{Bytes.data(), int64_t(Bytes.size()), 0};
    std::string_view Text;
    int32_t Lead, Trail, Multi;
    const int64_t At = List.ScanNextText(&Stream, Text, Lead, Trail, Multi);
    return {At == 0, At == 0 ? std::string(Text) : std::string()};
}

// The same candidate through the reader, then the check.
bool ReaderThenCheck(TQXList& List, const TBytes& Bytes) {
    TQXMemoryStream Stream{Bytes.data(), int64_t(Bytes.size()), 4};
    uint64_t L = Bytes[0];
    std::string_view Text;
    uint32_t Align;
    bool Skip;
    return List.ScanGetTextBytes(Stream, L, Text, Align) && List.ScanCheckText(Text, Skip);
}

std::string Repeat(const std::string& Part, int Times) {
    std::string S;
    for (int i = 0; i < Times; ++i) S += Part;
    return S;
}

} // namespace

TEST(Utf8OnePass, SameVerdictAsReaderThenCheck) {
    const std::string N = "\xC3\xB1";        // ñ: a letter, not allowed
    const std::string E = "\xC3\xA9";        // é: allowed
    const std::string Emoji = "\xF0\x9F\x98\x80"; // allowed, outside the BMP
    const std::string Long = Repeat("a", 60);
    struct TText {
        const char* Name;
        std::string Bytes;
        bool Defaults; // the verdict with the default settings
    };
    const std::vector<TText> Texts = {
        {"ASCII", "Hello", true},
        {"2-byte allowed", "caf" + E, true},
        {"4-byte allowed", "ab" + Emoji + "cd", true},
        {"2-byte not allowed", "ma" + N + "ana", false},
        {"overlong 2-byte", "ab\xC0\xAF" "cd", false},
        {"overlong 3-byte", "ab\xE0\x80\xAF" "c", false},
        {"encoded surrogate", "ab\xED\xA0\x80" "c", false},
        {"above U+10FFFF", "ab\xF4\x90\x80\x80", false},
        {"stray continuation byte", "ab\x80" "cd", false},
        {"3-byte cut by the end of the field", "abcd\xE2\x82", false},
        {"4-byte cut by the end of the field", "abcd\xF0\x9F\x98", false},
        {"control character", "ab\x01" "cd", false},
        {"tab and line feed", "a\tb\nc", false},
        {"digits only, short", "12345", false},
        {"digits then a letter beyond the first ten", "1234567890123a", true},
        {"not allowed where the sampling looks (12)", Long.substr(0, 12) + N + Long.substr(0, 40), false},
        {"not allowed where it does not look (11)", Long.substr(0, 11) + N + Long.substr(0, 40), true},
        {"bad byte where the sampling does not look", Long.substr(0, 50) + "\xFF" + Long.substr(0, 5), false},
        {"not allowed after the first ten", Repeat("b", 10) + Repeat(N, 20), false},
        {"digits then not allowed", "1234567890" + Repeat(N, 20), false},
        {"C1 control", "ab\xC2\x85" "cd", false},
    };
    const std::vector<std::pair<const char*, TSettings>> Settings = {
        {"defaults", {}},
        {"Sub 3, Freq 2", {{qxoSubStrLen, 3}, {qxoScanFreq, 2}}},
        {"Freq 1", {{qxoScanFreq, 1}}},
        {"simple check", {{qxoSimpleCheck, true}}},
        {"no letter rule", {{qxoSkipNonLetter, false}}},
        {"simple check, no letter rule", {{qxoSimpleCheck, true}, {qxoSkipNonLetter, false}}},
        {"only printable", {{qxoOnlyPrintable, true}}},
        {"only printable, simple check, Sub 4", {{qxoOnlyPrintable, true}, {qxoSimpleCheck, true}, {qxoSubStrLen, 4}}},
    };
    TTempDir Dir;
    int Accepted = 0, Rejected = 0;
    for (const auto& [SettingsName, Values] : Settings) {
        auto List = NewList(Dir);
        List->CharList().SetChecked(0xE9, true);
        List->CharList().SetChecked(0x1F600, true);
        for (const auto& [Option, Value] : Values) List->Options().SetValue(Option, Value);
        for (const TText& T : Texts) {
            SCOPED_TRACE(std::string(SettingsName) + ": " + T.Name);
            const TBytes Bytes = Candidate(T.Bytes);
            const auto [Scanned, Text] = ScanAccepts(*List, Bytes);
            EXPECT_EQ(Scanned, ReaderThenCheck(*List, Bytes));
            if (Scanned) {
                EXPECT_EQ(Text, T.Bytes);
            }
            if (Values.empty()) {
                EXPECT_EQ(Scanned, T.Defaults);
            }
            (Scanned ? Accepted : Rejected)++;
        }
    }
    EXPECT_GT(Accepted, 20);
    EXPECT_GT(Rejected, 20);
}

// The step-by-step scan looks at the code points of a found text, and changes the character table
// between two searches: the scan must see every kind of change at once.
TEST(Utf8OnePass, CodePointsOfAFoundTextAndTableChangesBetweenCalls) {
    TTempDir Dir;
    struct TCase {
        const char* Name;
        std::string Text;
        std::function<void(TQXList&)> Change;
    };
    const std::vector<TCase> Cases = {
        {"a character beyond ASCII checked", "ma\xC3\xB1" "ana", [](TQXList& L) { L.CharList().SetChecked(0xF1, true); }},
        {"an ASCII character checked", "ab\tcd", [](TQXList& L) { L.CharList().SetChecked('\t', true); }},
        {"digits made letters", "12345",
         [](TQXList& L) {
             TQXCategoryList& Categories = L.CharList().Categories();
             Categories.Letters().set(L.CharList().GetCategory('1'));
         }},
        {"the table replaced by a copy", "ab\tcd",
         [&Dir](TQXList& L) {
             auto Other = NewList(Dir);
             Other->CharList().SetChecked('\t', true);
             L.CharList() = Other->CharList();
         }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto List = NewList(Dir);
        const TBytes Bytes = Candidate(Case.Text);
        EXPECT_FALSE(ScanAccepts(*List, Bytes).first);
        Case.Change(*List);
        EXPECT_TRUE(ScanAccepts(*List, Bytes).first);
    }
    auto List = NewList(Dir);
    List->CharList().SetChecked(0xF1, true);
    ASSERT_TRUE(ScanAccepts(*List, Candidate("ma\xC3\xB1" "ana")).first);
    EXPECT_EQ(List->TextBuf(), (TQXCodePoints{'m', 'a', 0xF1, 'a', 'n', 'a', 0}));
}
