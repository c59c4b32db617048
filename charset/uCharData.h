#pragma once
// One entry of the character table.
#include <cstdint>

// One table entry: bit 0 checked, bits 1 to 7 the category index (0 to 127).
struct TQXCharData {
    uint8_t Data = 0;

    // An entry of the category and checked flag; throws std::out_of_range for a category above 127.
    static TQXCharData Create(uint8_t Category, bool AChecked);

    // The checked bit.
    bool Checked() const { return (Data & 1) != 0; }
    // Writes the checked bit, keeping the category; never fails.
    void SetChecked(bool Value) { Data = uint8_t((Data & 0xFE) | (Value ? 1 : 0)); }
    // The category index.
    uint8_t Category() const { return uint8_t(Data >> 1); }
    // Writes the category, keeping the checked bit; throws std::out_of_range above 127, nothing changes.
    void SetCategory(uint8_t Value);
};
