// SPDX-License-Identifier: GPL-3.0-or-later
// `Regex`: the program's own regular expressions (wildcards: bas/wildcard.h).
//
// Syntax: literal characters; "." (any character); \d digits, \w letters,
// digits and "_", \s white space (and \D \W \S their complements); \t \n \r
// \f \v; a backslash before any other non-alphanumeric character takes it
// literally ("\(", "\.", "\\"); sets "[abc]", "[a-z0-9_]", "[^...]" (the
// classes above and escapes work inside; "]" first or escaped is literal, "-"
// first or last is literal); groups "( )" that capture, numbered by their
// opening parenthesis, and "(?: )" that do not; alternation "|" (empty
// alternatives allowed); the quantifiers "*", "+", "?" and the lazy "*?",
// "+?", "??"; anchors "^" and "$". A backslash before another letter or
// digit, unbalanced parentheses or brackets, a quantifier without anything
// to repeat or two quantifiers in a row are syntax errors.
//
// Matching is anchored: the expression must match the text from its first
// to its last character; an empty text never matches. A pattern that begins
// with "^" and does not end with "$" matches a beginning of the text (what
// follows is ignored). Lazy quantifiers take as little as the rest of the
// expression allows, which decides how far captures reach.
//
// The matcher backtracks with its own stack and a bounded number of steps,
// so that no pattern can exhaust the call stack or run away: a match that
// needs more steps than the bound fails.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace qndl {

struct RegexProgram;

// One typed target of a capture. Text is stored as it stands; int accepts
// leading blanks, an optional sign and decimal digits only, and fails on
// overflow; float and double are read in the C locale and must use the
// whole capture.
class RegexArg {
public:
    RegexArg() = default;
    RegexArg(std::string* target) : kind_(kString), target_(target) {}
    RegexArg(int* target) : kind_(kInt), target_(target) {}
    RegexArg(float* target) : kind_(kFloat), target_(target) {}
    RegexArg(double* target) : kind_(kDouble), target_(target) {}

    bool isEmpty() const { return kind_ == kNone; }

    // Converts the text; stores it only when store is true. Returns false
    // when the text does not convert.
    bool convert(const std::string& text, bool store) const;

private:
    enum Kind { kNone, kString, kInt, kFloat, kDouble };
    Kind kind_ = kNone;
    void* target_ = nullptr;
};

class Regex {
public:
    enum Flags { kIgnoreCase = 1 };

    Regex();
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Compiles the pattern; flags bit 0 makes letters and classes match
    // both cases. False on a syntax error, after which every match fails.
    [[nodiscard]] bool compile(const std::string& pattern, int flags = 0);
    bool isValid() const { return program_ != nullptr; }

    // The anchored match; on success each capture is converted into its
    // target (capture 1 into a1, ...). A capture that does not convert
    // makes the match false, and then no target is changed. A group that
    // took part in no match captures the empty text.
    bool match(const std::string& text, const RegexArg& a1 = RegexArg(), const RegexArg& a2 = RegexArg(),
               const RegexArg& a3 = RegexArg(), const RegexArg& a4 = RegexArg(),
               const RegexArg& a5 = RegexArg(), const RegexArg& a6 = RegexArg()) const;

    int captureCount() const;

    // The bound on matcher steps.
    static constexpr long kMaxSteps = 1000000;

private:
    std::unique_ptr<RegexProgram> program_;
};

}  // namespace qndl
