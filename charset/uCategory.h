#pragma once
// One general category of Unicode, and the default colours of the category groups.
#include <cstdint>
#include <string>

// One general category; Color 0 means none of its own (colours are 0x00BBGGRR).
struct TQXCategory {
    std::string Gc;
    std::string Name;
    int32_t Parent = -1;
    int32_t Color = 0;

    // A category whose empty Name is replaced by Gc; never fails.
    static TQXCategory Create(std::string Gc, std::string Name, int32_t Parent, int32_t Color);

    bool operator==(const TQXCategory&) const = default;
};

// The default colour of a group category by its exact display name; 0 for any other name.
int32_t DefaultCategoryColor(const std::string& Name);
