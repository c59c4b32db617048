#pragma once
// Presets: stored sets of option values, checked character ranges and a filter list name, kept as
// "Preset" elements of the configuration file (named, linked to a path, or the one working preset)
// and exchanged as XML text over the clipboard.
#include <string>

#include "engine/uQuorix.h"

// Loads the preset stored under Name (NameIsPath: the one whose "Path" is the same full path as
// Name; an empty Name: the working preset) from the "Preset" children of XmlPath; false, loading
// nothing, when there is none. PresetName becomes Name (empty for a path) in either case. A named
// or path-linked preset replaces the save list. Throws EXmlError (file and line) for a malformed
// file, std::system_error when it cannot be read; nothing is saved.
bool LoadPresetFromXml(TQXList& List, const std::string& Name, bool NameIsPath, const std::string& XmlPath);

// Stores the current state under Name, under the path Name (keeping at most MaxPathCount
// path-linked presets, the oldest dropped first), or, for an empty Name, as the working preset with
// every active option; a preset of that name or path is rewritten in its place. Throws EXmlError
// or std::system_error; the file is then left as it was.
void SavePresetToXml(TQXList& List, const std::string& Name, bool NameIsPath, const std::string& XmlPath);

// Rewrites the option attributes of the working preset with every active option, keeping its
// character ranges (appending the preset when there is none). Throws as SavePresetToXml.
void SaveOptionsToXml(TQXList& List, const std::string& XmlPath);

// The clipboard form of the current state: a "Preset" element with the options of the save list
// and the checked ranges, without name, path or filter. Never fails.
std::string GetPresetAsXml(const TQXList& List);

// Loads the first "Preset" element of clipboard text and switches the filter on exactly when a
// "Filter" element comes with it, replacing the filter list by it; PresetName is emptied. False,
// changing nothing, when the text holds no "Preset" element (parse errors are swallowed; what was
// parsed before the error counts). A regular expression that does not compile while switching the
// filter on throws ERegExError with the switch left off.
bool LoadPresetFromText(TQXList& List, const std::string& Xml);
