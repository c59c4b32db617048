#pragma once
// The text slots the import gathers a row group's cells in.
#include <algorithm>
#include <string>
#include <vector>

// The text slots of a row group. Their strings keep their buffers from group to group: most
// texts then cost no allocation of their own on the way to the store.
class TQXTextSlots {
public:
    size_t size() const { return FCount; }
    std::string& operator[](size_t k) { return FPool[k]; }
    void Reset() { FCount = 0; }
    // Grows to Count slots; the new ones are empty.
    void Resize(size_t Count) {
        if (FPool.size() < Count) FPool.resize(Count);
        for (size_t k = FCount; k < Count; ++k) FPool[k].clear();
        FCount = std::max(FCount, Count);
    }
    // Slot t * Rows + r takes the text of slot r * Cols + t.
    void ToColumnOrder(size_t Rows, size_t Cols) {
        std::vector<std::string> ByColumn(FCount);
        for (size_t r = 0; r < Rows; ++r)
            for (size_t t = 0; t < Cols; ++t) ByColumn[t * Rows + r] = std::move(FPool[r * Cols + t]);
        for (size_t k = 0; k < FCount; ++k) FPool[k] = std::move(ByColumn[k]);
    }

private:
    std::vector<std::string> FPool;
    size_t FCount = 0;
};
