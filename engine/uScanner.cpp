// Reading strings from a file in memory and turning a file into items.
#include <algorithm>
#include <cstring>

#include "engine/uScanner.h"

#include "base/uUtfCodecs.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"

namespace {

// Reads an S-byte unsigned field; bytes beyond Size count as zero.
inline uint64_t ReadField(const uint8_t* Data, int64_t Size, int64_t Pos, int S, bool BigEndian) {
    if (Pos + S <= Size && S == 4 && !BigEndian) {
        uint32_t V;
        std::memcpy(&V, Data + Pos, 4);
        return V; // the common case: little-endian host, 4-byte field
    }
    uint64_t V = 0;
    for (int i = 0; i < S; ++i) {
        uint64_t Byte = Pos + i < Size ? Data[Pos + i] : 0;
        V |= BigEndian ? Byte << (8 * (S - 1 - i)) : Byte << (8 * i);
    }
    return V;
}

// The L bytes of a candidate at the stream's position with the padding after them (Align bytes),
// or nullptr when they run past the end or the padding must be zero and is not.
inline const uint8_t* PlacedText(const TQXScanOptions& O, const TQXMemoryStream& Stream, uint64_t L, uint32_t& Align) {
    Align = 0;
    if (O.Align > 1) {
        // Alignments are nearly always powers of two: spare the division on the hot path.
        uint32_t r = (O.Align & (O.Align - 1)) == 0 ? uint32_t(L) & (O.Align - 1) : uint32_t(L % O.Align);
        if (r) Align = O.Align - r;
    }
    if (L + Align > uint64_t(std::max<int64_t>(Stream.Size - Stream.Position, 0))) return nullptr;
    const uint8_t* Bytes = Stream.Data + Stream.Position;
    if (O.AlignIsNull)
        for (uint32_t i = 0; i < Align; ++i)
            if (Bytes[L + i]) return nullptr;
    return Bytes;
}

inline bool IsZeroField(const uint8_t* Data, int64_t Pos, int S) {
    if (S == 4) {
        uint32_t V;
        std::memcpy(&V, Data + Pos, 4);
        return V == 0;
    }
    for (int i = 0; i < S; ++i)
        if (Data[Pos + i]) return false;
    return true;
}

} // namespace

void TQXScanner::Refresh() {
    FO.Load(FList.Options());
    FVersion = FList.Options().Version();
    FEncoding = FList.FEncoding.get();
    FMinCharSize = FEncoding->MinCharSize();
    FPrefixCheck = FMinCharSize == 2 || FEncoding->MaxCharSize() == 1; // UTF-16 or a single-byte page
    FTestCheck = FList.ScanCheckTextPredicate() == &TQXList::ScanCheckTestText;
    FOnePass = FEncoding->CodePage() == 65001 && !FTestCheck && !FO.InChars;
    FCharRevision = FList.CharList().Revision();
    for (uint32_t C = 0; C < 0x80; ++C)
        FAsciiFlags[C] = uint8_t(TQXUtf8TextCheck::kAscii | (CharAllowed(FO, C) ? TQXUtf8TextCheck::kAllowed : 0) |
                                 (FList.CharList().IsLetter(C) ? TQXUtf8TextCheck::kLetter : 0));
    std::fill(FAsciiFlags.begin() + 0x80, FAsciiFlags.end(), uint8_t(0));
}

void TQXScanner::CheckCancel() {
    if (!FDeferred) return FList.Progress().CheckCancel(QXStrings::SOpScan);
    if (FList.Progress().CancelRequested() || (FStop && FStop->load(std::memory_order_relaxed)))
        throw EQuorixCancelled(QXStrings::SOpScan);
}

void TQXScanner::Step(int64_t Steps) {
    if (FDeferred) FDeferredSteps.push_back(Steps);
    else FList.Progress().Step(Steps);
}

