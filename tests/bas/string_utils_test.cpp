// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/string_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

using namespace qndl;

namespace {

// Checks text formatting and comparison helpers, mostly by holding their output against snprintf
// for the same format and value, which this template supplies. Formatter takes its arguments one
// at a time through the % operator and yields the text with str(), or by conversion to a string.
// Where printf would be undefined, as with an argument of the wrong type, there is no reference to
// compare with, so those tests spell out the text.
template <typename T>
std::string printfOf(const char* format, T value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

TEST(Formatter, AgreesWithPrintfForEveryArgumentType) {
    const struct { const char* format; int value; } ints[] = {
        {"%d", 0}, {"%d", -17}, {"%03d", 7}, {"%03d", -7}, {"%04d/", 2010}, {"Program%d", 32},
        {"%-5d|", 42}, {"%+d", 5}, {"%x", 255}, {"%08X", 0x1234abcd}, {"%d", INT_MIN}, {"%5.3d", 9},
        {"%ld", 12}, {"%c", 'A'},
    };
    for (const auto& c : ints) EXPECT_EQ((Formatter(c.format) % c.value).str(), printfOf(c.format, c.value)) << c.format;

    const struct { const char* format; unsigned value; } unsigneds[] = {
        {"%u", 4000000000u}, {"%08x", 0xdeadbeefu}, {"%o", 8u},
    };
    for (const auto& c : unsigneds)
        EXPECT_EQ((Formatter(c.format) % c.value).str(), printfOf(c.format, c.value)) << c.format;

    const struct { const char* format; double value; } doubles[] = {
        {"%g", 0.1}, {"%.3f", 3.14159}, {"%10.2e", -12345.678}, {"%g", 1e-5}, {"%G", 1e300},
        {"%f", 0.0}, {"%.0f", 2.5}, {"%-8.1f|", 9.96},
    };
    for (const auto& c : doubles)
        EXPECT_EQ((Formatter(c.format) % c.value).str(), printfOf(c.format, c.value)) << c.format;

    const struct { const char* format; const char* value; } texts[] = {
        {"%s", "abc"}, {"[%8s]", "ab"}, {"[%-8s]", "ab"}, {"%.2s", "abcdef"}, {"%s", ""},
    };
    for (const auto& c : texts) {
        // A C string and a std::string must print alike, width and precision included: "%.2s" cuts
        // both to "ab".
        EXPECT_EQ((Formatter(c.format) % c.value).str(), printfOf(c.format, c.value)) << c.format;
        EXPECT_EQ((Formatter(c.format) % std::string(c.value)).str(), printfOf(c.format, c.value)) << c.format;
    }
}

TEST(Formatter, FillsConversionsInOrderAndKeepsLiteralPercent) {
    EXPECT_EQ((Formatter("Corrupt Archive err#%s:%d") % "archive" % 557).str(), "Corrupt Archive err#archive:557");
    // Each % operator fills the next conversion from the left, so the three numbers land in year,
    // month and day order.
    EXPECT_EQ((Formatter("%04d/%02d/%02d") % 2010 % 7 % 5).str(), "2010/07/05");
    EXPECT_EQ((Formatter("100%% of %s") % std::string("it")).str(), "100% of it");
    EXPECT_EQ(Formatter("no conversion").str(), "no conversion");
    // Assigning without str() exercises the implicit conversion. The doubled percent sign prints
    // as one and takes no argument.
    const std::string converted = Formatter("%d%%") % 50;
    EXPECT_EQ(converted, "50%");
}

TEST(Formatter, MismatchedArgumentsUseTheirOwnConversion) {
    // Never undefined: the argument's type decides how it prints.
    EXPECT_EQ((Formatter("[%5s]") % 42).str(), "[   42]");
    // The double isn't cut to an int for "%d"; it prints in its own form as 2.5.
    EXPECT_EQ((Formatter("%d") % 2.5).str(), "2.5");
    EXPECT_EQ((Formatter("%f") % "text").str(), "text");
    // In printf "%n" would store through a pointer. Here it is an ordinary conversion that prints
    // the 1.
    EXPECT_EQ((Formatter("%n|%d") % 1 % 2).str(), "1|2");
    EXPECT_EQ((Formatter("%s") % static_cast<const char*>(nullptr)).str(), "(null)");
    // An argument with no conversion left to fill is dropped.
    EXPECT_EQ((Formatter("%d") % 1 % 2).str(), "1");
    EXPECT_EQ(Formatter("trailing %").str(), "trailing %");
}

TEST(Formatter, PendingConversionWarnsAndKeepsTextSoFar) {
    // The warning goes to stderr, so capturing has to start before the text is built.
    testing::internal::CaptureStderr();
    const std::string text = (Formatter("a=%d b=%d!") % 1).str();
    const std::string err = testing::internal::GetCapturedStderr();
    // The output stops at the conversion that got no argument, so the "!" behind it is missing
    // too.
    EXPECT_EQ(text, "a=1 b=");
    EXPECT_EQ(err, "unterminated!!!\nunterminated2!!!\n");

    testing::internal::CaptureStderr();
    const std::string complete = (Formatter("a=%d.") % 1).str();
    // With every conversion filled nothing may be printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(complete, "a=1.");
}

TEST(FormatString, FormatsUpTo1023Bytes) {
    EXPECT_EQ(formatString("%.2f dB", -3.14159), "-3.14 dB");
    // 1023 characters and the closing zero fill 1024 bytes exactly. One character more makes the
    // length 1024, which the assertion below refuses.
    EXPECT_EQ(formatString("%s", std::string(1023, 'x').c_str()).size(), 1023u);
    const std::string tooLong(1024, 'y');
    EXPECT_DEATH(formatString("%s", tooLong.c_str()), "bas/string_utils:125: failed assertion `nb >= 0 && nb < 1024'");
}

TEST(DoubleToString, MatchesPercentG) {
    // Sixteen digits keep every digit of the int limits, while six turn 1234567 into 1.23457e+06.
    // Six also hide that 0.1f is not exactly 0.1 once widened to double.
    const struct { double value; int precision; const char* text; } cases[] = {
        {0.0, 6, "0"}, {1.0, 6, "1"}, {0.5, 6, "0.5"}, {1.0 / 3.0, 6, "0.333333"}, {0.00001, 6, "1e-05"},
        {3.0, 16, "3"}, {-1.0, 16, "-1"}, {2147483647.0, 16, "2147483647"}, {-2147483648.0, 16, "-2147483648"},
        {1234567.0, 6, "1.23457e+06"}, {0.1f, 6, "0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doubleToString(c.value, c.precision), c.text) << c.value;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", c.precision, c.value);
        // The literal above fixes the expected text, and this second check ties it to the
        // library's own "%.*g".
        EXPECT_EQ(doubleToString(c.value, c.precision), buffer);
    }
}

TEST(EditDistance, CountsUnitEdits) {
    // Inserting, deleting or replacing a character costs 1, and case counts. Swapped neighbours
    // have no edit of their own, so "Grand" to "Grnad" costs 2.
    const struct { const char* a; const char* b; int distance; } cases[] = {
        {"aaa", "", 3}, {"", "aaa", 3}, {"aaa", "aa", 1}, {"aaa", "bbb", 3}, {"", "", 0},
        {"kitten", "sitting", 3}, {"flaw", "lawn", 2}, {"Piano", "piano", 1}, {"abc", "abc", 0},
        {"Grand Piano", "Grnad Piano", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        // The distance has to be the same in both directions, so each pair is also tried the other
        // way round.
        EXPECT_EQ(editDistance(c.b, c.a), c.distance);
    }
}
