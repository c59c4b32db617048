#pragma once
// The supported Windows code pages: the number, the ICU converter behind it and the display name.
#include <cstdint>
#include <string>
#include <vector>

// One row of the code page table.
struct TQXCodePageInfo {
    uint32_t CodePage;
    std::string IcuName;
    std::string DisplayName; // Windows style: "1252  (ANSI - Latin I)"
};

// The table in display order; built on first use, never fails.
const std::vector<TQXCodePageInfo>& CodePageTable();
// The row of a code page, or nullptr when the table lacks it.
const TQXCodePageInfo* FindCodePageInfo(uint32_t CodePage);