int64_t TQXScanner::ScanNextText(TQXMemoryStream* Stream, std::string_view& ScanText, int32_t& LeadNull, int32_t& TrailNull,
                              int32_t& MultiCount) {
    if (!Stream) return -1;
    LeadNull = TrailNull = MultiCount = 0;
    const uint8_t* Data = Stream->Data;
    const int64_t Size = Stream->Size;
    const int64_t Begin = Stream->Position; // where the previous string (and its padding) ended
    int64_t Pos = Begin;
    int64_t LastNonZero = -1;               // the last rejected candidate whose length was not 0
    int64_t Progress = 0;
    uint64_t L = 0;
    uint32_t Align = 0;
    bool Accepted = false;
    int64_t Start = 0;

    auto Flush = [&] {
        if (Progress) Step(Progress);
        Progress = 0;
    };

    // Options, encoding and table change only in code this thread runs: between two calls, or in
    // a listener of the progress. They are looked at again after each progress report.
    const TQXScanOptions& O = ScanOptions();
    while (Pos < Size) {
        if (O.S == 4 && !O.BigEndian && !O.InChars) {
            // Most candidates fail the size test: pass over them with nothing else to do, up to
            // the next one that passes it, the last field of the file or a full progress batch.
            const int64_t Budget = (int64_t(1) << 20) - O.Step;
            while (Pos + 4 < Size && Progress < Budget) {
                uint32_t Field;
                std::memcpy(&Field, Data + Pos, 4);
                if (Field >= O.MinSize && Field <= O.MaxSize && Field <= uint64_t(Size - Pos - 4)) break;
                if (Field != 0) LastNonZero = Pos;
                Progress += O.Step;
                Pos += O.Step;
            }
            if (Pos >= Size) break;
        }
        Start = Pos;
        L = ReadField(Data, Size, Pos, O.S, O.BigEndian);
        Pos += O.S;
        Progress += O.Step;
        if (Progress >= (1 << 20)) {
            Flush();
            CheckCancel();
            ScanOptions();
        }

        bool Invalid;
        if (O.InChars) {
            unsigned __int128 Bytes = (unsigned __int128)L * unsigned(FMinCharSize);
            Invalid = Bytes < O.MinSize || Bytes > O.MaxSize;
        } else {
            Invalid = L < O.MinSize || L > O.MaxSize;
        }
        Invalid = Invalid || L > uint64_t(std::max<int64_t>(Size - Pos, 0));
        if (Invalid) {
            if (L != 0) LastNonZero = Start;
            if (Pos >= Size) break;
            Pos = Start + O.Step;
            continue;
        }
        Stream->Position = Pos;
        bool Skip = false, Ok;
        if (FOnePass) {
            Ok = ReadAndCheckUtf8(O, *Stream, L, ScanText, Align, Skip);
        } else {
            if (!(O.InChars ? ScanGetTextChars(*Stream, L, ScanText, Align) : ScanGetTextBytes(*Stream, L, ScanText, Align))) {
                LastNonZero = Start;
                Pos = Start + O.Step;
                continue;
            }
            Ok = FTestCheck ? ScanCheckTestText(ScanText, Skip) : ScanCheckText(ScanText, Skip);
            // A text must pack back to the bytes it came from. Where the decoder alone does not
            // promise that, re-encoding is left to the few candidates the check would take.
            if ((Ok || Skip) && FEncoding->ReEncodeCheckNeeded() && !ReEncodesCandidate(Data + Pos, L, O.InChars)) {
                LastNonZero = Start;
                Pos = Start + O.Step;
                continue;
            }
        }
        if (Ok) {
            Progress += int64_t(L) + Align;
            Accepted = true;
            break;
        }
        LastNonZero = Start;
        if (Skip) {
            Progress += int64_t(L) + Align;
            Pos = Stream->Position; // go on right after the string
        } else {
            Pos = Start + O.Step;
        }
    }

    // Counts are taken from the bytes themselves, so that packing an unchanged store rewrites the
    // very bytes it read: only whole zero fields count, and an array count only where a candidate
    // field holding it sits right before the empty fields.
    const int S = O.S;
    const int64_t End = Accepted ? Start : Size;
    int64_t LeadFrom = End;
    if (Accepted) {
        int32_t Lead = 0;
        for (; LeadFrom - S >= Begin && IsZeroField(Data, LeadFrom - S, S); ++Lead) LeadFrom -= S;
        LeadNull = Lead;
        int64_t CountAt = LeadFrom - S;
        if (CountAt >= Begin && CountAt == LastNonZero) {
            uint64_t Count = ReadField(Data, Size, CountAt, S, O.BigEndian);
            if (Count >= 2 && Count <= 101) {
                MultiCount = int32_t(Count);
                LeadFrom = CountAt;
            }
        }
    }
    // Empty fields up to the first non-empty candidate belong to the previous string; with no such
    // candidate before an accepted string, they are all that string's leading fields.
    int64_t Trail = 0;
    if (!Accepted || LastNonZero >= 0) {
        while (Begin + (Trail + 1) * S <= std::min(LeadFrom, Size) && IsZeroField(Data, Begin + Trail * S, S)) ++Trail;
    }
    TrailNull = int32_t(Trail);

    if (Accepted) {
        Flush();
        if (FTextPending) ScanText = CandidateText();
        return Start;
    }
    Progress += Size - Pos;
    Flush();
    ScanText = {};
    Stream->Position = Size;
    return Size;
}

