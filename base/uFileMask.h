#pragma once
// Wildcard masks matched against file names, character by character (UTF-8 code points) and
// ignoring case by Unicode case folding. The folder scan and the filters share this matcher.
#include <string>
#include <string_view>
#include <vector>

// Whether Name matches Mask: "*" stands for any run of characters, "?" for one character; with
// WithSets a bracketed set ("[a-z]", negated "[!0-9]") stands for one character of the set, without
// it "[" is an ordinary character. "*.*" matches every name, as it does for users of other systems.
// Bytes that are not UTF-8 count as one character each and match only themselves. Never fails.
bool MatchesFileMask(std::string_view Name, std::string_view Mask, bool WithSets = false);
// Splits the masks of a path's name part at ";" and at runs of blanks or control characters.
std::vector<std::string> SplitFileMasks(std::string_view Text);
// Orders file names ignoring the case of ASCII letters (bytewise otherwise); never fails.
bool FileNameLessIgnoreCase(const std::string& A, const std::string& B);
