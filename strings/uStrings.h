#pragma once
// The string table: every user-visible message, option name and hint, quoted exactly.
#include <array>
#include <initializer_list>
#include <string>

namespace QXStrings {

// Messages of the engine.
inline constexpr const char* SFilesNotFound = "File(s) not found.";
inline constexpr const char* STextNotFound = "Text meeting specified conditions not found.";
inline constexpr const char* STextItemNotInRange = "Text item not in range of file data.";

// Packing refusals, named after their input.
inline constexpr const char* STextTooLong =
    "Cannot pack \"%s\": text %s needs the length %s, more than its %s-byte length field holds (%s).";
inline constexpr const char* SOutputHoldsSource =
    "Cannot pack into \"%s\": the folder holds the source file \"%s\". Choose another output folder.";
inline constexpr const char* SUnsafeFileName = "Cannot pack \"%s\": the name leaves the output folder.";

// Filter option names by filter value ordinal (Case .. FileMask; the first two have none).
inline constexpr const char* SFilterOptionNames[9] = {
    "", "", "Case Sensitive", "Whole String Only", "Use Regular Expressions", "Neigbor String",
    "Include Pattern Item", "Include In-Between Items", "File Mask"};
// Regular-expression failures of a filter.
inline constexpr const char* SRegExError = "Error in regular expression at offset %s: %s";
inline constexpr const char* SRegExRequired = "A regular expression specified in RegEx is required";
// A filter value read from XML that does not convert to its type.
inline constexpr const char* SNotABoolean = "'%s' is not a valid Boolean value";
inline constexpr const char* SNotAnInteger = "'%s' is not a valid integer value";

// CSV import.
inline constexpr const char* SCsvInvalid = "CSV file contains invalid data.";
inline constexpr const char* SCsvRowsApart =
    "The rows of file \"%s\" are not together in the CSV file (again in row %s): restore their order, or keep the index column when sorting.";
inline constexpr const char* SCsvBadSideFile =
    "The CSV file names the side file \"%s\": only files in the CSV file's own folder can be used.";
inline constexpr const char* SCsvEncodingLoss =
    "Row %s holds a character that the CSV encoding %s cannot hold: export with a Unicode encoding.";
inline constexpr const char* SSideFileAlign =
    "The side file can record an alignment of at most 16: export with raw data in the CSV file instead.";
inline constexpr const char* SPackBadCounts = "Cannot pack \"%s\": text %s has impossible counts of empty fields or array items.";
inline constexpr const char* SCsvBadLength = "Row %s of the CSV file holds an impossible raw data length: %s.";
inline constexpr const char* SSideFileUnused =
    "The CSV file accounts for %s bytes of its side file \"%s\", which holds %s: rows are missing or were deleted.";
inline constexpr const char* SSideFileShort =
    "The side file \"%s\" is too short: the CSV file names its bytes %s to %s, but it holds %s bytes.";
inline constexpr const char* SCsvBadHexField =
    "Row %s of the CSV file holds the raw data field \"%s\", whose value is not a hexadecimal number.";
inline constexpr const char* SSideFileLink =
    "The side file \"%s\" is a symbolic link: a CSV file's side file must be a regular file itself, not a link to one.";
inline constexpr const char* SSideFileNotRegular = "The side file \"%s\" is not a regular file.";
inline constexpr const char* SCsvWrongEncoding =
    "The CSV file \"%s\" is not saved in the encoding the options expect (%s): it looks like %s. Save it in the expected encoding, or change the CSV encoding option.";
inline constexpr const char* SCsvWrongDelimiter =
    "The CSV file \"%s\" does not use the delimiter the options expect (%s): its rows seem to use %s. Save it with the expected delimiter, or change the delimiter option.";
inline constexpr const char* SSideFileMissing =
    "The side file \"%s\" is missing: it must lie beside the CSV file, with the CSV file's name and the extension \".bin\".";
inline constexpr const char* SCsvRowsMissingIn =
    "The CSV file \"%s\" is incomplete: rows are missing from file \"%s\" (%s of its %s text cells are there). Rows were deleted, or the file was cut short (a spreadsheet keeps at most 1048576 rows).";
inline constexpr const char* SCsvFirstRowMissing =
    "The CSV file \"%s\" is incomplete: rows are missing from file \"%s\" (its first row is gone). Rows were deleted or moved, or the file was cut short.";
inline constexpr const char* SCsvRowsMissingBefore =
    "The CSV file \"%s\" is incomplete: rows are missing before file \"%s\". Rows were deleted or moved.";
inline constexpr const char* SCsvRowsMissingAfter =
    "The CSV file is incomplete: rows are missing after file \"%s\". Rows were deleted, or the file was cut short (a spreadsheet keeps at most 1048576 rows).";

// CSV export: files it must not replace.
inline constexpr const char* SExportCsvIsSideFile =
    "Cannot export to \"%s\": the CSV file would be its own side file. Choose a name with another extension, such as .csv.";
inline constexpr const char* SExportOverSource =
    "Cannot export: \"%s\" is a file the loaded texts are read from, and the export would replace it. Choose another name or folder.";
inline constexpr const char* SExportOverForeign =
    "Cannot export: the side file \"%s\" exists and was not written by this program, and the export would replace it. Choose another name or folder.";

// Packing: an output name taken by something that is not a file.
inline constexpr const char* SPackNotRegularFile =
    "Cannot pack \"%s\": the output folder holds a folder, link, pipe or device of that name. Remove it or choose another output folder.";

// Per-file scan states as shown and exported.
inline constexpr const char* SErrRead = "#ReadError#";
inline constexpr const char* SErrEmpty = "#FileEmpty#";
inline constexpr const char* SErrMaxSize = "#FileSizeLimit#";
inline constexpr const char* SErrIncorrectName = "#FileNameWrong#";

// Scan and pack: what a folder listing or a pack could not do (names, then the reason or count).
inline constexpr const char* SFolderNotReadable = "The folder \"%s\" cannot be read: %s.";
inline constexpr const char* SPaddingRewritten =
    "%s string(s) got zero padding bytes in place of the non-zero ones they were read with.";

// Boolean display values.
inline constexpr const char* SYes = "Yes";
inline constexpr const char* SNo = "No";

// Caption of the character ranges option substituted into a hint.
inline constexpr const char* SCharRanges = "Char Ranges";

// Replaces each "%s" of Template by the next argument.
std::string Format(const char* Template, std::initializer_list<std::string> Args);

inline constexpr int OptionCount = 35;
inline constexpr int OptionGroupCount = 5;

// Display names of the options by ordinal; empty for options without a description.
extern const std::array<const char*, OptionCount> SOptionNames;
// Display names of the option groups by ordinal.
extern const std::array<const char*, OptionGroupCount> SOptionGroupNames;
// Hints by option ordinal: lines joined with CR LF, templates already filled.
const std::array<std::string, OptionCount>& OptionHints();

// ---- Settings files, the configuration folder ----
inline constexpr const char* SNotARegularFile = "\"%s\" is not a regular file.";
inline constexpr const char* SFileTooLarge = "\"%s\" is larger than %s MiB, more than any settings file holds.";
inline constexpr const char* SSettingsNotSaved =
    "Settings cannot be saved: the folder of \"%s\" cannot be written. The shipped Unicode data is used.";

// ---- CSV import: padding bytes carried by a raw-data cell ----
inline constexpr const char* SCsvBadPaddingField =
    "Row %s of the CSV file holds the padding field \"%s\", which does not name a text cell of its row with a "
    "hexadecimal length and bytes.";

// ---- Cancelled operations ----
inline constexpr const char* SCancelled = "%s cancelled.";
inline constexpr const char* SPackCancelled = "Pack cancelled: %s file(s) written.";
inline constexpr const char* SOpScan = "Scan";
inline constexpr const char* SOpCsvImport = "CSV import";
inline constexpr const char* SOpCsvExport = "CSV export";
inline constexpr const char* SOpFilter = "Filter";
inline constexpr const char* SOpUcdDownload = "Unicode data download";
inline constexpr const char* SCliInterrupted = "interrupted";

// ---- The preset bars ----
inline constexpr const char* SPresetsCaption = "Presets";
inline constexpr const char* SFilterPresetsCaption = "Filter Presets";
inline constexpr const char* SModifiedMark = " (Mod)";
inline constexpr const char* SLinkToPath = "Link to path";
// The bars' words in their questions (lower-cased for the delete question).
inline constexpr const char* SPresetWord = "Preset";
inline constexpr const char* SFilterWord = "Filter";
inline constexpr const char* SPresetNotExists = "%s '%s' not exists. Do you wish to save it?";
inline constexpr const char* SPresetExists = "%s '%s' already exists. Do you wish to replace it?";
inline constexpr const char* SPresetChanged = "%s '%s' was changed. Do you want to save it?";
inline constexpr const char* SPresetNotSaved = "%s not saved. Do you wish to save it under the name '%s'?";
inline constexpr const char* SPresetDelete = "Do you wish to delete %s '%s'?";

// ---- The window: frames, tree controls, questions ----
inline constexpr const char* SXmlError = "Xml: %s";
inline constexpr const char* SSearchCompleted = "Search completed.";
inline constexpr const char* SScanCompleted = "Scan completed.";
inline constexpr const char* SScanCharsHint =
    "Click the button to change the character checking. Once\r\nknow the layout of the character, you can check a group\r\nof similar characters, not to select on one.";
inline constexpr const char* SNoMatchesFound = "No matches found.";
inline constexpr const char* SExpertModeWarning =
    "This mode is intended for advanced users. Do not change the opened options if you are not confident in your actions.";
inline constexpr const char* SWorkInProgress = "Work In Progress";
inline constexpr const char* SSaveInPreset = "Save in Preset";
inline constexpr const char* SStringsInFile = "Strings in file: %s";
inline constexpr const char* SDeleteFilter = "Do you wish to delete this filter?";
inline constexpr const char* SClearFilterList = "Do you wish to clear filter list?";
inline constexpr const char* SUnknownEncoding = "\"%s\" is not an encoding this program knows: type a code page number or choose one from the list.";
inline constexpr const char* SByteBudget = "%s of %s bytes";
inline constexpr const char* SByteBudgetOver = "%s of %s bytes: too long for its length field";
inline constexpr const char* SCharBudget = "%s of %s characters";
inline constexpr const char* SCharBudgetOver = "%s of %s characters: too long for its length field";

// ---- The character sets frame ----
inline constexpr const char* SUcdDownloadIncomplete =
    "Some Unicode data could not be downloaded; what did not arrive keeps its cached data.";

} // namespace QXStrings
