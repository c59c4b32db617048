#pragma once
// The filter list the engine owns. Patterns, matching and their XML form come with the filter
// subsystem; until then the list holds no filters, so it marks nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TQXFilterData;

// Option is a filter value ordinal, or 255 when the list itself changed.
using TQXFilterChangeEvent = std::function<void(uint8_t Option)>;

class TQXFilterList {
public:
    // Builds the work list for one file: the enabled filters whose file mask matches it.
    void PrepareWork(const std::string& FileName) { (void)FileName; FWorkList.clear(); }
    // Whether any filter of the work list marks Text by its main pattern.
    bool WorkMatches(std::string_view Text) const { (void)Text; return false; }
    int WorkCount() const { return int(FWorkList.size()); }

    std::string FPresetName;
    std::string FCfgFileName;
    TQXFilterChangeEvent FOnChange;

private:
    std::vector<TQXFilterData*> FWorkList;
};
