// Packing an unchanged store must give back every file byte for byte, whatever the layout options.
#include <gtest/gtest.h>

#include <random>

#include "TestUtil.h"

using namespace QXTest;

namespace {

// One layout shared by the scanner options and the generator. S is the byte size of a length field
// and Align pads byte-counted texts. Step becomes the scan step. InChars and WithNull choose
// counting in UTF-16 units, with or without the null, and CodePage is the text encoding.
struct TLayout {
    int S;
    bool BigEndian;
    int Align;
    int Step;
    bool InChars;
    bool WithNull;
    uint32_t CodePage;
    bool SkipNonLetter;
};

// SkipNonLetter is left out of the description.
std::string Describe(const TLayout& L) {
    return "S=" + std::to_string(L.S) + (L.BigEndian ? " BE" : " LE") + " align=" + std::to_string(L.Align) +
           " step=" + std::to_string(L.Step) + (L.InChars ? (L.WithNull ? " chars+null" : " chars") : " bytes") +
           " cp=" + std::to_string(L.CodePage);
}

class TGenerator {
public:
    TGenerator(uint32_t Seed, const TLayout& Layout) : FRandom(Seed), FLayout(Layout) {}

    int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

    // Each field is drawn on its own: size 1, 2, 4 or 8, alignment 1 to 16, step 1 to 8, and one
    // of four code pages.
    TLayout static RandomLayout(std::mt19937& R) {
        auto Pick = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(R); };
        const int Sizes[] = {1, 2, 4, 8};
        const uint32_t Pages[] = {65001, 1200, 1201, 1252};
        return TLayout{Sizes[Pick(0, 3)], Pick(0, 1) == 1, Pick(1, 16), Pick(1, 8), Pick(0, 1) == 1,
                       Pick(0, 1) == 1, Pages[Pick(0, 3)], Pick(0, 1) == 1};
    }

    // Writes Value into S bytes, lowest byte first or, when big-endian, highest first; for S = 2
    // big-endian, 300 gives 01 2C.
    void Field(TBytes& Out, uint64_t Value) {
        for (int i = 0; i < FLayout.S; ++i) {
            int Shift = FLayout.BigEndian ? 8 * (FLayout.S - 1 - i) : 8 * i;
            Out.push_back(Shift < 64 ? uint8_t(Value >> Shift) : 0);
        }
    }

    // A text of printable characters, some outside ASCII and some outside the BMP.
    std::u32string Text() {
        std::u32string T;
        // One to 24 characters: six in ten lowercase, one in ten from space to '@', one in ten
        // from 0xC0 to 0xFF. Other code pages also get one from 0x410 to 0x44F and one outside the
        // BMP. For 1252 those two slots become uppercase letters, which that page can encode.
        int N = Int(1, 24);
        for (int i = 0; i < N; ++i) {
            int Kind = Int(0, 9);
            if (Kind < 6) T += char32_t(Int('a', 'z'));
            else if (Kind < 7) T += char32_t(Int(' ', '@'));
            else if (Kind < 8) T += char32_t(Int(0xC0, 0xFF));
            else if (Kind < 9 && FLayout.CodePage != 1252) T += char32_t(Int(0x410, 0x44F));
            else if (FLayout.CodePage != 1252) T += char32_t(Int(0x1F600, 0x1F64F));
            else T += char32_t(Int('A', 'Z'));
        }
        return T;
    }

    // Writes one string the way the scanner expects it. The text is encoded with the list's own
    // encoder. In character mode it gets a UTF-16 unit count (plus one with the null) and a
    // terminator of MinCharSize zero bytes. In byte mode it gets a byte count and zeros up to
    // Align.
    void String(TBytes& Out, TQXList& List) {
        std::u32string T = Text();
        std::string Utf8;
        for (char32_t C : T) TQXEncoding::AppendUtf8(Utf8, uint32_t(C));
        std::string Data;
        List.Encoding().Encode(Utf8, Data);
        if (FLayout.InChars) {
            size_t Units = TQXEncoding::Utf16Length(Utf8);
            Field(Out, Units + (FLayout.WithNull ? 1 : 0));
            Out.insert(Out.end(), Data.begin(), Data.end());
            Out.insert(Out.end(), size_t(List.MinCharSize()), 0);
        } else {
            Field(Out, Data.size());
            Out.insert(Out.end(), Data.begin(), Data.end());
            // For 5 bytes and Align 4, r is 1 and three zeros follow; with Align 1 nothing is
            // added.
            size_t r = Data.size() % size_t(FLayout.Align);
            if (FLayout.Align > 1 && r) Out.insert(Out.end(), size_t(FLayout.Align) - r, 0);
        }
    }

    TBytes File(TQXList& List) {
        TBytes Out;
        // Zero to 40 segments, so a file may be empty; two of the six segment kinds are plain
        // strings.
        int Segments = Int(0, 40);
        for (int i = 0; i < Segments; ++i) {
            switch (Int(0, 5)) {
            case 0:
            case 1: String(Out, List); break;
            // One to three zero length fields plus up to two stray zeros.
            case 2: Out.insert(Out.end(), size_t(Int(1, 3) * FLayout.S + Int(0, 2)), 0); break; // empty fields
            // A stray number the scanner may take for a length or a count.
            case 3: Field(Out, uint64_t(Int(0, 110))); break; // looks like a length or an array count
            case 4:
                for (int n = Int(1, 12); n > 0; --n) Out.push_back(uint8_t(Int(0, 255)));
                break;
            // A count of 1 to 4 followed by only one string.
            case 5: Field(Out, uint64_t(Int(1, 4))); String(Out, List); break;
            }
        }
        return Out;
    }

private:
    std::mt19937 FRandom;
    TLayout FLayout;
};

} // namespace

