// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/wildcard.h"

#include "bas/ascii.h"

namespace qndl {

namespace {

// Matches a whole text in one loop that remembers the latest star and where the text after its run
// begins. On a mismatch the run grows by one character and the scan resumes behind the star.
bool sameChar(char a, char b, bool ignoreCase) {
    return ignoreCase ? lowerAscii(a) == lowerAscii(b) : a == b;
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& text, int flags) {
    bool ignoreCase = (flags & kWildcardIgnoreCase) != 0 || pattern.find_first_of("*?") == std::string::npos;
    // Greedy scan with one resume point for the last "*": linear in
    // practice and never recursive.
    size_t p = 0, t = 0;
    size_t starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        // Tested before the plain comparison, so a "*" in the text is not taken as a literal
        // match.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameChar(pattern[p], text[t], ignoreCase))) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            // "*ab" on "aab": "b" fails at index 1, the run takes the first "a", and "ab" then
            // matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace qndl
