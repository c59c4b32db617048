/*
 * Builds categories and maps group display names to default colours.
 */
#include "charset/uCategory.h"

#include <utility>

TQXCategory TQXCategory::Create(std::string Gc, std::string Name, int32_t Parent, int32_t Color) {
    // A category created without a display name shows its code instead.
    if (Name.empty()) Name = Gc;
    return TQXCategory{std::move(Gc), std::move(Name), Parent, Color};
}

int32_t DefaultCategoryColor(const std::string& Name) {
    static const std::pair<const char*, int32_t> Colors[] = {
        {"Other", 0x00F2F2F2},  {"Letter", 0x00DDF1EA},      {"Mark", 0x00F1D9C5},
        {"Number", 0x00D9E9FD}, {"Punctuation", 0x00ECE0E5}, {"Symbol", 0x00F1E5DB},
        {"Separator", 0x00DCDDF2},
    };
    // The match is exact and case-sensitive; any other name gives 0, meaning no colour of its own.
    for (const auto& [GroupName, Color] : Colors)
        if (Name == GroupName) return Color;
    return 0;
}
