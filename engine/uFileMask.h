#pragma once
// Wildcard masks (* and ?) matched against file names, ignoring the case of ASCII letters.
#include <string>
#include <string_view>
#include <vector>

// Whether Name matches Mask; "*.*" matches every name, as it does for users of other systems.
bool MatchesFileMask(std::string_view Name, std::string_view Mask);
// Splits the masks of a path's name part at ";" and at runs of blanks or control characters.
std::vector<std::string> SplitFileMasks(std::string_view Text);
// Orders file names ignoring the case of ASCII letters.
bool FileNameLessIgnoreCase(const std::string& A, const std::string& B);
