#pragma once
// The files an export may write: its CSV file and side file must not replace a file the store
// reads from (a scanned data file, the CSV file and side files it was imported from), nor a file
// in the side file's place that this program did not write.
#include <string>

#include "engine/uQuorix.h"

// Throws EQuorixError naming the file at fault; ExtBin: the side file will be written.
void CheckCsvExportTargets(const TQXList& List, const std::string& CsvName, const std::string& SideName, bool ExtBin);

// Whether an inline export may remove the side file an earlier export left: a side file of this
// program that the store does not read from.
bool IsStaleSideFile(const TQXList& List, const std::string& SideName);