// ScanGetTextBytes and ScanCheckText in one pass, for a UTF-8 file: fails (without Skip) where
// either would; the code points of the text are decoded only where someone may look at them.
bool TQXScanner::ReadAndCheckUtf8(const TQXScanOptions& O, TQXMemoryStream& Stream, uint64_t L, std::string_view& Text,
                                  uint32_t& Align, bool& Skip) {
    Skip = false;
    const int64_t Pos = Stream.Position;
    const uint8_t* Bytes = PlacedText(O, Stream, L, Align);
    if (!Bytes) return false;
    if (!TQXUtf8TextCheck(O, FList.CharList(), FAsciiFlags).Accepts(Bytes, size_t(L))) return false;
    FTextPending = false;
    Text = {reinterpret_cast<const char*>(Bytes), size_t(L)};
    Stream.Position = Pos + int64_t(L) + Align;
    if (O.RunTimeFilter && FList.FilterOn() && FList.FilterList().WorkMatches(Text)) {
        Skip = true;
        return false;
    }
    if (!FInFile) {
        // Kept for TextBuf, which decodes it only when asked.
        FPendingCodePoints.assign(Text);
        FCodePointsPending = true;
    }
    return true;
}

const TQXCodePoints& TQXScanner::TextBuf() {
    if (FCodePointsPending) DecodePending();
    return FTextBuf;
}

void TQXScanner::DecodePending() {
    FCodePointsPending = false;
    // Checked UTF-8, whatever the encoding is by now.
    const auto Bytes = reinterpret_cast<const uint8_t*>(FPendingCodePoints.data());
    FTextBuf.resize(FPendingCodePoints.size() + 1);
    uint32_t* End = DecodeUtf8Text(Bytes, Bytes + FPendingCodePoints.size(), FTextBuf.data());
    FTextBuf.resize(size_t(End - FTextBuf.data()));
    FTextBuf.push_back(0);
}

bool TQXScanner::ReEncodesCandidate(const uint8_t* Bytes, uint64_t L, bool InChars) const {
    // The characters reader rewrote L to the bytes of text and terminator.
    const size_t Size = size_t(InChars ? L - uint64_t(FMinCharSize) : L);
    return FEncoding->ReEncodesTo(FTextBuf.data(), FTextBuf.size() - 1, Bytes, Size);
}

std::string_view TQXScanner::TextOf(const uint8_t* Bytes, size_t Size) {
    FTextPending = false;
    if (FEncoding->CodePage() == 65001) return {reinterpret_cast<const char*>(Bytes), Size}; // checked UTF-8
    // Other encodings: most candidates are rejected by their first characters, so the UTF-8 form
    // is made only when someone asks for it (an accepted text, the run-time filter).
    FTextPending = true;
    return {};
}

std::string_view TQXScanner::CandidateText() {
    if (FTextPending) {
        FTextScratch.clear();
        TQXEncoding::AppendUtf8(FTextScratch, FTextBuf.data(), FTextBuf.size() - 1);
        FTextPending = false;
        return FTextScratch;
    }
    return FEncoding->CodePage() == 65001 ? std::string_view() : std::string_view(FTextScratch);
}

// The character pass: a checked character, or with OnlyPrintable any printable one (tab, line
// feed and carriage return count as printable).
inline bool TQXScanner::CharAllowed(const TQXScanOptions& O, uint32_t C) const {
    return O.OnlyPrintable ? !FList.CharList().IsNonPrintable(C) || C == 9 || C == 10 || C == 13 : FList.CharList().GetChecked(C);
}

