#pragma once
// Start-up loading of the Unicode data from its XML caches ("ucd.xml" beside the configuration
// file, and "Config\UCD" inside it), seeded from the shipped Unicode data when there are none, and
// the download that refreshes the caches from the public sources.
#include <string>

#include "charset/uCharList.h"

class TQXProgress;

// Element paths of the caches.
inline constexpr const char* UcdBlocksPath = "ucd\\blocks";
inline constexpr const char* UcdRepertoirePath = "ucd\\repertoire";
inline constexpr const char* UcdCategoriesPath = "Config\\UCD\\Categories";
inline constexpr const char* UcdAlphabetsPath = "Config\\UCD\\Alphabets";
inline constexpr const char* UcdSourcesPath = "Config\\UCD\\Sources";

// What a download fetches (the switches of the update button).
struct TQXUcdDownload {
    bool Blocks = false;    // Blocks.txt: the block list and "ucd.xml"
    bool C0Block = false;   // with Blocks: U+0000..U+001F get the block "Control characters"
    bool Chars = false;     // UnicodeData.txt: the code point categories and "ucd.xml"
    bool Category = false;  // with Chars: PropertyValueAliases.txt: the categories and their cache
    bool Alphabets = false; // the alphabet list, with localized names, into the configuration
};

// Base addresses of the download, kept in the configuration at UcdSourcesPath as the attributes
// "UcdBaseUrl" and "AlphabetBaseUrl"; a missing or empty attribute means the default.
struct TQXUcdSources {
    std::string UcdBaseUrl = "https://www.unicode.org/Public/UCD/latest/ucd/";
    std::string AlphabetBaseUrl =
        "https://raw.githubusercontent.com/unicode-table/unicode-table-data/master/";
};

// "ucd.xml" in the folder of the configuration file; never fails.
std::string UcdXmlFileName(const std::string& CfgFileName);
// The folder of the shipped Unicode data (holding UnicodeData.txt): the first "data" or
// "share/quorix/data" folder found beside the executable or one of its parent folders, else the one
// of the source tree; empty when there is none. Never fails.
std::string UcdDataDir();

// The download addresses stored in the configuration, defaults for missing ones; throws EXmlError
// for a malformed configuration, std::system_error when it cannot be read.
TQXUcdSources ReadUcdSources(const std::string& CfgFileName);
// Stores the download addresses in the configuration (saved atomically); throws EXmlError or
// std::system_error, the file then keeps its content.
void WriteUcdSources(const std::string& CfgFileName, const TQXUcdSources& Sources);

// Start-up load: blocks and code point categories from "ucd.xml", categories from the
// configuration; when neither cache exists, both are first made from the data in DataDir (if it is
// not empty). The table is fitted to the blocks in any case. The first error (EXmlError for a
// malformed cache, std::system_error for a file) ends the loading and is rethrown after the fit.
void LoadUcdData(TQXCharList& Chars, const std::string& CfgFileName, const std::string& DataDir);

// Downloads what What asks for from the addresses of the configuration and rewrites the caches of
// what arrived; a request that gets no 2xx answer skips its file and changes nothing. True when
// every request was answered. An error while loading or writing (EXmlError, std::system_error,
// std::out_of_range for an empty table) ends the download and is thrown.
// Every request is made before anything is changed: with Progress, a cancel request between two
// requests throws EQuorixCancelled and leaves the table and the caches as they were.
bool LoadUcdDataFromWeb(TQXCharList& Chars, const std::string& CfgFileName, const TQXUcdDownload& What,
                        TQXProgress* Progress = nullptr);
