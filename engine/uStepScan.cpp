/*
 * Runs the step walk on an engine of its own. The constructor makes progress report each flush,
 * CopySettings copies a source engine's options, code page and character table, and FindFiles
 * fills FFiles. Next walks FFiles, so it needs FindFiles first. It reads each file whole and asks
 * ScanNextText for the next accepted string.
 */
#include "engine/uStepScan.h"

#include <algorithm>

#include "strings/uStrings.h"

TQXStepScan::TQXStepScan(const std::string& CfgFileName) : FList(CfgFileName) {
    // Steps are reported per flush of the scan loop (about a megabyte each), not per 4096 flushes.
    FList.Progress().SetBatch(1);
}

void TQXStepScan::CopySettings(const TQXList& Source) {
    // Through SetValue, so that the copy reacts as the source did (encoding, reader, which check).
    for (int Option = 0; Option < QXOptionCount; ++Option)
        FList.Options().SetValue(TQXOption(Option), Source.Options().GetValue(TQXOption(Option)));
    FList.SetCodePage(Source.Encoding().CodePage());
    FList.CharList() = Source.CharList();
}

bool TQXStepScan::FindFiles(std::string Path) {
    FFiles.clear();
    const int64_t MaxFileSize = FList.Options().Int(qxoMaxFileSize);
    FList.GetFileList(Path, FFiles, [MaxFileSize](int64_t Size) { return Size <= MaxFileSize; });
    return !FFiles.empty();
}

TQXStepFound TQXStepScan::Next(int FileIndex, int64_t Offset) {
    TQXProgress& Progress = FList.Progress();
    TQXProgressScope Scope(Progress, false, [] { return int64_t(0); });
    TQXStepFound Result;
    // Offset counts only for the first file, because the loop's increment resets it to 0. A
    // FileIndex at or past the end skips the loop and returns not found, with FileIndex equal to
    // the file count.
    for (FFile = std::clamp(FileIndex, 0, int(FFiles.size())); FFile < int(FFiles.size()); ++FFile, Offset = 0) {
        Progress.CheckCancel(QXStrings::SOpScan);
        const std::string& Name = FFiles[size_t(FFile)].Name;
        ReadWholeFile(Name, FBuffer);
        TQXMemoryStream Stream{FBuffer.data(), int64_t(FBuffer.size()), 0};
        // For example, Offset 5000 in a 4000-byte file starts at 4000, where ScanNextText returns
        // the size, so the walk goes on to the next file.
        Stream.Position = std::clamp<int64_t>(Offset, 0, Stream.Size);
        Progress.Start(Stream.Size);
        Progress.Text(Name);
        Progress.Step(Stream.Position); // the bar starts where the reading does
        std::string_view Text;
        int32_t LeadNull, TrailNull, MultiCount;
        const int64_t Position = FList.ScanNextText(&Stream, Text, LeadNull, TrailNull, MultiCount);
        if (Position < Stream.Size) {
            Result.Found = true;
            Result.FileIndex = FFile;
            Result.Position = Position;
            Result.After = Stream.Position;
            // Copied because ScanText stays valid only until the next call, and FBuffer is reused
            // for the next file.
            Result.Text = std::string(Text);
            const TQXCodePoints& Chars = FList.TextBuf();
            Result.Chars.assign(Chars.begin(), Chars.end());
            if (!Result.Chars.empty() && Result.Chars.back() == 0) Result.Chars.pop_back(); // the terminator
            return Result;
        }
    }
    Result.FileIndex = FFile;
    return Result;
}