bool TQXScanner::RejectedByPrefix(const uint8_t* Bytes, size_t Size) {
    // The check examines every one of the first SubStrLen characters: when one of those fails,
    // the candidate is rejected whatever follows, so a long candidate in an encoding that decodes
    // anything (UTF-16, single-byte pages) need not be decoded in full first.
    const TQXScanOptions& O = ScanOptions();
    if (FTestCheck) return false;
    const bool Utf16 = FMinCharSize == 2;
    const size_t Prefix = Utf16 ? size_t(O.SubStrLen + 1) * 4 : size_t(O.SubStrLen);
    if (Size <= Prefix) return false;
    if (!FEncoding->Decode(Bytes, Prefix, FTextBuf)) return false;
    // The last code point of a UTF-16 prefix may be half of a pair: leave it to the full decode.
    size_t Count = FTextBuf.size() - (Utf16 ? 1 : 0);
    Count = std::min<size_t>(Count, size_t(O.SubStrLen));
    for (size_t i = 0; i < Count; ++i) {
        if (!CharAllowed(O, FTextBuf[i])) return true;
    }
    return false;
}

bool TQXScanner::ScanGetTextBytes(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align) {
    const TQXScanOptions& O = ScanOptions();
    const int64_t Pos = Stream.Position;
    const uint8_t* Bytes = PlacedText(O, Stream, L, Align);
    if (!Bytes) return false;
    FCodePointsPending = false;
    if (FPrefixCheck && RejectedByPrefix(Bytes, size_t(L))) return false;
    if (!FEncoding->DecodeExact(Bytes, size_t(L), FTextBuf)) return false;
    FTextBuf.push_back(0);
    Text = TextOf(Bytes, size_t(L));
    Stream.Position = Pos + int64_t(L) + Align;
    return true;
}

bool TQXScanner::ScanGetTextChars(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align) {
    const TQXScanOptions& O = ScanOptions();
    const int64_t U = FMinCharSize;
    const int64_t N = O.WithNull ? int64_t(L) * U : (int64_t(L) + 1) * U;
    const int64_t Blocks = std::max<int64_t>(1, FEncoding->MaxCharSize() / U);
    const int64_t Pos = Stream.Position;
    // The terminator must lie inside the file: a string running into the end is no string.
    const int64_t Limit = std::min(Pos + Blocks * N, Stream.Size);
    const uint8_t* Data = Stream.Data;
    int64_t t = -1;
    for (int64_t At = Pos; At + U <= Limit; At += U) {
        bool Zero = Data[At] == 0 && (U == 1 || Data[At + 1] == 0);
        if (Zero) {
            t = At - Pos;
            break;
        }
    }
    if (t < 0) return false;
    if (t + U < N) return false; // shorter than announced
    if (t == 0) return false;
    FCodePointsPending = false;
    if (!FEncoding->DecodeExact(Data + Pos, size_t(t), FTextBuf)) return false;
    // The length counts UTF-16 code units, as the writer does.
    uint64_t Units = 0;
    for (uint32_t Cp : FTextBuf) Units += Cp > 0xFFFF ? 2 : 1;
    if (Units != (O.WithNull ? L - 1 : L)) return false;
    FTextBuf.push_back(0);
    Text = TextOf(Data + Pos, size_t(t));
    L = uint64_t(t + U);
    Align = 0;
    Stream.Position = Pos + t + U;
    return true;
}

bool TQXScanner::ScanCheckText(std::string_view Text, bool& Skip) {
    const TQXScanOptions& O = ScanOptions();
    Skip = false;
    if (FCodePointsPending) [[unlikely]]
        DecodePending();
    int64_t n = int64_t(FTextBuf.size()) - 1;
    if (O.SimpleCheck && n > O.SubStrLen) n = O.SubStrLen;
    const uint32_t* Cp = FTextBuf.data();
    bool Result = true;
    int64_t Step = 1, Threshold = O.SubStrLen;
    for (int64_t i = 0; Result && i < n;) {
        Result = CharAllowed(O, Cp[i]);
        i += Step;
        if (i >= Threshold && Step < O.ScanFreq) {
            ++Step;
            Threshold += O.SubStrLen;
        }
    }
    if (Result && O.SkipNonLetter && n <= O.SubStrLen) {
        Result = false;
        for (int64_t i = 0; i < n && !Result; ++i) Result = FList.CharList().IsLetter(Cp[i]);
    }
    if (Result && O.RunTimeFilter && FList.FilterOn()) {
        Skip = FList.FilterList().WorkMatches(FTextPending ? CandidateText() : Text);
        if (Skip) Result = false;
    }
    return Result;
}

