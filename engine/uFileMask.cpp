/*
 * Matches file names against * and ? wildcard masks, splits a list of masks into single masks, and
 * orders file names. All three compare ASCII letters without regard to case.
 */
#include "engine/uFileMask.h"

#include <algorithm>

// Only A to Z are folded, by adding 32. Bytes above 127 compare unchanged.
static inline unsigned char Lower(unsigned char C) { return C >= 'A' && C <= 'Z' ? C + 32 : C; }

bool MatchesFileMask(std::string_view Name, std::string_view Mask) {
    if (Mask == "*.*" || Mask == "*") return true;
    // Iterative matching with one backtrack point for the last star: linear in practice.
    size_t n = 0, m = 0, StarM = std::string_view::npos, StarN = 0;
    while (n < Name.size()) {
        if (m < Mask.size() && (Mask[m] == '?' || Lower(Mask[m]) == Lower(Name[n]))) {
            ++n;
            ++m;
        } else if (m < Mask.size() && Mask[m] == '*') {
            // Remembers the star's position and the name position where it began absorbing
            // characters. At first the star absorbs nothing.
            StarM = m++;
            StarN = n;
        } else if (StarM != std::string_view::npos) {
            // On a mismatch after a star, the star takes one more name character and matching
            // resumes just after it. For example, "a*c" against "abc" fails at 'b', retries with
            // n=2, and then matches 'c'.
            m = StarM + 1;
            n = ++StarN;
        } else {
            return false;
        }
    }
    while (m < Mask.size() && Mask[m] == '*') ++m;
    // Trailing stars match an empty rest. Any other leftover mask character means no match.
    return m == Mask.size();
}

std::vector<std::string> SplitFileMasks(std::string_view Text) {
    std::vector<std::string> Masks;
    std::string Item;
    for (char C : Text) {
        // Blanks and control bytes separate masks like ';' does. Consecutive separators yield no
        // empty masks, so "*.txt; *.log" gives two masks.
        if (C == ';' || static_cast<unsigned char>(C) <= ' ') {
            if (!Item.empty()) Masks.push_back(std::move(Item));
            Item.clear();
        } else {
            Item += C;
        }
    }
    if (!Item.empty()) Masks.push_back(std::move(Item));
    return Masks;
}

bool FileNameLessIgnoreCase(const std::string& A, const std::string& B) {
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char a, char b) {
        return Lower(static_cast<unsigned char>(a)) < Lower(static_cast<unsigned char>(b));
    });
}
