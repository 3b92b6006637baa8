// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qndl {
namespace {

// Runs a small regular expression engine through a table of patterns and through tests of its
// errors, typed captures and limits. A pattern is compiled first; a match then has to cover the
// whole text, unless the pattern begins with "^" and has no "$", and writes its groups into the
// targets passed by pointer. A group can match and the call still return false, because a capture
// that doesn't convert to its target's type counts as no match.
struct MatchCase {
    const char* pattern;
    // With 1 the letters match in either case, in sets too: "[a-c]+" takes "CaB". With 0 the case
    // has to agree.
    int flags;
    const char* text;
    bool matches;
    std::vector<std::string> captures;  // read as text, only on a match
};

TEST(Regex, TableOfPatternsTextsAndCaptures) {
    // The nested optional groups accept C, Ch, Chann and Channel, and the lazy first group stops
    // before the blanks around the slash: "Note 060 On /Chann 3" gives "Note 060 On" and "3".
    const char* kChannel = "(.*?)\\s*/\\s*C(?:h(?:ann(?:el)?)?)?\\s*(\\d+)";
    // The empty alternative lets the prefix be absent and "l?" allows a single l, so " controler
    // 7" matches with an empty first capture.
    const char* kController = "\\s*(RPN|NRPN|)\\s*Controll?er\\s*(\\d+)";
    // An empty text fails even against "a*". A group that took no part reads as an empty string,
    // as in "(x)|(y)" on "y". The backslash in "a?\?" keeps the two question marks and the
    // parenthesis from forming a trigraph.
    const std::vector<MatchCase> cases = {
        // whole-text rule
        {"abc", 0, "abc", true, {}},
        {"abc", 0, "abcd", false, {}},
        {"abc", 0, "xabc", false, {}},
        {"a*", 0, "", false, {}},
        {".*", 0, "", false, {}},
        // case flag
        {"abc", 0, "ABC", false, {}},
        {"abc", 1, "ABC", true, {}},
        {"[a-c]+", 1, "CaB", true, {}},
        {"[^a-c]", 1, "B", false, {}},
        // classes, sets and escapes
        {"\\d+\\s\\w+", 0, "42 ab_9", true, {}},
        {"\\D\\S\\W", 0, "a-b", false, {}},
        {"\\D\\S\\W", 0, "a-.", true, {}},
        {"[]a]+", 0, "]a]", true, {}},
        {"[a-]+", 0, "-a-", true, {}},
        {"[\\d.]+", 0, "3.25", true, {}},
        {"\\(\\.\\)", 0, "(.)", true, {}},
        {"a.c", 0, "a\nc", true, {}},
        // groups, alternation, empty alternatives
        {"(a|b)(c|)", 0, "b", true, {"b", ""}},
        {"(?:ab)+(c)?", 0, "abab", true, {""}},
        {"(x)|(y)", 0, "y", true, {"", "y"}},
        {kController, 1, "NRPN Controller 99", true, {"NRPN", "99"}},
        {kController, 1, " controler 7", true, {"", "7"}},
        {kController, 1, "Control 7", false, {}},
        {"\\s*Pitch\\s*Bend\\s*(Range)?", 1, "Pitch Bend", true, {""}},
        {"\\s*Pitch\\s*Bend\\s*(Range)?", 1, "pitchbendrange", true, {"range"}},
        // lazy quantifiers decide the extent of captures
        {kChannel, 1, "Controller 7 / Channel1", true, {"Controller 7", "1"}},
        {kChannel, 1, "Note 060 On/C16", true, {"Note 060 On", "16"}},
        {kChannel, 1, "Note 060 On /Chann 3", true, {"Note 060 On", "3"}},
        {kChannel, 1, "MMC Play", false, {}},
        {"(.*)(\\d+)", 0, "ab123", true, {"ab12", "3"}},
        {"(.*?)(\\d+)", 0, "ab123", true, {"ab", "123"}},
        {"(a+?)(a*)", 0, "aaa", true, {"a", "aa"}},
        {"(a?\?)(a*)", 0, "aa", true, {"", "aa"}},
        {"(a?)(a*)", 0, "aa", true, {"a", "a"}},
        {"(.*):(.*)", 0, "0:1:2", true, {"0:1", "2"}},
        // anchors: "^" without "$" matches a beginning of the text
        {"^overlay\\(([\\w _#]+)\\)", 0, "overlay(#ff00ff) ", true, {"#ff00ff"}},
        {"^stretch\\(([\\d]+):([\\d]+), *([\\d]+)x([\\d]+)\\)", 0, "stretch(4:5, 30x40)", true,
         {"4", "5", "30", "40"}},
        {"^ab$", 0, "abc", false, {}},
        {"^ab$", 0, "ab", true, {}},
        {"a^b", 0, "ab", false, {}},
        {"ab\\$", 0, "ab$", true, {}},
        // empty loops terminate
        {"(a*)*b", 0, "aab", true, {""}},
        {"(a|)+c", 0, "aac", true, {""}},
    };
    for (const MatchCase& c : cases) {
        Regex re;
        ASSERT_TRUE(re.compile(c.pattern, c.flags)) << c.pattern;
        // Six targets are passed whatever the pattern holds, so the table also shows that targets
        // beyond the number of groups do not make a match fail.
        std::string got[6];
        bool matched = re.match(c.text, &got[0], &got[1], &got[2], &got[3], &got[4], &got[5]);
        EXPECT_EQ(matched, c.matches) << c.pattern << " on \"" << c.text << "\"";
        // Captures mean something only after a match that was also expected; a wrong result has
        // been reported just above.
        if (!matched || !c.matches) continue;
        EXPECT_EQ(re.captureCount(), static_cast<int>(c.captures.size())) << c.pattern;
        for (size_t i = 0; i < c.captures.size(); ++i)
            EXPECT_EQ(got[i], c.captures[i]) << c.pattern << " capture " << i + 1 << " on \"" << c.text << "\"";
    }
}

TEST(Regex, SyntaxErrorsLeaveItUnusable) {
    // Each pattern breaks one rule, such as an unclosed group, a quantifier with nothing to
    // repeat, a reversed range or an unsupported construct. The object must then refuse to match
    // instead of keeping a partial program.
    for (const char* bad : {"(ab", "ab)", "[abc", "*a", "a**", "a+*", "\\", "a\\q", "[z-a]", "(?=a)", "a|*", "\\1"}) {
        Regex re;
        EXPECT_FALSE(re.compile(bad)) << bad;
        EXPECT_FALSE(re.isValid()) << bad;
        EXPECT_FALSE(re.match("a")) << bad;
    }
    Regex re;
    ASSERT_TRUE(re.compile("a"));
    // A failed compile also discards the good pattern compiled before it, so "a" no longer
    // matches.
    EXPECT_FALSE(re.compile("("));
    EXPECT_FALSE(re.match("a"));
}

TEST(Regex, CapturesConvertIntoTypedTargets) {
    Regex re;
    ASSERT_TRUE(re.compile("(.*):(.*)"));
    float lo = -1, hi = -1;
    EXPECT_TRUE(re.match("0.5:1e-05", &lo, &hi));
    EXPECT_FLOAT_EQ(lo, 0.5f);
    EXPECT_FLOAT_EQ(hi, 1e-05f);
    double d = 0;
    std::string s;
    EXPECT_TRUE(re.match("-2.25:x", &d, &s));
    EXPECT_EQ(d, -2.25);
    EXPECT_EQ(s, "x");

    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Leading blanks and a sign are accepted, but trailing characters, a lone sign and values
    // outside the int range are not. The lowest int is written as a subtraction because 2147483648
    // is no int literal.
    const std::vector<IntCase> ints = {
        {"060", true, 60},       {"  -12", true, -12},   {"+7", true, 7},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"99999999999999", false, 0},
        {"12 ", false, 0},       {"1x", false, 0},        {"-", false, 0},
        {" ", false, 0},         {"0x10", false, 0},
    };
    Regex all;
    ASSERT_TRUE(all.compile("(.*)"));
    for (const IntCase& c : ints) {
        // The start value occurs nowhere in the table, so a target written despite a failed
        // conversion would show.
        int v = -99;
        EXPECT_EQ(all.match(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    }
    for (const char* badFloat : {"1.5x", "1,5", "", "1e999"}) {
        float f = 3;
        // The prefix gives the first group a text that converts without trouble, so only the
        // second target can fail. The first must still stay unchanged, which means that nothing is
        // stored until all captures have converted.
        std::string text = std::string("a:") + badFloat;
        std::string first = "unchanged";
        EXPECT_FALSE(re.match(text, &first, &f)) << badFloat;
        EXPECT_EQ(f, 3) << badFloat;
        EXPECT_EQ(first, "unchanged") << "no target changes on a failed conversion";
    }
}

TEST(Regex, EmptyGroupFailsAnIntTarget) {
    Regex re;
    ASSERT_TRUE(re.compile("Note\\s*(\\d*)\\s*(On|Off)", 1));
    int n = 5;
    std::string w;
    // The text fits the pattern, but "(\d*)" captures nothing, and an empty capture is no int, so
    // the call returns false.
    EXPECT_FALSE(re.match("Note On", &n, &w));
    EXPECT_TRUE(re.match("note 61 off", &n, &w));
    EXPECT_EQ(n, 61);
    EXPECT_EQ(w, "off");
}

TEST(Regex, HostilePatternsStopWithinTheStepBound) {
    Regex re;
    // Nested stars can split a run of a's in a huge number of ways, and without the final c an
    // unbounded search would try them all.
    ASSERT_TRUE(re.compile("(a*)*(b*)*(a|aa)*c"));
    EXPECT_FALSE(re.match(std::string(40, 'a')));
    // Deep nesting is refused rather than recursed into.
    std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
    EXPECT_FALSE(re.compile(deep));
    // A long text does not exhaust the machine's stack.
    ASSERT_TRUE(re.compile("(.*)x"));
    // The greedy group first takes all 100001 characters, then gives back the x, leaving 100000 in
    // the capture.
    std::string text(100000, 'y');
    text += 'x';
    std::string capture;
    EXPECT_TRUE(re.match(text, &capture));
    EXPECT_EQ(capture.size(), 100000u);
}

}  // namespace
}  // namespace qndl