bool TQXScanner::ScanCheckTestText(std::string_view Text, bool& Skip) {
    (void)Text;
    if (FCodePointsPending) DecodePending();
    const int64_t n = int64_t(FTextBuf.size()) - 1;
    int64_t Tolerance = n / 10;
    Skip = true;
    for (int64_t i = 0; i < n; ++i) {
        uint32_t C = FTextBuf[size_t(i)];
        if (FList.CharList().IsNonPrintable(C) && C != 9 && C != 10 && C != 13) {
            if (Tolerance == 0) {
                Skip = false;
                return false;
            }
            --Tolerance;
        }
        if (Skip && !FList.CharList().GetChecked(C)) Skip = false;
    }
    return !Skip;
}

void TQXScanner::RememberPadding(TQXScannedFile& Into, const TQXMemoryStream& Stream, int64_t FieldAt) {
    const TQXScanOptions& O = ScanOptions();
    if (O.AlignIsNull || O.InChars || O.Align < 2) return; // no padding, or zeros only
    const uint64_t L = ReadField(Stream.Data, Stream.Size, FieldAt, O.S, O.BigEndian);
    const uint32_t r = uint32_t(L % O.Align);
    const int64_t PadAt = FieldAt + O.S + int64_t(L);
    if (r == 0 || PadAt + (O.Align - r) > Stream.Size) return;
    const char* Pad = reinterpret_cast<const char*>(Stream.Data + PadAt);
    const size_t Count = O.Align - r;
    for (size_t i = 0; i < Count; ++i)
        if (Pad[i]) {
            Into.KeepPadding(TQXPadding{L, std::string(Pad, Count)});
            return;
        }
}

void TQXScanner::ScanFile(const std::string& FileName) {
    ScanFile(FileName, FScanned);
    FScanned.AddTo(*FStore);
    if (!FDeferred) FList.Progress().Flush(); // a file's steps are reported by the time it is recorded
}

void TQXScanner::ScanFile(const std::string& FileName, TQXScannedFile& Into) {
    CheckCancel();
    struct TFileGuard {
        TQXScanner& Scanner;
        ~TFileGuard() {
            Scanner.FTextBuf.clear();
            Scanner.FCodePointsPending = false;
            Scanner.FInFile = false;
        }
    } Guard{*this};
    FInFile = true;

    Into.Clear(FileName);
    FFileRead = false;
    ReadWholeFile(FileName, Into.Bytes());
    FFileRead = true;
    if (!FDeferred) FList.Progress().Text(FileName);
    if (FList.Options().Bool(qxoRunTimeFilter)) FList.FilterList().PrepareWork(FileName);

    TQXMemoryStream Stream{Into.Bytes().data(), int64_t(Into.Bytes().size()), 0};
    int64_t ChunkStart = 0;
    std::string_view Text;
    int32_t LeadNull, TrailNull, MultiCount;
    while (Stream.Position < Stream.Size) {
        int64_t P = ScanNextText(&Stream, Text, LeadNull, TrailNull, MultiCount);
        CheckCancel();
        const int S = ScanOptions().S;
        if (TrailNull > 0 && Into.Count() > 0) {
            Into.SetLastTrailNull(TrailNull);
            ChunkStart += int64_t(TrailNull) * S;
        }
        if (P >= Stream.Size) continue;
        int64_t Length = P - ((MultiCount > 0 ? 1 : 0) + int64_t(LeadNull)) * S - ChunkStart;
        Into.Add(Text, ChunkStart, int32_t(Length), LeadNull, MultiCount);
        RememberPadding(Into, Stream, P);
        ChunkStart = Stream.Position;
    }
    Into.Finish(ChunkStart, Stream.Size);
}
