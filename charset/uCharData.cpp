/*
 * Packs a category index and a checked flag into one byte.
 */
#include "charset/uCharData.h"

#include <stdexcept>

TQXCharData TQXCharData::Create(uint8_t Category, bool AChecked) {
    TQXCharData Result;
    Result.SetCategory(Category);
    Result.SetChecked(AChecked);
    return Result;
}

void TQXCharData::SetCategory(uint8_t Value) {
    if (Value > 127) throw std::out_of_range("Category index above 127.");
    // Shifting the value above bit 0 and masking the old byte keeps the checked flag unchanged.
    Data = uint8_t((Value << 1) | (Data & 1));
}
