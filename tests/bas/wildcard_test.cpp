// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/wildcard.h"

#include <gtest/gtest.h>

#include <vector>

namespace qndl {
namespace {

// Runs a table of patterns, texts and flags through wildcardMatch, which must cover the whole
// text: rpn rejects rpnx. With flags 0 the rows let rpn match RPN but keep *.fxp from matching
// Piano.FXP, which flags 1 accepts.
struct WildcardCase {
    const char* pattern;
    const char* text;
    int flags;
    bool matches;
};

// For example, ?a* matches bab as b, a and the rest, but fails on ab, where ? uses up the a and
// the pattern's a then meets b.
TEST(WildcardMatch, Table) {
    const std::vector<WildcardCase> cases = {
        {"rpn", "RPN", 0, true},       {"rpn", "rpn", 1, true},     {"rpn", "nrpn", 1, false},
        {"rpn", "rpnx", 0, false},     {"nrpn", "NRPN", 0, true},   {"", "", 0, true},
        {"", "a", 0, false},           {"*", "", 0, true},          {"*.fxp", "Piano.fxp", 0, true},
        {"*.fxp", "Piano.FXP", 0, false}, {"*.fxp", "Piano.FXP", 1, true}, {"?a*", "bab", 0, true},
        {"?a*", "ab", 0, false},       {"a*b*c", "aXbYbZc", 0, true}, {"a*b*c", "aXbYbZ", 0, false},
        {"**", "x", 0, true},          {"a?c", "ac", 0, false},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.text, c.flags), c.matches) << c.pattern << " / " << c.text;
}

}  // namespace
}  // namespace qndl