TEST(RoundTrip, PackingAnUnchangedStoreReproducesEveryFile) {
    const uint32_t BaseSeed = QXTest::TestSeed();
    // Layouts come from one stream seeded once, while each case's contents use BaseSeed plus the
    // case number, so the trace gives the seed of any failing case.
    std::mt19937 LayoutRandom(BaseSeed);
    int WithTexts = 0;
    for (int Case = 0; Case < 300; ++Case) {
        const uint32_t Seed = BaseSeed + uint32_t(Case);
        TLayout Layout = TGenerator::RandomLayout(LayoutRandom);
        SCOPED_TRACE("seed " + std::to_string(Seed) + " case " + std::to_string(Case) + ": " + Describe(Layout));

        TTempDir Dir;
        auto List = NewList(Dir);
        // Every code point from space upward counts as a character, so generated texts are not
        // rejected for their characters.
        List->CharList().SetCharRange({TQXCharRange::Create(0x20, 0x10FFFF)});
        TQXOptionData& O = List->Options();
        O.SetValue(qxoStrLenSize, Layout.S);
        O.SetValue(qxoBigEndian, Layout.BigEndian);
        O.SetValue(qxoStrAlign, Layout.Align);
        O.SetValue(qxoScanStep, Layout.Step);
        O.SetValue(qxoStrLenInChars, Layout.InChars);
        O.SetValue(qxoStrLenWithNull, Layout.WithNull);
        O.SetValue(qxoEncoding, int64_t(Layout.CodePage));
        O.SetValue(qxoSkipNonLetter, Layout.SkipNonLetter);
        O.SetValue(qxoMinStrSize, 1);

        TGenerator Generator(Seed, Layout);
        std::vector<std::string> Names;
        for (int f = Generator.Int(1, 3); f > 0; --f) {
            // Files are named f3 down to f1 as f counts down.
            Names.push_back(std::string(1, 'f').append(std::to_string(f)).append(".dat"));
            WriteFile(Dir / ("in/" + Names.back()), Generator.File(*List));
        }
        try {
            List->ScanPath(Dir / "in/", false);
        } catch (const EQuorix&) {
            // ScanPath throws when it accepts no text; such a case has nothing to pack and is not
            // counted.
            continue; // nothing accepted: nothing to pack
        }
        ++WithTexts;
        List->SaveToBin(Dir / "out");
        for (int f = 0; f < List->Count(); ++f) {
            // Records the scan marked with an error are not compared.
            if ((*List)[f].Error != qxeNone) continue;
            std::string Name = List->GetShortFileName(f);
            ASSERT_EQ(ReadFile(Dir / ("out/" + Name)), ReadFile(Dir / ("in/" + Name))) << Name;
        }
    }
    // Most of the 300 cases must find texts, so the check cannot pass through skipped cases.
    EXPECT_GT(WithTexts, 200) << "the generator should give most cases some texts";
}

// Padding that need not be zero: what was read is written back, and what cannot be is counted.
TEST(RoundTrip, NonZeroPaddingIsKeptOrReported) {
    TTempDir Dir;
    auto List = NewList(Dir);
    // Non-zero padding bytes are accepted and kept per item instead of rejecting the text.
    List->Options().SetValue(qxoStrAlignIsNull, false);
    // Three aligned items: "Hello" with XYZ as padding, "World" with zeros, "Again!" with 01 02.
    const TBytes Original = Hex("05 00 00 00 48 65 6C 6C 6F 58 59 5A"    // Hello + XYZ
                                " 05 00 00 00 57 6F 72 6C 64 00 00 00"   // World + zeros
                                " 06 00 00 00 41 67 61 69 6E 21 01 02"); // Again! + 01 02
    WriteFile(Dir / "in/a.dat", Original);
    List->ScanPath(Dir / "in/", false);
    ASSERT_EQ(List->GetTextCount(true), 3);

    List->SaveToBin(Dir / "same");
    EXPECT_EQ(ReadFile(Dir / "same/a.dat"), Original);
    EXPECT_EQ(List->PaddingRewritten(), 0);

    // Same size: the padding stays; another size: zeros, and the pack says how many.
    List->GetTextData(0, 0).Value = "Jello";
    List->GetTextData(0, 2).Value = "Again!!";
    List->SaveToBin(Dir / "edited");
    EXPECT_EQ(ReadFile(Dir / "edited/a.dat"), Hex("05 00 00 00 4A 65 6C 6C 6F 58 59 5A"
                                                  " 05 00 00 00 57 6F 72 6C 64 00 00 00"
                                                  " 07 00 00 00 41 67 61 69 6E 21 21 00"));
    EXPECT_EQ(List->PaddingRewritten(), 1);

    // A new scan forgets the old padding.
    List->Options().SetValue(qxoStrAlignIsNull, true);
    // With zero padding required again, the rescan rejects both texts followed by non-zero bytes.
    List->ScanPath(Dir / "in/", false);
    EXPECT_EQ(List->GetTextCount(true), 1); // only World has zero padding
}
