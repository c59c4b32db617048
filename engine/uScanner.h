#pragma once
// One scan's working state: the buffers and option cache of the scan loop, reading the engine's
// options, encoding, character table and filter list and writing found items into a store of
// its own, so that the engine's present store stays untouched while it runs.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/uEncoding.h"
#include "base/uStream.h"
#include "engine/uQuorix.h"
#include "engine/uScanOptions.h"
#include "engine/uScannedFile.h"
#include "engine/uStore.h"
#include "engine/uUtf8TextCheck.h"

class TQXScanner {
public:
    TQXScanner(TQXList& List, TQXStore& Store) : FList(List), FStore(&Store) {}
    TQXScanner(const TQXScanner&) = delete;
    TQXScanner& operator=(const TQXScanner&) = delete;

    // The offset of the next accepted string's length field, or the stream size when none is left.
    // ScanText stays valid until the next call.
    int64_t ScanNextText(TQXMemoryStream* Stream, std::string_view& ScanText, int32_t& LeadNull, int32_t& TrailNull,
                         int32_t& MultiCount);
    // Appends one file's record and items to the store; errors opening or reading it propagate,
    // a cancel request throws EQuorixCancelled.
    void ScanFile(const std::string& FileName);
    // Scans one file into Into, leaving the store alone; fails as ScanFile does.
    void ScanFile(const std::string& FileName, TQXScannedFile& Into);

    bool ScanGetTextBytes(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align);
    bool ScanGetTextChars(TQXMemoryStream& Stream, uint64_t& L, std::string_view& Text, uint32_t& Align);
    bool ScanCheckText(std::string_view Text, bool& Skip);
    bool ScanCheckTestText(std::string_view Text, bool& Skip);
    // The UTF-8 text of the last candidate a reader decoded from a file that is not UTF-8.
    std::string_view CandidateText();
    // The code points of the last candidate a reader decoded, or of the last text accepted, with a trailing 0.
    const TQXCodePoints& TextBuf();

    // The store the next ScanFile appends to.
    void SetStore(TQXStore& Store) { FStore = &Store; }
    // A worker of a parallel scan: nothing is reported to the engine's progress (which belongs to
    // the thread running the operation); the steps of each file are summed for the caller to report
    // in file order, and a cancel request (or Stop) ends ScanFile with EQuorixCancelled without
    // taking the request back.
    void ReportLater(const std::atomic<bool>* Stop) {
        FDeferred = true;
        FStop = Stop;
    }
    // The steps since the last call, in the order a serial scan reports them (ReportLater), and
    // whether the last ScanFile read its file.
    void TakeSteps(std::vector<int64_t>& Steps) {
        Steps.swap(FDeferredSteps);
        FDeferredSteps.clear();
    }
    bool FileRead() const { return FFileRead; }

private:
    // The option values of the scan loop, refreshed when the option model or encoding changed.
    const TQXScanOptions& ScanOptions() {
        if (FVersion != FList.Options().Version() || FEncoding != FList.FEncoding.get() ||
            FCharRevision != FList.CharList().Revision())
            Refresh();
        return FO;
    }
    void Refresh();
    // Kept out of line: the checks that call it run per candidate.
    [[gnu::noinline]] void DecodePending();
    std::string_view TextOf(const uint8_t* Bytes, size_t Size);
    bool RejectedByPrefix(const uint8_t* Bytes, size_t Size);
    bool ReEncodesCandidate(const uint8_t* Bytes, uint64_t L, bool InChars) const;
    bool ReadAndCheckUtf8(const TQXScanOptions& O, TQXMemoryStream& Stream, uint64_t L, std::string_view& Text,
                          uint32_t& Align, bool& Skip);
    bool CharAllowed(const TQXScanOptions& O, uint32_t C) const;
    void RememberPadding(TQXScannedFile& Into, const TQXMemoryStream& Stream, int64_t FieldAt);
    void CheckCancel();
    void Step(int64_t Steps);

    TQXList& FList;
    TQXStore* FStore;
    TQXScanOptions FO;
    uint64_t FVersion = ~uint64_t(0);
    uint64_t FCharRevision = ~uint64_t(0);
    TQXAsciiFlags FAsciiFlags{}; // what the check says of each ASCII character
    const TQXEncoding* FEncoding = nullptr;
    int FMinCharSize = 1;
    bool FPrefixCheck = false; // the encoding decodes anything: judge long candidates by a prefix
    bool FTestCheck = false;   // the test check judges candidates instead of the character check
    bool FOnePass = false;     // UTF-8 bytes with the character check: read and judged in one pass
    bool FInFile = false;      // inside ScanFile, where no one looks at the code points of a text
    TQXCodePoints FTextBuf;
    std::string FPendingCodePoints; // the UTF-8 text TextBuf is still to decode
    bool FCodePointsPending = false;
    TQXScannedFile FScanned;   // the file ScanFile adds to the store; its buffers are reused
    std::string FTextScratch;  // UTF-8 of the last candidate when the file is not UTF-8
    bool FTextPending = false; // FTextScratch not yet made for the last candidate
    bool FDeferred = false;
    const std::atomic<bool>* FStop = nullptr;
    std::vector<int64_t> FDeferredSteps;
    bool FFileRead = false;
};
