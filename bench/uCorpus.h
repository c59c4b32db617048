/*
 * Builds a pseudo-random byte buffer that looks like serialized game data, for the scanner
 * benchmarks. TWriter draws every value from one seeded Mersenne Twister and appends it to FOut in
 * host byte order. Object writes one record: an identifier, two small integers, a field name, some
 * floats and one of four string layouts. Callers repeat Object, then take the buffer with Bytes.
 */
#pragma once
// Unity-like serialized data: 4-byte little-endian lengths, 4-byte alignment, UTF-8 strings
// among floats, small integers and 8-byte identifiers.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace QXCorpus {

inline const char* const Words[] = {
    "the", "sword", "of", "ancient", "kings", "you", "must", "find", "a", "way", "through", "dark",
    "forest", "before", "night", "falls", "Hello", "traveler", "what", "brings", "to", "our", "village",
    "quest", "completed", "reward", "gold", "coins", "potion", "health", "mana", "level", "up", "beware",
    "dragon", "castle", "gate", "is", "closed", "key", "lost", "merchant", "sells", "rare", "items",
};
inline const char* const Names[] = {"m_Name", "m_Script", "m_GameObject", "m_Text", "m_Title", "m_Description",
                             "m_Tooltip", "DialogueLine", "QuestLog", "ItemName"};

class TWriter {
public:
    // With the same standard library, a given seed replays the same records, so a corpus can be
    // regenerated.
    explicit TWriter(uint32_t Seed) : FRandom(Seed) {}
    int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

    void Raw(const void* Data, size_t Size) {
        size_t At = FOut.size();
        FOut.resize(At + Size);
        std::memcpy(FOut.data() + At, Data, Size);
    }
    void U32(uint32_t V) { Raw(&V, 4); }
    void U64(uint64_t V) { Raw(&V, 8); }
    void Float(float F) {
        uint32_t V;
        std::memcpy(&V, &F, 4);
        U32(V);
    }
    // Padding is measured from the start of the whole buffer, and every other writer appends 4 or
    // 8 bytes, so each value starts 4-aligned. For example, "sword" at offset 0 puts its length at
    // 0..3, its bytes at 4..8 and zeros at 9..11.
    void String(const std::string& S) {
        U32(uint32_t(S.size()));
        Raw(S.data(), S.size());
        while (FOut.size() % 4) FOut.push_back(0);
    }
    // Joins one to fourteen words with single spaces; in one case of four, "!" or "." is appended.
    std::string Sentence() {
        std::string S;
        for (int n = Int(1, 14); n > 0; --n) {
            if (!S.empty()) S += ' ';
            S += Words[Int(0, int(sizeof Words / sizeof *Words) - 1)];
        }
        if (Int(0, 3) == 0) S += Int(0, 1) ? "!" : ".";
        return S;
    }
    void Object() {
        // Both halves are drawn from 0..2^30, so the top bit of each 32-bit half stays clear.
        U64((uint64_t(Int(0, 1 << 30)) << 32) | uint32_t(Int(0, 1 << 30))); // path id
        U32(uint32_t(Int(0, 3)));                                           // small integers
        U32(uint32_t(Int(0, 100)));
        String(Names[Int(0, int(sizeof Names / sizeof *Names) - 1)]);
        for (int n = Int(1, 6); n > 0; --n) Float(float(Int(-10000, 10000)) / 100.0f);
        // Picks one of four equally likely tails.
        switch (Int(0, 3)) {
        case 0: String(Sentence()); break;
        case 1: { // an array of strings with its count
            int Count = Int(2, 6);
            U32(uint32_t(Count));
            for (int i = 0; i < Count; ++i) String(Sentence());
            break;
        }
        case 2: String(""); String(Sentence()); break; // an empty string, then a text
        default: U64(uint64_t(Int(0, 1 << 20))); break;
        }
    }
    // The buffer is mutable, so callers can take or edit it; later writes keep appending.
    std::vector<uint8_t>& Bytes() { return FOut; }

private:
    std::mt19937 FRandom;
    std::vector<uint8_t> FOut;
};

} // namespace QXCorpus
