#pragma once
// Where the import keeps texts that repeat.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// Remembers where recent texts were kept, so that a text met again (a game repeats its field and
// type names throughout) shares the bytes kept the first time. One text per hash slot: a fixed,
// small table that finds most repeats without holding every text.
class TQXRepeatedTexts {
public:
    TQXRepeatedTexts() : FSlots(std::make_unique<std::string_view[]>(SlotCount)) {}
    // The kept text equal to Text, or an empty view.
    std::string_view Find(std::string_view Text) const {
        const std::string_view Kept = FSlots[Slot(Text)];
        return Kept == Text ? Kept : std::string_view();
    }
    // Kept must outlive this table.
    void Remember(std::string_view Kept) { FSlots[Slot(Kept)] = Kept; }

private:
    static constexpr int SlotBits = 12;
    static constexpr size_t SlotCount = size_t(1) << SlotBits;
    // A quick hash of the first and last eight bytes and the size: a text that merely shares them
    // with another only misses its repeat.
    static size_t Slot(std::string_view Text) {
        uint64_t First = 0, Last = 0;
        const size_t Size = Text.size();
        if (Size) std::memcpy(&First, Text.data(), std::min<size_t>(Size, 8));
        if (Size > 8) std::memcpy(&Last, Text.data() + Size - 8, 8);
        const uint64_t Hash = (First * 0x9E3779B97F4A7C15ull) ^ (Last * 0xC2B2AE3D27D4EB4Full) ^ Size;
        return size_t(Hash >> (64 - SlotBits));
    }
    std::unique_ptr<std::string_view[]> FSlots;
};
