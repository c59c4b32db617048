#pragma once
// The option values the scan loop reads at every candidate, copied out of the option model
// whenever it changed, so that the loop reads plain fields.
#include <cstdint>

#include "base/uQuorixOptions.h"

struct TQXScanOptions {
    int S = 4;                 // length field size
    int Step = 4;              // scan step
    bool BigEndian = false;
    bool InChars = false;
    bool WithNull = true;
    uint64_t MinSize = 2;
    uint64_t MaxSize = 100000;
    uint32_t Align = 4;
    bool AlignIsNull = true;
    int64_t SubStrLen = 10;
    int64_t ScanFreq = 4;
    bool SimpleCheck = false;
    bool OnlyPrintable = false;
    bool SkipNonLetter = true;
    bool RunTimeFilter = false;

    void Load(const TQXOptionData& O) {
        // Values outside their ranges cannot be stored; empty reads as 0, so guard the divisors.
        S = int(O.Int(qxoStrLenSize));
        if (S < 1 || S > 8) S = 4;
        Step = int(O.Int(qxoScanStep));
        if (Step < 1) Step = 1;
        BigEndian = O.Bool(qxoBigEndian);
        InChars = O.Bool(qxoStrLenInChars);
        WithNull = O.Bool(qxoStrLenWithNull);
        MinSize = uint64_t(O.Int(qxoMinStrSize));
        MaxSize = uint64_t(O.Int(qxoMaxStrSize));
        Align = uint32_t(O.Int(qxoStrAlign));
        if (Align < 1) Align = 1;
        AlignIsNull = O.Bool(qxoStrAlignIsNull);
        SubStrLen = O.Int(qxoSubStrLen);
        if (SubStrLen < 1) SubStrLen = 1;
        ScanFreq = O.Int(qxoScanFreq);
        SimpleCheck = O.Bool(qxoSimpleCheck);
        OnlyPrintable = O.Bool(qxoOnlyPrintable);
        SkipNonLetter = O.Bool(qxoSkipNonLetter);
        RunTimeFilter = O.Bool(qxoRunTimeFilter);
    }
};
