// The scan in every code page of the table: what it accepts from random files packs back byte for
// byte, and bytes that cannot come back are never taken as text.
#include <gtest/gtest.h>

#include <random>

#include "TestUtil.h"

using namespace QXTest;

// Defined beside the other encoding tests: readable parameter names.
void PrintTo(const TQXCodePageInfo& Info, std::ostream* Os);

namespace {

class ScanEveryPage : public testing::TestWithParam<TQXCodePageInfo> {};

void Field(TBytes& Out, uint64_t L, int S) {
    for (int b = 0; b < S; ++b) Out.push_back(uint8_t(b < 8 ? L >> (8 * b) : 0));
}

// Random bytes sprinkled with length fields, so that most positions are candidates: before texts
// written in the page itself, and before bytes without control codes that the page may or may not
// decode (what printable mode would take if decoding let them through).
TBytes RandomFile(std::mt19937& Rng, TQXList& List, int S) {
    TBytes Out;
    const int Parts = 20 + int(Rng() % 40);
    for (int i = 0; i < Parts; ++i) {
        const int Kind = int(Rng() % 4);
        if (Kind == 0) {
            for (int n = 1 + int(Rng() % 12); n > 0; --n) Out.push_back(uint8_t(Rng()));
        } else if (Kind == 3) {
            const int L = 1 + int(Rng() % 8);
            Field(Out, uint64_t(L), S);
            for (int n = 0; n < L; ++n) Out.push_back(uint8_t(0x20 + Rng() % 0xE0));
        } else {
            std::string Utf8;
            for (int n = 1 + int(Rng() % 10); n > 0; --n)
                TQXEncoding::AppendUtf8(Utf8, Kind == 1 ? 0x20 + Rng() % 0x5F : 0xA0 + Rng() % 0x3000);
            std::string Data;
            List.Encoding().Encode(Utf8, Data);
            Field(Out, Kind == 1 ? Data.size() : Rng() % 8, S); // a true or a random length
            Append(Out, Data);
        }
    }
    return Out;
}

TEST_P(ScanEveryPage, UnchangedStorePacksBackByteForByte) {
    const uint32_t Seed = TestSeed();
    SCOPED_TRACE("QUORIX_SEED=" + std::to_string(Seed));
    std::mt19937 Rng(Seed ^ GetParam().CodePage);
    int Texts = 0;
    for (int S : {1, 2, 4}) {
        SCOPED_TRACE("length size " + std::to_string(S));
        TTempDir Dir;
        auto List = NewList(Dir);
        TQXOptionData& O = List->Options();
        O.SetValue(qxoEncoding, int64_t(GetParam().CodePage));
        O.SetValue(qxoStrLenSize, S);
        O.SetValue(qxoScanStep, S);
        O.SetValue(qxoStrAlign, S == 1 ? 1 : 2);
        O.SetValue(qxoMinStrSize, 1);
        O.SetValue(qxoOnlyPrintable, true); // takes U+FFFD and every other printable character
        O.SetValue(qxoSkipNonLetter, false);
        for (int f = 0; f < 4; ++f) WriteFile(Dir / ("in/f" + std::to_string(f) + ".dat"), RandomFile(Rng, *List, S));
        try {
            List->ScanPath(Dir / "in/", false);
        } catch (const EQuorix&) {
            continue;
        }
        Texts += int(List->GetTextCount(true));
        std::string Replacement;
        List->Encoding().Encode("\xEF\xBF\xBD", Replacement);
        for (uint32_t i = 1; i < List->TextList().Count(); ++i) {
            const std::string Value = List->TextList()[i].Value.Str();
            if (Replacement == "?") {
                ASSERT_EQ(Value.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD taken as text";
            }
            for (size_t k = 0; k + 1 < Value.size(); ++k)
                ASSERT_FALSE(uint8_t(Value[k]) == 0xED && (uint8_t(Value[k + 1]) & 0xE0) == 0xA0)
                    << "a surrogate taken as text";
        }
        List->SaveToBin(Dir / "out");
        for (int f = 0; f < List->Count(); ++f) {
            if ((*List)[f].Error != qxeNone) continue;
            const std::string Name = List->GetShortFileName(f);
            ASSERT_EQ(ReadFile(Dir / ("out/" + Name)), ReadFile(Dir / ("in/" + Name))) << Name;
        }
    }
    EXPECT_GT(Texts, 20) << "the files should hold texts in this page";
}

INSTANTIATE_TEST_SUITE_P(Scan, ScanEveryPage, testing::ValuesIn(TQXEncoding::CodePages()),
                         [](const testing::TestParamInfo<TQXCodePageInfo>& I) {
                             return "CP" + std::to_string(I.param.CodePage);
                         });

} // namespace
