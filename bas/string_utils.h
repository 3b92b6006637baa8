// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers: the printf-like Formatter, formatString, C-locale number
// text and the edit distance of two byte strings.
#pragma once

#include <cstdarg>
#include <string>

namespace qndl {

// printf-like formatting with one typed argument per conversion:
//     std::string s = Formatter("Corrupt Archive err#%s:%d") % "archive" % 557;
// Each argument fills the next conversion of the format with printf's rules
// for its flags, width and precision. An argument whose type does not fit
// the conversion letter is printed with its own natural conversion (%s, %d,
// %u, %g) under the same flags and width, so no combination is undefined.
// "%%" is a literal percent; arguments beyond the last conversion are
// ignored.
//
// Reading the result while a conversion is still waiting for its argument
// prints "unterminated!!!\n" and then "unterminated2!!!\n" on standard error
// and gives the text made so far.
class Formatter {
public:
    explicit Formatter(const char* format);
    explicit Formatter(const std::string& format);

    Formatter& operator%(const char* value);
    Formatter& operator%(const std::string& value);
    Formatter& operator%(int value);
    Formatter& operator%(unsigned value);
    Formatter& operator%(double value);

    std::string str() const;
    operator std::string() const { return str(); }

private:
    // The conversion waiting for the next argument: everything from its '%'
    // up to the conversion letter, length modifiers and '*' dropped.
    struct Conversion {
        std::string flags;   // flags, width and precision as written
        char conversion = 0; // 0: no conversion pending
    };
    void advance();
    template <typename T> Formatter& fill(char natural, const char* family, T value);

    std::string format_;
    size_t position_ = 0;
    std::string result_;
    Conversion pending_;
};

// printf into a 1024-byte buffer; a result of 1024 bytes or more is a broken
// invariant ("bas/string_utils" line 125).
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The whole printf text of a va_list, of any length (empty on a bad format).
std::string vformatText(const char* format, va_list args);

// The value printed by a C-locale stream in the default floating-point
// notation with the given precision, which is printf's "%.<precision>g".
std::string doubleToString(double value, int precision);

// Levenshtein distance, every insertion, deletion and substitution costing
// 1; byte-wise and case-sensitive.
int editDistance(const std::string& a, const std::string& b);

}  // namespace qndl
