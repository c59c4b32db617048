#pragma once
// One file's scan kept aside until it is added to a store: its record, its items (the tail
// included) and the bytes their texts lie in. A worker fills one without touching the store; adding
// it copies each text once, straight from the file's bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/uStream.h"
#include "engine/uStore.h"

class TQXScannedFile {
public:
    // Empties the result for the next file, keeping the capacity of its buffers.
    void Clear(const std::string& FileName);
    // Appends an item whose text lies in the file's bytes (a UTF-8 file) or anywhere else (copied).
    void Add(std::string_view Text, int64_t Offset, int32_t Length, int32_t LeadNull, int32_t MultiCount);
    // Keeps the non-zero padding of the last item added.
    void KeepPadding(TQXPadding Padding) { FPadding.emplace_back(FItems.size() - 1, std::move(Padding)); }
    // The number of items so far.
    size_t Count() const { return FItems.size(); }
    void SetLastTrailNull(int32_t TrailNull) { FItems.back().TrailNull = TrailNull; }
    // Ends the file: a tail item after its texts, or the qxeEmpty state when there is none.
    void Finish(int64_t ChunkStart, int64_t Size);
    // A file not scanned: only its record, in the given state.
    void SetError(TQXScanError Error);
    // Appends the record and items to Store; the result is empty afterwards.
    void AddTo(TQXStore& Store);

    // Where the file is read to.
    TQXFileBuffer& Bytes() { return FBytes; }
    const TQXData& Record() const { return FRecord; }

private:
    // Files are smaller than 2 GiB (the size limit's largest value): offsets and sizes fit 32 bits.
    struct TItem {
        uint64_t TextAt; // in FBytes, or with kConverted in FConverted
        uint32_t Offset;
        uint32_t TextSize;
        int32_t Length, LeadNull, MultiCount, TrailNull;
    };
    static constexpr uint64_t kConverted = uint64_t(1) << 63;
    std::string_view TextOf(const TItem& Item) const;

    TQXData FRecord;
    std::vector<TItem> FItems;
    std::vector<std::pair<size_t, TQXPadding>> FPadding; // by item index, ascending
    TQXFileBuffer FBytes;
    std::string FConverted; // texts of a file in another encoding, as UTF-8
};
