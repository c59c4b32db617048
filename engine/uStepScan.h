#pragma once
// The step-by-step walk through a folder's files: from a file and an offset on to the next string
// the scan accepts. It judges with its own copy of an engine's settings, so that a worker thread
// can walk while the window goes on using (and changing) that engine, whose store and progress
// it never touches.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/uQuorix.h"

// What one step found.
struct TQXStepFound {
    bool Found = false;       // false: the walk went past the last file
    int FileIndex = 0;        // the file of the string (the file count when not found)
    int64_t Position = 0;     // offset of the string's length field
    int64_t After = 0;        // offset right after the string and its padding
    std::string Text;
    std::vector<UCS4Char> Chars; // the text's code points
};

class TQXStepScan {
public:
    // CfgFileName: the configuration file of the engine whose settings it copies.
    explicit TQXStepScan(const std::string& CfgFileName);

    // Takes the options, encoding and character table of Source; on Source's thread, between steps.
    void CopySettings(const TQXList& Source);
    // Lists the files of a path with masks (sorted) of at most qxoMaxFileSize bytes; false when none.
    bool FindFiles(std::string Path);
    const TQXFileList& Files() const { return FFiles; }

    // Reads file FileIndex of Files() from Offset on, then each later file from its start, up to the
    // next accepted string. Throws std::system_error when a file cannot be read and EQuorixCancelled
    // when cancelled; File() then tells which file the walk was reading.
    TQXStepFound Next(int FileIndex, int64_t Offset);
    int File() const { return FFile; }

    // The walk's own engine: its progress reports the walk and its cancel flag stops it.
    TQXList& List() { return FList; }

private:
    TQXList FList;
    TQXFileList FFiles;
    TQXFileBuffer FBuffer;
    int FFile = 0;
};
