#pragma once
// The binary form of string items (count, empty length fields, length, text, padding) under one
// set of options, read once for a whole run; each item is written in place into room reserved
// for it, so that millions of items cost no growing buffers.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/uEncoding.h"
#include "base/uStream.h"
#include "engine/uScanOptions.h"
#include "engine/uStore.h"

struct TQXTextForm {
    const TQXScanOptions& O;
    const TQXEncoding& Encoding;
    int MinCharSize;
    bool AsciiCopies; // the encoding writes ASCII text as it is
    const std::unordered_map<const TQXText*, TQXPadding>& Padding;
    std::atomic<int64_t>& Rewritten; // kept padding that did not fit the new text

    // Item's text in the encoding: a view of the text itself or of Scratch.
    std::string_view Encoded(const TQXText& Item, std::string& Scratch) const;
    // The most bytes Write puts for Item with DataSize bytes of encoded text.
    size_t Room(const TQXText& Item, size_t DataSize) const;
    // Writes the binary form at At (Room bytes free) and returns its end; the padding kept for
    // PaddingOf (Item when null) is the one written back. EQuorixError for a length too large for
    // its field.
    char* Write(char* At, const TQXText& Item, std::string_view Data, const TQXText* PaddingOf) const;

    // Appends Item's raw chunk (read from Source) and its binary form to Dest.
    void WriteItem(TQXOutputFile& Dest, TQXInputFile* Source, const TQXText& Item) const;

    // Writes an S-byte unsigned field at At in the given byte order, bytes beyond the low 32 bits
    // zero; returns the end.
    static char* PutField(char* At, uint64_t Value, int S, bool BigEndian);
    // The largest value an S-byte field holds as written (never more than 32 bits).
    static uint64_t FieldLimit(int S) { return S >= 4 ? 0xFFFFFFFFull : (uint64_t(1) << (8 * S)) - 1; }
};
